// The line tools' loop: every line answered in input order, on one core or two, overlong lines
// refused in place, messages beside the answers.
#include "support/line_output.h"
#include "support/line_pipeline.h"
#include "support/text_reader.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace gridvane;

namespace {
// A file holding `bytes`, read from the start.
std::FILE *fileOf(const std::string &bytes) {
    // The temporary file disappears when closed; rewinding lets the pipeline read from the first
    // byte.
    std::FILE *f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}
std::string contentOf(std::FILE *f) {
    // Flush and rewind so everything written to the file so far is read back from its start.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        s.append(buf, n);
    return s;
}

// out is the answers file's content, messages what the pipeline wrote to its message stream, and
// rejected and ok what the pipeline reported.
struct LineRun {
    std::string out, messages;
    bool rejected = false, ok = false;
};

// The two-core work appends its answer and any message to strings and returns false to refuse a
// line, answering "bad" with "-1" and a prefixed message; the one-core work writes each answer
// straight to the output buffer.
LineRun eachLine(const std::string &input, bool twoCores, text::InputDecoder *decoder = nullptr) {
    std::FILE *in = fileOf(input), *answers = std::tmpfile();
    LineRun run;
    std::ostringstream messages;
    {
        OutputBuffer out(fileno(answers));
        const pipeline::Sinks sinks{out, messages};
        if (twoCores) {
            run.ok = pipeline::forEachBlock(
                in, "in.txt", sinks, run.rejected,
                [](std::string_view line, long long n, std::string &o, std::string &e) {
                    if (line == "bad") {
                        e += pipeline::linePrefix(n) + "bad\n";
                        o += "-1\n";
                        return false;
                    }
                    o += std::to_string(n) + ":" + std::string(line) + "\n";
                    return true;
                },
                decoder);
        } else {
            run.ok = pipeline::forEachLine(
                in, "in.txt", sinks, run.rejected,
                [&](std::string_view line, long long n) {
                    out.put(std::to_string(n) + ":" + std::string(line) + "\n");
                },
                decoder);
        }
    }
    run.out = contentOf(answers);
    run.messages = messages.str();
    std::fclose(in);
    std::fclose(answers);
    return run;
}
} // namespace

TEST(LinePipeline, AnswersInInputOrderOnOneCoreAndTwo) {
    // Enough lines for many blocks of the two-core loop, with refusals among them.
    std::string input, want, wantMessages;
    for (int i = 1; i <= 60000; ++i) {
        // Every 7000th line is refused, 8 of the 60000, spread across many blocks, so order is
        // checked across block boundaries.
        const bool bad = i % 7000 == 0;
        input += bad ? "bad\n" : "line " + std::to_string(i) + "\n";
        want += bad ? "-1\n" : std::to_string(i) + ":line " + std::to_string(i) + "\n";
        if (bad)
            wantMessages += "第 " + std::to_string(i) + " 行：bad\n";
    }
    LineRun two = eachLine(input, true);
    EXPECT_TRUE(two.ok);
    EXPECT_TRUE(two.rejected);
    EXPECT_EQ(two.out, want);
    EXPECT_EQ(two.messages, wantMessages);

    // The byte-order mark is dropped, CRLF ends a line as LF does, the empty line keeps its number
    // 3, and the last line is answered without a final newline.
    LineRun one = eachLine("\xEF\xBB\xBF" "a\r\nb\n\nc", false);
    EXPECT_EQ(one.out, "1:a\n2:b\n3:\n4:c\n");
    EXPECT_FALSE(one.rejected);
}

TEST(LinePipeline, AnOverlongLineIsRefusedInItsPlace) {
    const std::string input = "a\n" + std::string(text::kLongestLine + 1, 'x') + "\nc\n";
    const std::string message =
        "第 2 行：行太长（超过 " + std::to_string(text::kLongestLine) + " 字节）\n";
    for (bool twoCores : {false, true}) {
        LineRun run = eachLine(input, twoCores);
        EXPECT_TRUE(run.rejected);
        EXPECT_EQ(run.out, "1:a\n-1\n3:c\n") << twoCores;
        EXPECT_EQ(run.messages, message);
    }
}

TEST(LinePipeline, LinesReachTheWorkDecoded) {
    text::InputDecoder decoder;
    // The decoder turns the input into UTF-8 before the work sees it, so the answer holds the
    // UTF-8 character.
    LineRun run = eachLine("\xB5\xE3\n", true, &decoder); // 点 in GBK
    EXPECT_EQ(run.out, "1:点\n");
}

TEST(LineOutput, AFileInTheWindowsFormOrUtf8) {
    gridvane::testing::TempDir dir;
    const std::string name = dir.file("out.txt");
    // The Windows form writes GBK with CRLF, the other form UTF-8 with LF; lineEnd follows the
    // chosen form, and open and close give no value on success.
    for (bool windowText : {true, false}) {
        LineOutput out;
        ASSERT_FALSE(out.open(name, windowText));
        out.line("点 J50E003009");
        out.text(std::string("x") + std::string(out.lineEnd()));
        EXPECT_FALSE(out.failed());
        ASSERT_FALSE(out.close());
        std::FILE *f = std::fopen(name.c_str(), "rb");
        EXPECT_EQ(contentOf(f), windowText ? "\xB5\xE3 J50E003009\r\nx\r\n"
                                           : "点 J50E003009\nx\n");
        std::fclose(f);
    }
    LineOutput missing;
    const std::string nowhere = dir.file("no-such-folder/out.txt");
    // Opening in a folder that does not exist fails with an error text that names the full path.
    auto err = missing.open(nowhere, false);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find(nowhere), std::string::npos) << *err;
}

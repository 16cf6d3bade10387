/*
 * Tests the batch sheet-number conversion: each run writes an input file, calls SaveTHFile through
 * the `run` helper, then checks the returned BatchResult, the "New.txt" file written beside the
 * input and every message box raised. The helper collects the boxes shown during the run and
 * appends the closing one, so `messages` always ends with the final box. The output-path rule and
 * the per-line number extraction are also checked directly.
 */
#include "tasks/batch_convert.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace gridvane;
using gridvane::testing::fileExists;
using gridvane::testing::readBytes;
using gridvane::testing::TempDir;
using gridvane::testing::writeBytes;

namespace {

// A sheet-number file in GBK: an old number with a TAB and a Chinese second column (第二列 is
// B5DA B6FE C1D0), a new number in lower case with blanks, an empty line, a line of blanks, a
// line of TABs, the full-width 1:1,000,000 number Ｋ４９ (A3CB A3B4 A3B9), a number beyond its
// scale's limit, and an old number with a blank and more text after it.
const std::string kMixedGbk = "K-49-144-D\t\xB5\xDA\xB6\xFE\xC1\xD0\r\n"
                              "  k49e001002  \r\n"
                              "\r\n"
                              "   \r\n"
                              "\t\t\r\n"
                              "\xA3\xCB\xA3\xB4\xA3\xB9\r\n"
                              "K49H193001\r\n"
                              "K-49-144-(64)-d extra\r\n";

// One run's result together with every box it produced, in the order they arrived.
struct BatchRun {
    BatchResult result;
    std::vector<Message> messages;
};

// Sends each message from SaveTHFile into the list and then appends `result.closing`, so a run
// with no rejection boxes still yields exactly one message.
BatchRun run(const std::string &path, bool comparison, bool askTH = false) {
    BatchRun r;
    BatchOptions o;
    o.comparison = comparison;
    o.askTH = askTH;
    r.result = SaveTHFile(path, o, [&](const Message &m) { r.messages.push_back(m); });
    r.messages.push_back(r.result.closing);
    return r;
}

} // namespace

// Of the eight input lines, the empty line and the all-blank line are skipped, leaving six
// records. The TAB line and K49H193001 become "-1", so count is 6, rejected is 2, and the summary
// reports 6 - 2 = 4 converted.
TEST(BatchConvert, ConvertedNumberFile) {
    TempDir dir;
    writeBytes(dir.file("list.txt"), kMixedGbk);
    BatchRun r = run(dir.file("list.txt"), false);
    ASSERT_EQ(r.result.outcome, BatchResult::Outcome::Done);
    EXPECT_EQ(r.result.count, 6);
    EXPECT_EQ(r.result.rejected, 2);
    EXPECT_EQ(r.result.outputPath, dir.file("listNew.txt"));
    EXPECT_EQ(readBytes(dir.file("listNew.txt")),
              "K49E024024\r\nK-49-1-B\r\n-1\r\nK-49\r\n-1\r\nK49H192192\r\n");
    // The view text is the output records followed by the summary, with no line break after the
    // summary.
    ASSERT_TRUE(r.result.viewText);
    EXPECT_EQ(*r.result.viewText, "K49E024024\r\nK-49-1-B\r\n-1\r\nK-49\r\n-1\r\nK49H192192\r\n"
                                  "共转换： 4 个图号，未能转换： 2 个图号！");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "新旧图号换算结束，共转换： 4 个图号，未能转换： 2 个图号！\r\n在“" +
                                      dir.file("listNew.txt") + "”文件内。");
    // The closing box has no title and no icon, unlike the error boxes.
    EXPECT_EQ(r.messages[0].title, "");
    EXPECT_EQ(r.messages[0].icon, MessageIcon::None);
}

// With comparison on, each record is the number as read, a TAB, then its conversion. The TAB
// line's first column is empty, "k49e001002" is upper-cased, and the full-width Ｋ４９ appears as
// K49A001001.
TEST(BatchConvert, ComparisonFileStartsWithTheCleanedInput) {
    TempDir dir;
    writeBytes(dir.file("list.txt"), kMixedGbk);
    BatchRun r = run(dir.file("list.txt"), true);
    ASSERT_EQ(r.result.outcome, BatchResult::Outcome::Done);
    EXPECT_EQ(readBytes(dir.file("listNew.txt")), "K-49-144-D\tK49E024024\r\n"
                                                  "K49E001002\tK-49-1-B\r\n"
                                                  "\t-1\r\n"
                                                  "K49A001001\tK-49\r\n"
                                                  "K49H193001\t-1\r\n"
                                                  "K-49-144-(64)-d\tK49H192192\r\n");
}

// Only rejected lines raise boxes here, so two rejections plus the closing box give three
// messages.
TEST(BatchConvert, RejectionsAreReportedOneByOneWhenAsked) {
    TempDir dir;
    writeBytes(dir.file("list.txt"), kMixedGbk);
    BatchRun r = run(dir.file("list.txt"), false, true);
    // Each box names the line (counted from 1, empty lines included) and the text read there.
    ASSERT_EQ(r.messages.size(), 3u);
    EXPECT_EQ(r.messages[0].text, "第 5 行“\t\t”：图号首位应为字母A...Z。");
    // Only the opening is compared, because the rest of this box's text comes from the number
    // check.
    EXPECT_EQ(r.messages[1].text.rfind("第 7 行“K49H193001”：", 0), 0u);
    EXPECT_EQ(r.messages[1].title, "行列号错误");
    EXPECT_EQ(r.messages[2].text.rfind("新旧图号换算结束", 0), 0u);
}

// A run in which every line is refused still finishes as Done, with 0 converted.
TEST(BatchConvert, AFileOfRefusedNumbersIsNotReportedAsConverted) {
    TempDir dir;
    writeBytes(dir.file("bad.txt"), "X1\r\nK-49-999\r\nK49Z001001\r\n");
    BatchRun r = run(dir.file("bad.txt"), false);
    ASSERT_EQ(r.result.outcome, BatchResult::Outcome::Done);
    EXPECT_EQ(r.result.rejected, 3);
    // The records stay as they were: one "-1" a refused line.
    EXPECT_EQ(readBytes(dir.file("badNew.txt")), "-1\r\n-1\r\n-1\r\n");
    EXPECT_EQ(*r.result.viewText, "-1\r\n-1\r\n-1\r\n共转换： 0 个图号，未能转换： 3 个图号！");
    EXPECT_EQ(r.messages.back().text, "新旧图号换算结束，共转换： 0 个图号，未能转换： 3 个图号！\r\n在“" +
                                          dir.file("badNew.txt") + "”文件内。");
}

// The lone CR and lone LF each end a line, and the blank after K-49-144-D drops "2nd".
TEST(BatchConvert, OldNumberWithoutBlankAfterOneWithBlankAndLoneLineEnds) {
    TempDir dir;
    writeBytes(dir.file("a.txt"), "K-49-144-D 2nd\rK-49-144-C\nK49\r\n");
    BatchRun r = run(dir.file("a.txt"), false);
    EXPECT_EQ(r.result.count, 3);
    EXPECT_EQ(readBytes(dir.file("aNew.txt")), "K49E024024\r\nK49E024023\r\nK-49\r\n");
    // A second run replaces the file.
    writeBytes(dir.file("a.txt"), "K49\r\n");
    // The output of the first run already exists, and the three-line result must not survive the
    // second run.
    run(dir.file("a.txt"), false);
    EXPECT_EQ(readBytes(dir.file("aNew.txt")), "K-49\r\n");
}

// An empty input stops the run before any output is made and offers a retry box.
TEST(BatchConvert, ZeroByteFileMakesNoOutput) {
    TempDir dir;
    writeBytes(dir.file("empty.txt"), "");
    BatchRun r = run(dir.file("empty.txt"), false);
    EXPECT_EQ(r.result.outcome, BatchResult::Outcome::ZeroBytes);
    EXPECT_FALSE(r.result.viewText);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "没有发现文件：“" + dir.file("empty.txt") + "”，请重新选择！");
    EXPECT_EQ(r.messages[0].title, "重要提示：");
    EXPECT_EQ(r.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(r.messages[0].buttons, MessageButtons::CancelTryAgainContinue);
    EXPECT_FALSE(fileExists(dir.file("emptyNew.txt")));
}

// Lines that hold only blanks and line ends give no records, so the outcome is NoNumbers, the view
// text is empty and no output file stays.
TEST(BatchConvert, NoNumbersDeletesTheOutputFile) {
    TempDir dir;
    writeBytes(dir.file("blank.txt"), "\r\n   \r\n\n");
    BatchRun r = run(dir.file("blank.txt"), false);
    EXPECT_EQ(r.result.outcome, BatchResult::Outcome::NoNumbers);
    ASSERT_TRUE(r.result.viewText);
    EXPECT_EQ(*r.result.viewText, "");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "没有图号转换！");
    EXPECT_FALSE(fileExists(dir.file("blankNew.txt")));
}

TEST(BatchConvert, MissingFile) {
    TempDir dir;
    BatchRun r = run(dir.file("none.txt"), false);
    EXPECT_EQ(r.result.outcome, BatchResult::Outcome::NotFound);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text,
              "文件：" + dir.file("none.txt") + " 不存在，请重新选择图号文件！");
    EXPECT_EQ(r.messages[0].title, "错误");
    EXPECT_EQ(r.messages[0].icon, MessageIcon::Exclamation);
}

// The undecodable third line ends the run as Failed. The two records converted before it stay in
// the output, but the view text is empty.
TEST(BatchConvert, BytesThatAreNotGbkStopTheRunAndKeepTheRecordsWritten) {
    TempDir dir;
    writeBytes(dir.file("bad.txt"), "K49\r\nK-49\r\n\xFF\xFF\r\nK50\r\n");
    BatchRun r = run(dir.file("bad.txt"), false);
    EXPECT_EQ(r.result.outcome, BatchResult::Outcome::Failed);
    EXPECT_EQ(readBytes(dir.file("badNew.txt")), "K-49\r\nK49A001001\r\n");
    ASSERT_EQ(r.messages.size(), 1u);
    // The error box starts with the error number and the line, counted from 1.
    EXPECT_EQ(r.messages[0].text.rfind("发生 2001号错误！（第3行", 0), 0u) << r.messages[0].text;
    EXPECT_NE(r.messages[0].text.find(dir.file("bad.txt")), std::string::npos);
    EXPECT_EQ(r.messages[0].title, "错误");
    EXPECT_EQ(r.messages[0].icon, MessageIcon::Exclamation);
    ASSERT_TRUE(r.result.viewText);
    EXPECT_EQ(*r.result.viewText, "");
}

TEST(BatchConvert, OutputThatCannotBeCreatedIsReportedWithItsName) {
    TempDir dir;
    writeBytes(dir.file("list.txt"), "K49\r\n");
    // A folder standing at the output path makes creating the output fail, and the error names
    // that path.
    std::filesystem::create_directory(dir.file("listNew.txt")); // where the output would go
    BatchRun r = run(dir.file("list.txt"), false);
    EXPECT_EQ(r.result.outcome, BatchResult::Outcome::Failed);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text.rfind("发生 ", 0), 0u);
    EXPECT_NE(r.messages[0].text.find("listNew.txt"), std::string::npos);
}

// In these cases the last four characters of the input name are dropped and "New.txt" is appended
// in the same folder. For example, "listing" loses "ting" to give "lisNew.txt", "list.TXT" gives
// "listNew.txt", and a name of four characters or fewer leaves only "New.txt".
TEST(BatchConvert, OutputPathRule) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"/maps/list.txt", "/maps/listNew.txt"},
        {"/a/b.txt", "/a/bNew.txt"},
        {"list.TXT", "listNew.txt"},
        {"/maps/图号表.txt", "/maps/图号表New.txt"},
        {"/maps/abcd", "/maps/New.txt"},
        {"/maps/ab", "/maps/New.txt"},
        {"/maps/listing", "/maps/lisNew.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(batchOutputPath(c.in), c.out) << c.in;
}

// Leading blanks are skipped and the number stops at the first blank. Run-on text is also cut:
// "K49E024024TRAILING" keeps ten characters, and "图号表K49E024" keeps ten with each Chinese
// character counted as one. An empty or all-blank line gives no value.
TEST(BatchConvert, SheetNumberOfLine) {
    EXPECT_EQ(sheetNumberOfLine("  K-49-144-D   x"), "K-49-144-D");
    EXPECT_EQ(sheetNumberOfLine("K49E024024TRAILING"), "K49E024024");
    EXPECT_EQ(sheetNumberOfLine("图号表K49E024024"), "图号表K49E024");
    EXPECT_EQ(sheetNumberOfLine("K-"), "K-");
    EXPECT_FALSE(sheetNumberOfLine("    "));
    EXPECT_FALSE(sheetNumberOfLine(""));
}

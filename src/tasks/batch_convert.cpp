#include "tasks/batch_convert.h"

#include "numbering/convert.h"
#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/text_file.h"
#include "support/utf8.h"

#include <cstdio>
#include <vector>

namespace gridvane {

std::string batchOutputPath(const std::string &inputPath) {
    size_t slash = inputPath.find_last_of(platform::kPathSeparators);
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(inputPath).substr(nameStart);
    // The name's own bytes are kept, whatever their encoding: only where its characters start
    // is needed. A name that is not UTF-8 is counted as GB18030 (one byte below 0x80, four when
    // the second is a digit, else two), the other encoding file names here are written in.
    std::vector<size_t> starts;
    const bool isUtf8 = utf8::isValid(name);
    for (size_t i = 0; i < name.size();) {
        starts.push_back(i);
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (isUtf8)
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        else if (c < 0x80)
            i += 1;
        else if (i + 1 < name.size() && name[i + 1] >= '0' && name[i + 1] <= '9')
            i += 4;
        else
            i += 2;
    }
    std::string kept = inputPath.substr(0, nameStart);
    if (starts.size() > 4)
        kept += name.substr(0, starts[starts.size() - 4]);
    return kept + "New.txt";
}

namespace {

// The number of a line whose outer blanks are already removed.
std::string numberOfLine(std::string_view line) {
    if (utf8::isAscii(line)) {
        if (line.size() >= 2 && line[1] == '-') {
            size_t cut = line.find_first_of(" \t");
            std::string_view n = line.substr(0, cut);
            while (!n.empty() && n.back() == ' ')
                n.remove_suffix(1);
            return std::string(n);
        }
        return std::string(line.substr(0, 10));
    }
    std::u32string chars = utf8::decode(line);
    if (chars.size() >= 2 && chars[1] == U'-') {
        size_t cut = 0;
        while (cut < chars.size() && chars[cut] != U' ' && chars[cut] != U'\t')
            ++cut;
        while (cut > 0 && chars[cut - 1] == U' ')
            --cut;
        return utf8::encode(std::u32string_view(chars).substr(0, cut));
    }
    return utf8::encode(std::u32string_view(chars).substr(0, 10));
}

std::string_view trimSpaces(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return std::string_view();
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

} // namespace

std::optional<std::string> sheetNumberOfLine(std::string_view line) {
    std::string_view trimmed = trimSpaces(line);
    if (trimmed.empty())
        return std::nullopt;
    return numberOfLine(trimmed);
}

void convertSheetLines(text::TextReader &reader, text::TextWriter &writer,
                       const BatchOptions &options,
                       const std::function<void(const Message &)> &onRejection, BatchResult &res,
                       std::string *display) {
    std::string line, th, result, record;
    long long lineNumber = 0;
    while (reader.next(line)) {
        ++lineNumber;
        auto number = sheetNumberOfLine(line);
        if (!number)
            continue;
        th = std::move(*number);
        // The routine cleans its argument in place; a refusal names the text as it was read.
        std::string asRead = options.askTH && onRejection ? th : std::string();
        auto msg = ConvertTH(th, result);
        if (msg) {
            ++res.rejected;
            if (options.askTH && onRejection) {
                Message named = *msg;
                named.text = "第 " + std::to_string(lineNumber) + " 行“" + asRead + "”：" + msg->text;
                onRejection(named);
            }
        }
        ++res.count;
        if (options.comparison) {
            record.assign(th);
            record.push_back('\t');
            record += result;
        } else {
            record.assign(result);
        }
        writer.writeLine(record);
        if (display) {
            *display += record;
            *display += kCrLf;
        }
        if (writer.failed())
            break;
    }
}

BatchResult SaveTHFile(const std::string &path, const BatchOptions &options,
                       const std::function<void(const Message &)> &onRejection) {
    BatchResult res;
    auto say = [&](const Message &m) { res.closing = m; };

    // 1. Open (read) the input.
    text::TextReader reader;
    if (auto err = reader.open(path)) {
        if (err->number == 53) {
            res.outcome = BatchResult::Outcome::NotFound;
            say(Message{"文件：" + path + " 不存在，请重新选择图号文件！", "错误",
                        MessageIcon::Exclamation, MessageButtons::Ok});
        } else {
            res.outcome = BatchResult::Outcome::Failed;
            say(text::ioFailure(*err));
        }
        return res;
    }
    // 2. An empty file.
    if (reader.size() == 0) {
        res.outcome = BatchResult::Outcome::ZeroBytes;
        say(Message{"没有发现文件：“" + path + "”，请重新选择！", "重要提示：",
                    MessageIcon::Question, MessageButtons::CancelTryAgainContinue});
        return res;
    }
    // 3.-5. Output path, empty view, output file.
    std::string outPath = batchOutputPath(path);
    res.viewText = std::string();
    text::TextWriter writer;
    if (auto err = writer.open(outPath)) {
        res.outcome = BatchResult::Outcome::Failed;
        say(text::ioFailure(*err));
        return res;
    }
    res.outputPath = outPath;

    // 6. Every line.
    std::string display;
    convertSheetLines(reader, writer, options, onRejection, res,
                      options.buildView ? &display : nullptr);

    // 7. Close both files (the reader holds no open file).
    auto writeErr = writer.close();
    const auto &readErr = reader.error();
    if (readErr || writeErr) {
        res.outcome = BatchResult::Outcome::Failed;
        say(text::ioFailure(readErr ? *readErr : *writeErr));
        return res;
    }

    // 8. Nothing converted.
    if (res.count == 0) {
        std::remove(outPath.c_str());
        res.outputPath.clear();
        res.outcome = BatchResult::Outcome::NoNumbers;
        say(Message{"没有图号转换！", "", MessageIcon::None, MessageButtons::Ok});
        return res;
    }

    // 9.-10. The view and the summary. Only numbers that were converted are counted as such;
    // refused ones (written as "-1") are counted apart, so that a file of bad numbers is never
    // reported as converted.
    std::string tally = "共转换：" + legacy::numberText(res.count - res.rejected) + " 个图号";
    if (res.rejected > 0)
        tally += "，未能转换：" + legacy::numberText(res.rejected) + " 个图号";
    tally += "！";
    if (options.buildView) {
        display += tally;
        res.viewText = std::move(display);
    }
    res.outcome = BatchResult::Outcome::Done;
    say(Message{"新旧图号换算结束，" + tally + kCrLf + "在“" + outPath + "”文件内。", "",
                MessageIcon::None, MessageButtons::Ok});
    return res;
}

} // namespace gridvane

#include "cli/cli_common.h"

#include "geodesy/angle_text.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/gis_angles.h"
#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/text_file.h"
#include "support/utf8.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <future>
#include <iostream>

namespace gridvane::cli {

std::optional<std::string> Args::value(const std::string &option) const {
    auto it = values.find(option);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> parseArgs(int argc, char **argv, int first,
                                     OptionNames flags,
                                     OptionNames valued, Args &out) {
    bool onlyPositional = false;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        bool looksLikeOption = !onlyPositional && a.size() >= 2 && a[0] == '-' &&
                               !(a[1] >= '0' && a[1] <= '9') && a[1] != '.';
        if (a == "--" && !onlyPositional) {
            onlyPositional = true;
            continue;
        }
        if (!looksLikeOption) {
            out.positional.push_back(a);
            continue;
        }
        std::string name = a, inlineValue;
        bool hasInline = false;
        size_t eq = a.find('=');
        if (eq != std::string::npos) {
            name = a.substr(0, eq);
            inlineValue = a.substr(eq + 1);
            hasInline = true;
        }
        if (namedIn(flags, name) && !hasInline) {
            out.flags.insert(name);
        } else if (namedIn(valued, name)) {
            if (hasInline) {
                out.values[name] = inlineValue;
            } else if (i + 1 < argc) {
                out.values[name] = argv[++i];
            } else {
                return "选项 " + name + " 缺少取值";
            }
        } else {
            return "未知选项：" + a;
        }
    }
    return std::nullopt;
}

std::string messageLine(const Message &msg, const std::string &prefix) {
    const std::string text = text::toLf(msg.text);
    return prefix + (msg.title.empty() ? text : msg.title + ": " + text) + '\n';
}

void printMessage(const Message &msg, const std::string &prefix) {
    // In pieces, without forming the line: a message per rejected record is common.
    std::cerr << prefix;
    if (!msg.title.empty())
        std::cerr << msg.title << ": ";
    if (msg.text.find('\r') == std::string::npos)
        std::cerr << msg.text;
    else
        std::cerr << text::toLf(msg.text);
    std::cerr << '\n';
}

int usageError(const std::string &text, const std::string &command) {
    std::cerr << "gridvane-cli " << command << ": " << text << '\n'
              << "用法见 gridvane-cli " << command << " --help\n";
    return kUsage;
}

std::string jsonNumber(double v) {
    if (!std::isfinite(v))
        return "null";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string jsonString(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

std::optional<int> scaleOfArgument(const std::string &text) {
    auto v = legacy::parseDecimal(text);
    if (!v || !(std::fabs(*v) < 1e18) || *v != std::floor(*v))
        return std::nullopt;
    return ScaleTable::indexOfAnyDenominator(static_cast<long long>(*v));
}

namespace {
// Whether the command was told how plain numbers are meant (--dms or --degrees), and whether the
// notice of the two readings was given.
bool g_readingNamed = false;
bool g_noticeGiven = false;

// The notice, once a run, for a plain number that decimal degrees would read otherwise.
void noticeTwoReadings(std::string_view text, double windowSeconds) {
    if (g_readingNamed || g_noticeGiven)
        return;
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string_view::npos)
        return;
    const std::string_view t = text.substr(b, e - b + 1);
    const auto asDegrees = legacy::parseDecimal(t, legacy::Exponent::Refused);
    if (!asDegrees || !(std::fabs(*asDegrees) <= 180.0) || *asDegrees * 3600.0 == windowSeconds)
        return;
    g_noticeGiven = true;
    std::cerr << "注意：" << t << " 按 DDD.MMSS 读作 " << SecondsToDMS(windowSeconds, 4)
              << "；若是十进制度，则为 " << SecondsToDMS(*asDegrees * 3600.0, 4)
              << "。用 --dms 或 --degrees 指明读法。\n";
}
} // namespace

double readAngle(std::string_view text, bool degrees, std::optional<Message> &message) {
    if ((message = blankAngleMessage(text)))
        return -999;
    // The symbol and suffix forms, in every input.
    if (hasAngleSymbols(text)) {
        if (auto v = readSymbolAngle(text, message))
            return *v;
        return -999;
    }
    if (degrees) {
        // A plain number is decimal degrees; degrees, minutes and seconds with separators keep
        // their meaning.
        size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
        std::string_view t = b == std::string_view::npos ? text : text.substr(b, e - b + 1);
        if (auto v = legacy::parseDecimal(t, legacy::Exponent::Refused)) {
            message.reset();
            return *v * 3600.0;
        }
    }
    // The window's forms, with minutes and seconds below 60 (the window takes 116.75 as 116°75′).
    if (auto over = minutesOrSecondsOver59(text)) {
        message = over;
        return -999;
    }
    const double seconds = DMSToSeconds(text, message);
    if (!message && !degrees)
        noticeTwoReadings(text, seconds);
    return seconds;
}

bool readPosition(std::string_view lon, std::string_view lat, bool degrees, double &L, double &B,
                  const std::string &prefix) {
    std::optional<Message> mL, mB;
    L = readAngle(lon, degrees, mL);
    B = readAngle(lat, degrees, mB);
    if (mL)
        printMessage(*mL, prefix);
    if (mB)
        printMessage(*mB, prefix);
    if (mL || mB)
        return false;
    if (auto m = positionMessage(L, B)) {
        printMessage(*m, prefix);
        return false;
    }
    return true;
}

std::optional<double> angleArgument(const std::string &text, bool degrees) {
    std::optional<Message> msg;
    double v = readAngle(text, degrees, msg);
    if (msg) {
        printMessage(*msg);
        return std::nullopt;
    }
    return v;
}

bool wantsHelp(int argc, char **argv, int first) {
    for (int i = first; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h")
            return true;
    return false;
}

std::optional<int> beginCommand(int argc, char **argv, int first, const char *command,
                                const char *help, OptionNames flags,
                                OptionNames valued, Args &args) {
    if (wantsHelp(argc, argv, first)) {
        std::cout << help;
        return kOk;
    }
    if (auto err = parseArgs(argc, argv, first, flags, valued, args))
        return usageError(*err, command);
    g_readingNamed = args.has("--dms") || args.has("--degrees");
    return std::nullopt;
}

std::optional<std::string> formatOption(const Args &args, const std::vector<std::string> &allowed) {
    std::string f = args.value("--format").value_or(allowed.front());
    for (const auto &a : allowed)
        if (utf8::sameIgnoringAsciiCase(f, a))
            return a;
    return std::nullopt;
}

std::optional<std::string> encodingOption(const Args &args, std::optional<text::Encoding> &out) {
    out.reset();
    auto e = args.value("--encoding");
    if (!e)
        return std::nullopt;
    for (const char *name : {"utf-8", "utf8"})
        if (utf8::sameIgnoringAsciiCase(*e, name)) {
            out = text::Encoding::Utf8;
            return std::nullopt;
        }
    for (const char *name : {"gbk", "gb18030", "cp936"})
        if (utf8::sameIgnoringAsciiCase(*e, name)) {
            out = text::Encoding::Gbk;
            return std::nullopt;
        }
    return "--encoding 只能是 utf-8 或 gbk：" + *e;
}

OutputBuffer &standardOutput() {
    static OutputBuffer out(1);
    return out;
}

namespace {
class MessageBuffer : public std::streambuf {
public:
    explicit MessageBuffer(bool byLine) : m_out(2, size_t(1) << 16), m_byLine(byLine) {}

protected:
    std::streamsize xsputn(const char *s, std::streamsize n) override {
        const std::string_view text(s, static_cast<size_t>(n));
        m_out.put(text);
        if (m_byLine && text.find('\n') != std::string_view::npos)
            m_out.flush();
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }
    int sync() override { return m_out.flush() ? 0 : -1; }

private:
    OutputBuffer m_out;
    bool m_byLine;
};
} // namespace

void bufferStandardError() {
    // Kept for the whole run: std::cerr flushes into it while the program ends.
    static MessageBuffer *buffer = new MessageBuffer(platform::isTerminal(2));
    // Unsynchronising later would give std::cerr a buffer of the C library's again.
    std::ios::sync_with_stdio(false);
    std::cerr.rdbuf(buffer);
    std::cerr.unsetf(std::ios::unitbuf);
}

std::string linePrefix(long long lineNumber) {
    return "第 " + std::to_string(lineNumber) + " 行：";
}

namespace {
std::string failure(const text::IoError &e) {
    return text::ioFailure(e).text;
}

std::string failure(int err, const std::string &name) {
    return failure(text::ioErrorFromErrno(err == 0 ? EIO : err, name));
}

// A line past the longest the reader holds is refused on its own: the
// message names it and the output keeps its place with -1.
std::string tooLongText(long long lineNumber) {
    return linePrefix(lineNumber) + "行太长（超过 " + std::to_string(text::kLongestLine) +
           " 字节）\n";
}
} // namespace

std::optional<int>
forEachInputLine(std::FILE *file, const std::string &name, bool &rejected,
                 const std::function<void(std::string_view line, long long lineNumber)> &onLine,
                 text::InputDecoder *decoder, std::string_view prefix,
                 const std::function<bool()> &stopped) {
    OutputBuffer &out = standardOutput();
    LineInput input(file);
    input.prepend(prefix);
    input.setBeforeWait([&out] {
        std::cerr.flush();
        out.flush();
    });
    if (input.dropByteOrderMark() && decoder)
        decoder->markedUtf8();
    std::string_view raw;
    std::string storage;
    for (LineInput::Result got; (got = input.next(raw)) != LineInput::Result::End;) {
        if (got == LineInput::Result::Error) {
            std::cerr << failure(input.error(), name) << '\n';
            return kUsage;
        }
        if (out.error() != 0 || (stopped && stopped()))
            break;
        if (got == LineInput::Result::TooLong) {
            std::cerr << tooLongText(input.lineNumber());
            out.put("-1\n");
            rejected = true;
            continue;
        }
        onLine(decoder ? decoder->toUtf8(raw, input.buffered(), storage) : raw,
               input.lineNumber());
    }
    return std::nullopt;
}

std::optional<int> forEachInputBlock(std::FILE *file, const std::string &name, bool &rejected,
                                     const BlockLineWork &onLine, text::InputDecoder *decoder) {
    struct Result {
        std::string out, err;
        bool rejected = false;
    };
    OutputBuffer &out = standardOutput();
    std::deque<std::future<Result>> pending;
    auto writeOne = [&] {
        Result r = pending.front().get();
        pending.pop_front();
        if (!r.err.empty())
            std::cerr << r.err;
        out.put(r.out);
        rejected = rejected || r.rejected;
    };
    auto work = [&onLine](std::string lines, long long first) {
        Result r;
        size_t pos = 0;
        for (long long n = first; pos < lines.size(); ++n) {
            const size_t end = lines.find('\n', pos);
            if (!onLine(std::string_view(lines).substr(pos, end - pos), n, r.out, r.err))
                r.rejected = true;
            pos = end + 1;
        }
        return r;
    };
    // Two blocks at most are formed while the earlier ones are written.
    constexpr size_t kBlockBytes = size_t(1) << 18;
    std::string block;
    long long blockFirst = 0;
    auto dispatch = [&] {
        if (block.empty())
            return;
        pending.push_back(std::async(std::launch::async, work, std::move(block), blockFirst));
        block.clear();
        while (pending.size() > 2)
            writeOne();
    };
    auto drain = [&] {
        dispatch();
        while (!pending.empty())
            writeOne();
        std::cerr.flush();
        out.flush();
    };
    LineInput input(file);
    input.setBeforeWait(drain);
    if (input.dropByteOrderMark() && decoder)
        decoder->markedUtf8();
    std::string_view raw;
    std::string storage;
    for (LineInput::Result got; (got = input.next(raw)) != LineInput::Result::End;) {
        if (got == LineInput::Result::Error) {
            drain();
            std::cerr << failure(input.error(), name) << '\n';
            return kUsage;
        }
        if (out.error() != 0)
            break;
        if (got == LineInput::Result::TooLong) {
            dispatch();
            std::promise<Result> refused;
            refused.set_value(Result{"-1\n", tooLongText(input.lineNumber()), true});
            pending.push_back(refused.get_future());
            continue;
        }
        if (block.empty())
            blockFirst = input.lineNumber();
        // Decoded here, in input order: the first line that is not ASCII decides the encoding.
        block.append(decoder ? decoder->toUtf8(raw, input.buffered(), storage) : raw);
        block.push_back('\n');
        if (block.size() >= kBlockBytes)
            dispatch();
    }
    drain();
    return std::nullopt;
}

std::optional<int> standardOutputFailed() {
    std::cout.flush();
    const bool buffered = standardOutput().flush();
    bool failed = !buffered || !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed)
        return std::nullopt;
    std::cerr << failure(!buffered ? standardOutput().error() : errno, "标准输出") << '\n';
    return kUsage;
}

LineOutput::~LineOutput() {
    close();
}

std::optional<std::string> LineOutput::open(const std::string &path, bool windowText) {
    m_stdout = path.empty() || path == "-";
    m_path = path;
    m_windowText = windowText && !m_stdout;
    m_open = true;
    if (m_stdout) {
        std::cout.flush();
        m_buffer = &standardOutput();
        return std::nullopt;
    }
    m_buffer = &m_fileBuffer;
    if (m_windowText) {
        if (auto err = m_writer.open(path, durable::ReplacingFile::Sync::Later))
            return failure(*err);
        return std::nullopt;
    }
    if (int e = m_replacing.open(path, durable::ReplacingFile::Sync::Later))
        return failure(e, path);
    m_fileBuffer.attach(fileno(m_replacing.file()));
    return std::nullopt;
}

void LineOutput::line(std::string_view utf8) {
    if (m_windowText) {
        m_writer.writeLine(utf8);
        return;
    }
    m_buffer->put(utf8);
    m_buffer->put('\n');
}

void LineOutput::text(std::string_view ended) {
    if (m_windowText)
        m_writer.writeBytes(ended);
    else
        m_buffer->put(ended);
}

std::optional<std::string> LineOutput::close() {
    if (!m_open)
        return std::nullopt;
    m_open = false;
    if (m_windowText) {
        m_windowText = false;
        if (auto err = m_writer.close())
            return failure(*err);
        return std::nullopt;
    }
    const bool written = m_buffer->flush();
    const int err = m_buffer->error();
    if (m_buffer == &m_fileBuffer)
        m_fileBuffer.attach(-1);
    if (m_stdout)
        return written ? std::nullopt : std::optional<std::string>(failure(err, "标准输出"));
    if (!written) {
        m_replacing.abandon();
        return failure(err, m_path);
    }
    if (int e = m_replacing.commit())
        return failure(e, m_path);
    return std::nullopt;
}

std::optional<std::string> chooseEllipsoid(const Args &args, int defaultPosition,
                                           EllipsoidChoice &out) {
    int position = defaultPosition;
    if (auto e = args.value("--ellipsoid")) {
        if (auto byName = EllipsoidTable::find(*e)) {
            position = *byName;
        } else if (auto byGisName = EllipsoidTable::findByGisName(*e)) {
            position = *byGisName;
        } else {
            auto n = legacy::toInt32(*e);
            if (!n || *n < 0 || *n >= EllipsoidTable::kCount)
                return "没有这个椭球：" + *e + "（用 gridvane-cli ellipsoids 查看）";
            position = *n;
        }
    }
    const EllipsoidEntry &entry = EllipsoidTable::at(position);
    out.name = entry.name;
    bool haveA = false, haveF = false;
    if (!entry.userDefined) {
        out.a = *EllipsoidTable::readValue(EllipsoidTable::axisText(entry.a));
        out.f = *EllipsoidTable::readValue(EllipsoidTable::flatteningText(entry.flattening()));
        haveA = haveF = true;
    }
    bool custom = false;
    if (auto a = args.value("--axis")) {
        auto v = EllipsoidTable::readValue(*a);
        if (!v)
            return "--axis 应为数字：" + *a;
        if (!(*v > 0))
            return "--axis 应为正数（米）：" + *a;
        out.a = *v;
        haveA = custom = true;
    }
    if (auto f = args.value("--flattening")) {
        auto v = EllipsoidTable::readValue(*f);
        if (!v)
            return "--flattening 应为数字：" + *f;
        if (!(*v >= 0 && *v < 1))
            return "--flattening 应不小于 0 且小于 1：" + *f;
        out.f = *v;
        haveF = custom = true;
    }
    if (!haveA || !haveF)
        return "自定义椭球需要 --axis 和 --flattening";
    if (custom && !args.value("--ellipsoid"))
        out.name = EllipsoidTable::at(EllipsoidTable::kUserDefined).name;
    return std::nullopt;
}

std::string degreesText(double seconds) {
    return jsonNumber(seconds / 3600.0);
}

size_t splitFields(std::string_view line, std::string_view *fields, size_t most) {
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    size_t count = 0, i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i]))
            ++i;
        if (i >= line.size())
            break;
        size_t j = i;
        while (j < line.size() && !separator(line[j]))
            ++j;
        if (count < most)
            fields[count] = line.substr(i, j - i);
        ++count;
        i = j;
    }
    return count;
}

} // namespace gridvane::cli

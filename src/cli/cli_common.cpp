#include "cli/cli_common.h"

#include "geodesy/angle_text.h"
#include "geodesy/ellipsoid.h"
#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"
#include "support/text_file.h"
#include "support/utf8.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace gridvane::cli {

std::optional<std::string> Args::value(const std::string &option) const {
    auto it = values.find(option);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> parseArgs(int argc, char **argv, int first,
                                     const std::set<std::string> &flags,
                                     const std::set<std::string> &valued, Args &out) {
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
        if (flags.count(name) && !hasInline) {
            out.flags.insert(name);
        } else if (valued.count(name)) {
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

void printMessage(const Message &msg, const std::string &prefix) {
    std::string text = text::toLf(msg.text);
    if (msg.title.empty())
        std::cerr << prefix << text << '\n';
    else
        std::cerr << prefix << msg.title << ": " << text << '\n';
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
    return ScaleTable::indexOfDenominator(static_cast<long long>(*v));
}

std::optional<double> angleArgument(const std::string &text) {
    std::optional<Message> msg;
    double v = DMSToSeconds(text, msg);
    if (msg) {
        printMessage(*msg);
        return std::nullopt;
    }
    return v;
}

std::string inputLineToUtf8(const std::string &raw, text::GbkCodec &codec) {
    if (utf8::isAscii(raw) || utf8::isValid(raw))
        return raw;
    std::string out;
    if (codec.fromGbk(raw, out))
        return out;
    return utf8::encode(utf8::decode(raw));
}

bool wantsHelp(int argc, char **argv, int first) {
    for (int i = first; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h")
            return true;
    return false;
}

std::optional<int> beginCommand(int argc, char **argv, int first, const char *command,
                                const char *help, const std::set<std::string> &flags,
                                const std::set<std::string> &valued, Args &args) {
    if (wantsHelp(argc, argv, first)) {
        std::cout << help;
        return kOk;
    }
    if (auto err = parseArgs(argc, argv, first, flags, valued, args))
        return usageError(*err, command);
    return std::nullopt;
}

std::optional<std::string> formatOption(const Args &args, const std::vector<std::string> &allowed) {
    std::string f = args.value("--format").value_or(allowed.front());
    for (const auto &a : allowed)
        if (f == a)
            return f;
    return std::nullopt;
}

std::optional<int> forEachInputLine(
    std::FILE *file, const std::string &name, bool &rejected,
    const std::function<void(const std::string &line, const std::string &prefix)> &onLine) {
    LineInput input(file);
    input.dropByteOrderMark();
    std::string raw;
    for (LineInput::Result got; (got = input.next(raw)) != LineInput::Result::End;) {
        if (got == LineInput::Result::Error) {
            auto e = text::ioErrorFromErrno(input.error(), name);
            std::cerr << "发生" << legacy::numberText(e.number) << "号错误！（" << e.description
                      << "）\n";
            return kUsage;
        }
        if (!std::cout)
            break;
        const std::string prefix = "第 " + std::to_string(input.lineNumber()) + " 行：";
        if (got == LineInput::Result::TooLong) {
            std::cerr << prefix << "行太长（超过 " << text::kLongestLine << " 字节）\n";
            std::cout << "-1\n";
            rejected = true;
            continue;
        }
        onLine(raw, prefix);
    }
    return std::nullopt;
}

std::optional<int> standardOutputFailed() {
    std::cout.flush();
    bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed)
        return std::nullopt;
    int err = errno == 0 ? EIO : errno;
    auto e = text::ioErrorFromErrno(err, "标准输出");
    std::cerr << "发生" << legacy::numberText(e.number) << "号错误！（" << e.description << "）\n";
    return kUsage;
}

LineOutput::~LineOutput() {
    close();
}

std::optional<std::string> LineOutput::open(const std::string &path, bool windowText) {
    m_stdout = path.empty() || path == "-";
    m_path = path;
    m_windowText = windowText && !m_stdout;
    if (m_stdout) {
        m_file = stdout;
        return std::nullopt;
    }
    if (m_windowText) {
        if (auto err = m_writer.open(path))
            return "发生" + legacy::numberText(err->number) + "号错误！（" + err->description +
                   "）";
        return std::nullopt;
    }
    if (int e = m_replacing.open(path)) {
        auto err = text::ioErrorFromErrno(e, path);
        return "发生" + legacy::numberText(err.number) + "号错误！（" + err.description + "）";
    }
    m_file = m_replacing.file();
    return std::nullopt;
}

void LineOutput::line(std::string_view utf8) {
    if (m_windowText) {
        m_writer.writeLine(utf8);
        return;
    }
    m_buffer.append(utf8);
    m_buffer.push_back('\n');
    if (m_buffer.size() >= (1 << 16) && m_file) {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
        m_buffer.clear();
    }
}

std::optional<std::string> LineOutput::close() {
    std::optional<std::string> result;
    if (m_windowText) {
        if (auto err = m_writer.close())
            result =
                "发生" + legacy::numberText(err->number) + "号错误！（" + err->description + "）";
        m_windowText = false;
        return result;
    }
    if (!m_file)
        return std::nullopt;
    errno = 0;
    if (!m_buffer.empty())
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
    m_buffer.clear();
    bool failed = std::fflush(m_file) != 0 || std::ferror(m_file);
    int err = errno;
    if (!m_stdout) {
        if (failed)
            m_replacing.abandon();
        else if ((err = m_replacing.commit()) != 0)
            failed = true;
    }
    m_file = nullptr;
    if (failed) {
        auto e = text::ioErrorFromErrno(err == 0 ? EIO : err, m_stdout ? "标准输出" : m_path);
        result = "发生" + legacy::numberText(e.number) + "号错误！（" + e.description + "）";
    }
    return result;
}

std::optional<std::string> chooseEllipsoid(const Args &args, int defaultPosition,
                                           EllipsoidChoice &out) {
    int position = defaultPosition;
    if (auto e = args.value("--ellipsoid")) {
        if (auto byName = EllipsoidTable::find(*e)) {
            position = *byName;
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
        out.a = *v;
        haveA = custom = true;
    }
    if (auto f = args.value("--flattening")) {
        auto v = EllipsoidTable::readValue(*f);
        if (!v)
            return "--flattening 应为数字：" + *f;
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
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", seconds / 3600.0);
    return buf;
}

std::vector<std::string> splitFields(const std::string &line) {
    std::vector<std::string> out;
    size_t i = 0;
    auto sep = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    while (i < line.size()) {
        while (i < line.size() && sep(line[i]))
            ++i;
        if (i >= line.size())
            break;
        size_t j = i;
        while (j < line.size() && !sep(line[j]))
            ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

} // namespace gridvane::cli

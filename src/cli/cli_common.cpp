#include "cli/cli_common.h"

#include "geodesy/angle_text.h"
#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"
#include "support/text_file.h"
#include "support/utf8.h"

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
    if (!v || *v != std::floor(*v))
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

} // namespace gridvane::cli

#include "support/profile.h"

#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/text_file.h"
#include "support/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace gridvane::profile {

namespace {

std::string trim(const std::string &s, const char *blanks = " \t") {
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool equalsIgnoringCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string> sectionOf(const std::string &line) {
    std::string t = trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
        return trim(t.substr(1, t.size() - 2));
    return std::nullopt;
}

// Key and value of a "key=value" line, or nothing.
bool keyOf(const std::string &line, std::string &key, std::string &value) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '[' || t[0] == ';')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return !key.empty();
}

// A line of the settings file: its text, or, for a line whose bytes cannot be decoded, those
// bytes, kept so that a rewrite leaves the line as it was while every other line stays usable.
struct Line {
    std::string text;
    std::string raw;
    bool readable = true;
};

// Whether a file rewritten keeps lines that are not text read as UTF-8: it is written back as
// UTF-8 then, so that those lines and the new ones are read as before.
bool keepsUtf8(const std::vector<Line> &lines, text::Encoding encoding) {
    if (encoding != text::Encoding::Utf8)
        return false;
    for (const Line &l : lines)
        if (!l.readable)
            return true;
    return false;
}

bool readLines(text::TextReader &r, std::vector<Line> &lines, text::Encoding *encoding) {
    if (encoding)
        *encoding = r.encoding();
    Line l;
    while (r.nextRaw(l.text, l.raw, l.readable)) {
        if (l.readable)
            l.raw.clear();
        lines.push_back(l);
    }
    return !r.error();
}

bool readLines(const std::string &path, std::vector<Line> &lines,
               text::Encoding *encoding = nullptr) {
    text::TextReader r;
    if (r.open(path))
        return false;
    return readLines(r, lines, encoding);
}

bool readContentLines(const std::string &content, std::vector<Line> &lines,
                      text::Encoding *encoding = nullptr) {
    text::TextReader r;
    r.openBytes(content, std::string());
    return readLines(r, lines, encoding);
}

// Whether GBK (GB18030 for the rest) holds every line's text: glibc's converter has no code for a
// few private-use characters (U+E78D..U+E796, U+E832 and others), which it would write as '?'.
bool gbkHoldsAll(const std::vector<Line> &lines) {
    text::GbkCodec codec;
    std::string gbk, back;
    for (const Line &l : lines) {
        if (!l.readable || utf8::isAscii(l.text))
            continue;
        codec.toGbk(l.text, gbk);
        if (!codec.fromGbk(gbk, back) || back != l.text)
            return false;
    }
    return true;
}

void writeLines(text::TextWriter &w, const std::vector<Line> &lines, text::Encoding encoding) {
    // UTF-8 (after its mark) where GBK would lose something: lines kept undecoded from a UTF-8
    // file, or text GBK cannot hold, unless lines kept undecoded from a GBK file would then
    // read otherwise (the new text's unheld characters are lost then, as they always were).
    bool rawLines = false;
    for (const Line &l : lines)
        rawLines = rawLines || !l.readable;
    if (keepsUtf8(lines, encoding) ||
        ((encoding == text::Encoding::Utf8 || !rawLines) && !gbkHoldsAll(lines)))
        w.useUtf8();
    for (const Line &l : lines) {
        if (l.readable)
            w.writeLine(l.text);
        else {
            w.writeBytes(l.raw);
            w.writeBytes(kCrLf);
        }
    }
}

// Replaces the file with what `write` puts into the writer, atomically. A file the user made
// read-only stays as it is.
template <class Write> bool replaceWith(const std::string &path, Write write) {
    const platform::PathInfo info = platform::pathInfo(path);
    if (info.exists && !info.writable)
        return false;
    text::TextWriter w;
    if (w.open(path))
        return false;
    write(w);
    return !w.close();
}

bool writeLines(const std::string &path, const std::vector<Line> &lines,
                text::Encoding encoding = text::Encoding::Gbk) {
    return replaceWith(path, [&](text::TextWriter &w) { writeLines(w, lines, encoding); });
}

// A value is one line: line breaks that reached it (typed or pasted) are dropped.
std::string oneLine(const std::string &value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

// Cuts a value to at most kValueBytes bytes of its GBK form, at a character boundary.
std::string cutValue(const std::string &value) {
    text::GbkCodec codec;
    if (codec.toGbk(value).size() <= kValueBytes)
        return value;
    std::u32string chars = utf8::decode(value);
    std::string out;
    size_t bytes = 0;
    for (char32_t c : chars) {
        std::string one;
        utf8::append(one, c);
        size_t n = codec.toGbk(one).size();
        if (bytes + n > kValueBytes)
            break;
        bytes += n;
        out += one;
    }
    return out;
}

} // namespace

namespace {
std::string findString(const std::vector<Line> &lines, const std::string &section,
                       const std::string &key) {
    bool inSection = false;
    for (const auto &l : lines) {
        if (!l.readable)
            continue;
        const std::string &line = l.text;
        if (auto s = sectionOf(line)) {
            if (inSection)
                break; // the first section of that name is the one that counts
            inSection = equalsIgnoringCase(*s, section);
            continue;
        }
        std::string k, v;
        if (inSection && keyOf(line, k, v) && equalsIgnoringCase(k, key))
            return cutValue(v);
    }
    return std::string();
}


std::vector<std::string> namesOf(const std::vector<Line> &lines) {
    std::vector<std::string> names;
    for (const auto &l : lines)
        if (auto s = l.readable ? sectionOf(l.text) : std::nullopt)
            names.push_back(*s);
    return names;
}
} // namespace

std::string readString(const std::string &path, const std::string &section,
                       const std::string &key) {
    std::vector<Line> lines;
    if (!readLines(path, lines))
        return std::string();
    return findString(lines, section, key);
}

std::string readStringIn(const std::string &content, const std::string &section,
                         const std::string &key) {
    std::vector<Line> lines;
    if (!readContentLines(content, lines))
        return std::string();
    return findString(lines, section, key);
}

std::vector<std::string> sectionNames(const std::string &path) {
    std::vector<Line> lines;
    readLines(path, lines);
    return namesOf(lines);
}

std::vector<std::string> sectionNamesIn(const std::string &content) {
    std::vector<Line> lines;
    readContentLines(content, lines);
    return namesOf(lines);
}

bool replaceBytes(const std::string &path, const std::string &bytes) {
    return replaceWith(path, [&](text::TextWriter &w) { w.writeBytes(bytes); });
}

bool readBytes(const std::string &path, std::string &bytes) {
    bytes.clear();
    return !platform::pathInfo(path).exists || !text::readFileBytes(path, bytes);
}

bool replaceFile(const std::string &path, const std::string &content) {
    std::vector<Line> lines;
    text::LineSplitter split(content);
    std::string_view piece;
    while (split.next(piece))
        lines.push_back(Line{std::string(piece), std::string(), true});
    return writeLines(path, lines);
}

namespace {
void setString(std::vector<Line> &lines, const std::string &section, const std::string &key,
               const std::string &value) {
    const std::string entry = oneLine(key) + "=" + oneLine(value);
    auto sectionAt = [&](size_t i) {
        return lines[i].readable ? sectionOf(lines[i].text) : std::nullopt;
    };

    size_t sectionLine = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        auto s = sectionAt(i);
        if (s && equalsIgnoringCase(*s, section)) {
            sectionLine = i;
            break;
        }
    }
    const Line entryLine{entry, std::string(), true};
    if (sectionLine == lines.size()) {
        lines.push_back(Line{"[" + section + "]", std::string(), true});
        lines.push_back(entryLine);
    } else {
        size_t lastKey = sectionLine;
        bool replaced = false;
        for (size_t i = sectionLine + 1; i < lines.size(); ++i) {
            if (sectionAt(i))
                break;
            std::string k, v;
            if (lines[i].readable && keyOf(lines[i].text, k, v)) {
                if (equalsIgnoringCase(k, key)) {
                    lines[i] = entryLine;
                    replaced = true;
                    break;
                }
                lastKey = i;
            }
        }
        if (!replaced)
            lines.insert(lines.begin() + static_cast<long>(lastKey) + 1, entryLine);
    }
}
} // namespace

bool writeString(const std::string &path, const std::string &section, const std::string &key,
                 const std::string &value, bool *written) {
    if (written)
        *written = false;
    std::vector<Line> lines;
    text::Encoding encoding = text::Encoding::Gbk;
    bool exists = platform::pathInfo(path).exists;
    if (exists && !readLines(path, lines, &encoding))
        return false; // unreadable: never replace what we could not read
    // A key that already holds the value leaves the file as it is: no write, no sync.
    std::vector<Line> updated = lines;
    setString(updated, section, key, value);
    const bool same = exists && updated.size() == lines.size() &&
                      std::equal(lines.begin(), lines.end(), updated.begin(),
                                 [](const Line &a, const Line &b) {
                                     return a.readable == b.readable && a.text == b.text;
                                 });
    if (same)
        return true;
    if (!writeLines(path, updated, encoding))
        return false;
    if (written)
        *written = true;
    return true;
}

bool writeStringIn(std::string &content, const std::string &section, const std::string &key,
                   const std::string &value) {
    std::vector<Line> lines;
    text::Encoding encoding = text::Encoding::Gbk;
    if (!content.empty() && !readContentLines(content, lines, &encoding))
        return false;
    setString(lines, section, key, value);
    content.clear();
    text::TextWriter w;
    w.openMemory(content);
    writeLines(w, lines, encoding);
    return !w.close();
}

std::optional<Message> AccessIniKey(const std::string &programDir, const std::string &fileName,
                                    const std::string &section, const std::string &key,
                                    std::string &value, int FileAttrib) {
    auto error = [](const std::string &text) {
        return Message{text, "错误", MessageIcon::Exclamation, MessageButtons::Ok};
    };
    if (FileAttrib != 0 && FileAttrib != 1)
        return Message{"变量FileAttrib=" + legacy::numberText(FileAttrib) + "错误！", "",
                       MessageIcon::None, MessageButtons::Ok};
    const std::string path = programDir + "/" + fileName;
    if (!platform::pathInfo(path).exists)
        return error("文件没有找到！");
    // Lines that cannot be decoded are passed over in reading and kept as they are in writing.
    std::vector<Line> lines;
    text::Encoding encoding = text::Encoding::Gbk;
    {
        text::TextReader r;
        if (auto err = r.open(path))
            return text::ioFailure(*err);
        encoding = r.encoding();
        Line l;
        while (r.nextRaw(l.text, l.raw, l.readable)) {
            if (l.readable)
                l.raw.clear();
            lines.push_back(l);
        }
        if (r.error())
            return text::ioFailure(*r.error());
    }
    const std::string header = "[" + section + "]";

    if (FileAttrib == 1) {
        value.clear();
        size_t i = 0;
        while (i < lines.size() && !(lines[i].readable && trim(lines[i].text, " ") == header))
            ++i;
        // A section that ends the file simply has no keys.
        for (++i; i < lines.size(); ++i) {
            if (!lines[i].readable)
                continue;
            std::string t = trim(lines[i].text, " ");
            if (!t.empty() && t[0] == '[')
                break;
            if (t.compare(0, key.size(), key) != 0)
                continue;
            size_t eq = t.find('=');
            if (eq == std::string::npos)
                continue;
            value = t.substr(eq + 1);
            return std::nullopt;
        }
        return std::nullopt;
    }

    // Write mode: the section's lines are trimmed, each line that begins with the key replaced.
    bool inSection = false;
    for (Line &l : lines) {
        if (!l.readable)
            continue;
        std::string t = trim(l.text, " ");
        if (inSection && !t.empty() && t[0] == '[') {
            inSection = false;
        } else if (inSection) {
            l.text = t.compare(0, key.size(), key) == 0 ? key + "=" + oneLine(value) : t;
        } else if (t == header) {
            inSection = true;
        }
    }
    if (!writeLines(path, lines, encoding))
        return text::ioFailure(text::IoError{75, "路径/文件访问错误：" + path});
    return std::nullopt;
}

} // namespace gridvane::profile

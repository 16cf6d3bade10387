/*
 * Reads and writes CSV records. CsvReader::next pulls bytes one at a time from a ByteStream and
 * returns one record per call. It tracks quoting and line breaks so that lineNumber() gives the
 * line each record started on. A byte-order mark is looked for only on the first call.
 * appendCsvField is the writing counterpart, while findColumn and readWktPoint help callers find a
 * header column and read a point value from a field.
 */
#include "formats/csv.h"

#include "support/legacy_numbers.h"
#include "support/text_file.h"
#include "support/utf8.h"

namespace gridvane::formats {

bool CsvReader::next(std::vector<std::string> &fields) {
    fields.clear();
    // Once the stream has failed, every later call returns false without reading.
    if (error())
        return false;
    if (!m_started) {
        m_started = true;
        // A UTF-8 byte-order mark before the header is not part of it.
        if (const char *p = m_in.peek(3); p && p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF')
        {
            m_in.skip(3);
            m_marked = true;
        }
    }
    int c = get();
    if (c < 0)
        return false;
    // Recorded before reading, since quoted line breaks advance m_line inside the record.
    m_recordLine = m_line;
    std::string field;
    size_t size = 0;
    bool quoted = false, wasQuoted = false;
    for (;; c = get()) {
        // Counts every byte of the record, including delimiters and quotes; passing the limit
        // abandons the record and sets tooLong().
        if (c >= 0 && ++size > text::kLongestLine) {
            m_tooLong = true;
            return false;
        }
        if (quoted) {
            if (c < 0) {
                fields.push_back(field); // an unclosed quote ends with the input
                return true;
            }
            // A doubled quote is a literal quote, e.g. "a""b" reads as a"b. Any other byte closes
            // the quote and is then handled as unquoted input, so a delimiter or line break right
            // after the closing quote still ends the field.
            if (c == '"') {
                int d = get();
                if (d == '"') {
                    field.push_back('"');
                    continue;
                }
                quoted = false;
                c = d;
            } else {
                if (c == '\n')
                    ++m_line;
                field.push_back(static_cast<char>(c));
                continue;
            }
        }
        if (c < 0 || c == '\n') {
            if (c == '\n')
                ++m_line;
            if (!field.empty() && field.back() == '\r' && !wasQuoted)
                field.pop_back();
            fields.push_back(field);
            return true;
        }
        if (c == '\r') {
            // CR LF ends the record; a lone CR is kept.
            int d = get();
            // A CR at the very end of the input also ends the record.
            if (d == '\n' || d < 0) {
                ++m_line;
                fields.push_back(field);
                return true;
            }
            field.push_back('\r');
            c = d;
        }
        if (c == m_delimiter) {
            fields.push_back(field);
            field.clear();
            wasQuoted = false;
        } else if (c == '"' && field.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else {
            field.push_back(static_cast<char>(c));
        }
    }
}

// Example: a"b becomes "a""b", while a plain field is copied unchanged.
void appendCsvField(std::string &out, std::string_view field, char delimiter) {
    if (field.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::optional<size_t> findColumn(const std::vector<std::string> &header,
                                 std::initializer_list<std::string_view> names) {
    // Names are tried in the order given, so the first name found anywhere wins over header order.
    // Only spaces are trimmed, and a header made only of spaces matches nothing.
    for (std::string_view name : names)
        for (size_t i = 0; i < header.size(); ++i) {
            std::string_view h = header[i];
            size_t b = h.find_first_not_of(' '), e = h.find_last_not_of(' ');
            if (b != std::string_view::npos &&
                utf8::sameIgnoringAsciiCase(h.substr(b, e - b + 1), name))
                return i;
        }
    return std::nullopt;
}

bool readWktPoint(std::string_view t, double &x, double &y) {
    auto skip = [&t] {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.remove_prefix(1);
    };
    skip();
    if (!utf8::sameIgnoringAsciiCase(t.substr(0, 5), "POINT"))
        return false;
    t.remove_prefix(5);
    skip();
    // POINT Z, POINT M and POINT ZM carry a third (and fourth) ordinate: read, then ignored.
    int extra = 0;
    // ZM is tested before a single Z or M; otherwise the M would be left in place and the point
    // refused.
    if (utf8::sameIgnoringAsciiCase(t.substr(0, 2), "ZM")) {
        extra = 2;
        t.remove_prefix(2);
    } else if (!t.empty() && (t.front() == 'Z' || t.front() == 'z' || t.front() == 'M' ||
                              t.front() == 'm')) {
        extra = 1;
        t.remove_prefix(1);
    }
    skip();
    if (t.empty() || t.front() != '(')
        return false;
    t.remove_prefix(1);
    // The first ')' closes the point, and nothing but blanks may follow it.
    size_t close = t.find(')');
    if (close == std::string_view::npos)
        return false;
    std::string_view inside = t.substr(0, close), after = t.substr(close + 1);
    for (char c : after)
        if (c != ' ' && c != '\t')
            return false;
    size_t b = inside.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return false;
    inside.remove_prefix(b);
    // Exactly two ordinates, or with Z/M as many more as it names, each a number.
    double values[4];
    int count = 0;
    while (!inside.empty()) {
        const size_t gap = inside.find_first_of(" \t");
        const std::string_view field = inside.substr(0, gap);
        // A value beyond the expected count fails, e.g. "POINT (1 2 3)" without Z.
        if (count == 2 + extra)
            return false;
        auto v = legacy::parseDecimal(field);
        if (!v)
            return false;
        values[count++] = *v;
        if (gap == std::string_view::npos)
            break;
        inside.remove_prefix(gap);
        const size_t next = inside.find_first_not_of(" \t");
        inside.remove_prefix(next == std::string_view::npos ? inside.size() : next);
    }
    if (count != 2 + extra)
        return false;
    x = values[0];
    y = values[1];
    return true;
}

} // namespace gridvane::formats

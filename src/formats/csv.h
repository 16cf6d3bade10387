// CSV as RFC 4180 has it, for the command line's GIS files: records of fields separated by a
// delimiter, a field quoted with '"' when it holds the delimiter, a quote or a line break (a
// quote inside doubled), records ended by CR LF or LF. Read record by record from a stream, in
// memory bounded by the longest record.
#pragma once

#include "support/byte_stream.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridvane::formats {

class CsvReader {
public:
    // `prefix`: bytes already read from the file (up to 64 KiB), read first.
    CsvReader(std::FILE *file, char delimiter, std::string_view prefix = {})
        : m_in(file, prefix), m_delimiter(delimiter) {}
    // Reads the bytes of `whole`, which must outlive the reader.
    CsvReader(std::string_view whole, char delimiter) : m_in(whole), m_delimiter(delimiter) {}
    // The next record's fields. False at the end, or on a read failure (error() set) or a record
    // longer than the longest line a text file may have (tooLong()).
    bool next(std::vector<std::string> &fields);
    // The number of the line the last record started on (1 for the first).
    long long lineNumber() const { return m_recordLine; }
    int error() const { return m_in.error(); }
    bool tooLong() const { return m_tooLong; }
    // Whether the input began with a UTF-8 byte-order mark (known after the first record).
    bool markedUtf8() const { return m_marked; }
    // The bytes read and not yet taken, for deciding the encoding.
    std::string_view buffered() const { return m_in.buffered(); }

private:
    int get() { return m_in.get(); }
    ByteStream m_in;
    char m_delimiter;
    bool m_started = false;
    long long m_line = 1, m_recordLine = 0;
    bool m_tooLong = false;
    bool m_marked = false;
};

// One field as a CSV file needs it: quoted when it holds the delimiter, a quote, CR or LF.
void appendCsvField(std::string &out, std::string_view field, char delimiter = ',');

// The index of the column named like one of `names` (ASCII letters in any case), or nothing.
std::optional<size_t> findColumn(const std::vector<std::string> &header,
                                 std::initializer_list<std::string_view> names);

// Reads "POINT (x y)" (any case, blanks free) into x and y; "POINT Z (x y z)", "POINT M (x y m)"
// and "POINT ZM (x y z m)" too, their extra ordinates ignored.
bool readWktPoint(std::string_view text, double &x, double &y);

} // namespace gridvane::formats

// Conversions between UTF-8 and the Chinese national character sets. On POSIX systems iconv does
// them; elsewhere tables made from iconv's (tools/make_gb18030_tables.cpp), with the same results:
// Windows's own GB18030 code page (54936) is missing under wine and differs from iconv's in places.
#pragma once

#include <string>
#include <string_view>

namespace gridvane::charset {

enum class Conversion {
    Utf8ToGb18030, // every Unicode character has a GB18030 form
    Utf8ToGbk,     // strict: fails on what GBK cannot hold
    Gb18030ToUtf8,
    GbkToUtf8, // GBK as code page 936, which reads the lone 0x80 as the euro sign
};

// One conversion; what the system needs for it is taken on first use. Not shareable across
// threads.
class Converter {
public:
    explicit Converter(Conversion conversion) : m_conversion(conversion) {}
    ~Converter();
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts the whole of `in` and appends it to `out`. False when `in` holds a sequence that
    // is not valid in its character set, or a character the target cannot hold; what was
    // appended is then to be dropped.
    bool convert(std::string_view in, std::string &out);

private:
    Conversion m_conversion;
};

// The same conversions from the tables, on every system (the Converter's backend on Windows).
namespace tables {
bool convert(Conversion conversion, std::string_view in, std::string &out);
}

} // namespace gridvane::charset

// Conversions between UTF-8 and the Chinese national character sets, done by the system's own
// converter: iconv on POSIX systems, the code-page API (936 and 54936) on Windows.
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
    void *m_handle = nullptr; // iconv's descriptor
    bool m_opened = false;
};

} // namespace gridvane::charset

#include "support/charset.h"

#include <windows.h>

namespace gridvane::charset {

namespace {

constexpr UINT kGbk = 936;
constexpr UINT kGb18030 = 54936;

bool toUtf16(UINT codePage, std::string_view in, std::wstring &w) {
    const int len = static_cast<int>(in.size());
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), len, nullptr, 0);
    if (n <= 0)
        return false;
    w.resize(static_cast<size_t>(n));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), len, w.data(), n) == n;
}

bool fromUtf16(UINT codePage, const std::wstring &w, std::string &out) {
    const int len = static_cast<int>(w.size());
    // UTF-8 and GB18030 hold every character; for GBK a character it lacks is a failure, not a
    // best-fit look-alike.
    const DWORD flags = codePage == kGbk ? WC_NO_BEST_FIT_CHARS : WC_ERR_INVALID_CHARS;
    BOOL usedDefault = FALSE;
    BOOL *askDefault = codePage == kGbk ? &usedDefault : nullptr;
    const int n = WideCharToMultiByte(codePage, flags, w.data(), len, nullptr, 0, nullptr, askDefault);
    if (n <= 0 || usedDefault)
        return false;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(n));
    return WideCharToMultiByte(codePage, flags, w.data(), len, out.data() + start, n, nullptr,
                               askDefault) == n &&
           !usedDefault;
}

} // namespace

Converter::~Converter() = default;

bool Converter::convert(std::string_view in, std::string &out) {
    if (in.empty())
        return true;
    std::wstring w;
    switch (m_conversion) {
    case Conversion::Utf8ToGb18030:
        return toUtf16(CP_UTF8, in, w) && fromUtf16(kGb18030, w, out);
    case Conversion::Utf8ToGbk:
        return toUtf16(CP_UTF8, in, w) && fromUtf16(kGbk, w, out);
    case Conversion::Gb18030ToUtf8:
        return toUtf16(kGb18030, in, w) && fromUtf16(CP_UTF8, w, out);
    case Conversion::GbkToUtf8:
        return toUtf16(kGbk, in, w) && fromUtf16(CP_UTF8, w, out);
    }
    return false;
}

} // namespace gridvane::charset

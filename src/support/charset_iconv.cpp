#include "support/charset.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace gridvane::charset {

namespace {
const iconv_t kNone = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));
}

Converter::~Converter() {
    if (m_opened && static_cast<iconv_t>(m_handle) != kNone)
        iconv_close(static_cast<iconv_t>(m_handle));
}

bool Converter::convert(std::string_view in, std::string &out) {
    if (!m_opened) {
        static const char *const kTo[] = {"GB18030", "GBK", "UTF-8", "UTF-8"};
        static const char *const kFrom[] = {"UTF-8", "UTF-8", "GB18030", "GBK"};
        const int i = static_cast<int>(m_conversion);
        m_handle = iconv_open(kTo[i], kFrom[i]);
        m_opened = true;
    }
    iconv_t cd = static_cast<iconv_t>(m_handle);
    if (cd == kNone)
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char buf[4096];
    while (inLeft > 0) {
        char *outPtr = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf, static_cast<size_t>(outPtr - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG)
            return false;
    }
    return true;
}

} // namespace gridvane::charset

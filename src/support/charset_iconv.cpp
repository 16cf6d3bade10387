#include "support/charset.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace gridvane::charset {

namespace {
const iconv_t kNone = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));

// One descriptor a conversion for each thread, opened when first needed and kept to the thread's
// end: opening one loads the converter's module and closing the last unloads it, far dearer than
// a conversion of the short texts the program converts (a settings file, a line).
iconv_t descriptorFor(Conversion conversion) {
    static const char *const kTo[] = {"GB18030", "GBK", "UTF-8", "UTF-8"};
    static const char *const kFrom[] = {"UTF-8", "UTF-8", "GB18030", "GBK"};
    struct Descriptors {
        iconv_t cd[4] = {kNone, kNone, kNone, kNone};
        bool opened[4] = {false, false, false, false};
        ~Descriptors() {
            for (iconv_t d : cd)
                if (d != kNone)
                    iconv_close(d);
        }
    };
    thread_local Descriptors descriptors;
    const int i = static_cast<int>(conversion);
    if (!descriptors.opened[i]) {
        descriptors.cd[i] = iconv_open(kTo[i], kFrom[i]);
        descriptors.opened[i] = true;
    }
    return descriptors.cd[i];
}
} // namespace

Converter::~Converter() = default;

bool Converter::convert(std::string_view in, std::string &out) {
    // Each conversion starts from the initial state, so one descriptor serves every converter
    // of the thread.
    iconv_t cd = descriptorFor(m_conversion);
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

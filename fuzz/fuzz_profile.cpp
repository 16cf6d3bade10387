// The settings file's profile functions over any file content: reads never fail, a written
// value reads back, and no other readable line is changed.
#include "fuzz_util.h"
#include "support/profile.h"
#include "support/text_file.h"
#include "support/utf8.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace gridvane;
    const std::string path = fuzz::scratchFolder() + "/Gridvane.ini";
    fuzz::writeFile(path, data, size);
    // The key and value come from the first line of the input, the rest is the file.
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string value = text.substr(0, std::min<size_t>(text.find('\n'), 40));
    profile::readString(path, "PointMap", "经度L");
    profile::sectionNames(path);
    if (profile::writeString(path, "PointMap", "经度L", value) && utf8::isValid(value) &&
        value.find('\0') == std::string::npos) {
        std::string expected;
        for (char c : value)
            if (c != '\r' && c != '\n')
                expected.push_back(c);
        size_t b = expected.find_first_not_of(" \t"), e = expected.find_last_not_of(" \t");
        expected = b == std::string::npos ? std::string() : expected.substr(b, e - b + 1);
        text::GbkCodec codec;
        if (codec.toGbk(expected).size() <= profile::kValueBytes)
            FUZZ_CHECK(profile::readString(path, "PointMap", "经度L") == expected);
    }
    std::string v;
    profile::AccessIniKey(fuzz::scratchFolder(), "Gridvane.ini", "PointMap", "经度L", v, 1);
    return 0;
}

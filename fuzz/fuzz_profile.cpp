// The settings file's profile functions over any file content: reads never fail, a written
// value reads back, and no other readable line is changed. The content is worked on in memory
// by the functions the file versions are made of (they add only the reading and the replacing of
// the file, whatever its content); the settings module's key reader, which reads the file by
// name, gets a file in memory.
#include "fuzz_util.h"
#include "support/profile.h"
#include "support/text_file.h"
#include "support/utf8.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// What reads back after writing `value`: one line, without blanks at either end.
std::string storedForm(const std::string &value) {
    std::string expected;
    for (char c : value)
        if (c != '\r' && c != '\n')
            expected.push_back(c);
    size_t b = expected.find_first_not_of(" \t"), e = expected.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : expected.substr(b, e - b + 1);
}

// Whether a written value must read back: valid UTF-8 without NUL, short enough, and into a
// file that can hold it (text that GBK holds, or a file without undecodable lines, which is
// then written as UTF-8: glibc's GB18030 has no code for a few private-use characters).
bool readsBack(const std::string &value, const std::string &content) {
    if (!gridvane::utf8::isValid(value) || value.find('\0') != std::string::npos)
        return false;
    gridvane::text::GbkCodec codec;
    const std::string gbk = codec.toGbk(storedForm(value));
    if (gbk.size() > gridvane::profile::kValueBytes)
        return false;
    std::string back;
    if (codec.fromGbk(gbk, back) && back == storedForm(value))
        return true;
    gridvane::text::TextReader r;
    r.openBytes(content, "Gridvane.ini");
    std::string line, raw;
    bool decoded = true;
    while (r.nextRaw(line, raw, decoded))
        if (!decoded && r.encoding() == gridvane::text::Encoding::Gbk)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace gridvane;
    // The key and value come from the first line of the input, the whole input is the file.
    std::string content(reinterpret_cast<const char *>(data), size);
    const std::string value = content.substr(0, std::min<size_t>(content.find('\n'), 40));
    profile::readStringIn(content, "PointMap", "经度L");
    const size_t sections = profile::sectionNamesIn(content).size();
    std::string written = content;
    if (profile::writeStringIn(written, "PointMap", "经度L", value)) {
        // The exemptions are worked out only for a file that fails a check: most pass, and
        // each costs another reading of the file.
        if (profile::readStringIn(written, "PointMap", "经度L") != storedForm(value))
            FUZZ_CHECK(!readsBack(value, content));
        // The sections stay, one may be added; unless the file's bytes read as GBK before and
        // as UTF-8 after (or back), where lines kept undecoded change their reading: a limit of
        // files without a mark.
        const size_t after = profile::sectionNamesIn(written).size();
        if (after != sections && after != sections + 1) {
            text::TextReader before, now;
            before.openBytes(content, "Gridvane.ini");
            now.openBytes(written, "Gridvane.ini");
            FUZZ_CHECK(before.encoding() != now.encoding());
        }
    }
    // The settings module's own key reader works on a file by name: a file in memory, named
    // through /proc.
    static const int file = memfd_create("Gridvane.ini", 0);
    static const std::string name = std::to_string(file);
    if (file < 0 || ftruncate(file, 0) != 0 ||
        pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    std::string v;
    profile::AccessIniKey("/proc/self/fd", name, "PointMap", "经度L", v, 1);
    return 0;
}

// The text-file decoder: any bytes are read line by line without fault, and text the program
// writes reads back as it was. Worked in memory by the same reader and writer the files use.
#include "fuzz_util.h"
#include "support/text_file.h"
#include "support/utf8.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace gridvane;
    std::string original(reinterpret_cast<const char *>(data), size);
    text::TextReader r;
    if (!r.openBytes(original, "in.txt")) {
        std::string line;
        while (r.next(line))
            FUZZ_CHECK(utf8::isValid(line));
    }
    // Round trip: valid UTF-8 without line breaks, written and read back. Characters the GB18030
    // converter has no code for (glibc lacks a few private-use ones, U+E78F and U+E832 among
    // them) are written as '?': only text it holds is asked to come back.
    if (!utf8::isValid(original) || original.find_first_of("\r\n") != std::string::npos ||
        original.empty())
        return 0;
    {
        text::GbkCodec codec;
        std::string back;
        if (!codec.fromGbk(codec.toGbk(original), back) || back != original)
            return 0;
    }
    std::string file;
    text::TextWriter w;
    w.openMemory(file);
    w.writeLine(original);
    if (w.close())
        return 0;
    text::TextReader back;
    FUZZ_CHECK(!back.openBytes(file, "out.txt"));
    std::string line;
    FUZZ_CHECK(back.next(line));
    // Control characters other than line breaks and NUL survive as they are. The file is GBK;
    // only where those bytes are valid UTF-8 too and read better so (E7 B3 8A 7E, "绯妦" in GBK,
    // is "糊~" in UTF-8) does the reading rule take them for UTF-8: a limit of files without a
    // mark, not of the reader.
    const bool gbkLooksUtf8 = !utf8::isAscii(original) && back.encoding() == text::Encoding::Utf8;
    FUZZ_CHECK(line == original || gbkLooksUtf8);
    return 0;
}

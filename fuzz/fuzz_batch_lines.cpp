// The batch conversion of a sheet-number file: any content is converted or refused without
// fault, one record a number found. Worked in memory by the conversion loop the file command
// runs (the command around it only opens and replaces files, whatever their content).
#include "fuzz_util.h"
#include "tasks/batch_convert.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace gridvane;
    BatchOptions options;
    options.comparison = size % 2 == 0;
    options.askTH = true;
    long long messages = 0;
    auto count = [&](const Message &) { ++messages; };

    text::TextReader reader;
    reader.openBytes(std::string(reinterpret_cast<const char *>(data), size), "sheets.txt");
    std::string out;
    text::TextWriter writer;
    writer.openMemory(out);
    BatchResult res;
    std::string display;
    convertSheetLines(reader, writer, options, count, res, &display);
    writer.close();
    FUZZ_CHECK(messages == res.rejected && res.rejected <= res.count);
    // One CR LF ended record a number, in the file as in the view.
    FUZZ_CHECK(std::count(display.begin(), display.end(), '\n') == res.count);
    return 0;
}

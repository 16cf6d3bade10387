// The batch conversion of a sheet-number file: any file is converted or refused without fault,
// one record a number found.
#include "fuzz_util.h"
#include "tasks/batch_convert.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace gridvane;
    const std::string path = fuzz::scratchFolder() + "/sheets.txt";
    fuzz::writeFile(path, data, size);
    BatchOptions options;
    options.comparison = size % 2 == 0;
    options.askTH = true;
    long long messages = 0;
    BatchResult res = SaveTHFile(path, options, [&](const Message &) { ++messages; });
    if (res.outcome == BatchResult::Outcome::Done)
        FUZZ_CHECK(messages == res.rejected && res.rejected <= res.count);
    return 0;
}

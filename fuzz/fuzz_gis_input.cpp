// gridvane-cli locate over any CSV or GeoJSON file: read record by record, written as text, CSV
// or GeoJSON, without fault. The first byte chooses the input and output formats; printed output
// goes to /dev/null.
#include "cli/commands.h"
#include "fuzz_util.h"

#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "r", stdin);
    gridvane::fuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    static const char *const kInputs[] = {"csv", "geojson"};
    static const char *const kOutputs[] = {"text", "csv", "geojson"};
    const char *in = kInputs[data[0] & 1];
    const char *out = kOutputs[(data[0] >> 1) % 3];
    const std::string path = gridvane::fuzz::scratchFolder() + "/points.in";
    gridvane::fuzz::writeFile(path, data + 1, size - 1);
    std::vector<std::string> words = {
        "gridvane-cli", "locate", "--scale", "50000,500", "--input-format", in,
        "--format",     out,      path};
    if (data[0] & 0x40)
        words.push_back("--dms");
    if (data[0] & 0x80)
        words.push_back("--window-rule");
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    gridvane::cli::runLocate(static_cast<int>(argv.size() - 1), argv.data(), 2);
    return 0;
}

// gridvane-cli locate over any CSV or GeoJSON input: read record by record, written as text, CSV
// or GeoJSON, without fault. The first byte chooses the input and output formats. The input
// arrives on standard input, a file in memory (memfd) rewritten for each run; printed output
// goes to /dev/null.
#include "cli/commands.h"
#include "fuzz_util.h"

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
int g_input = -1; // the memory file standard input reads
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::freopen("/dev/null", "w", stdout);
    g_input = memfd_create("gridvane-fuzz-input", 0);
    if (g_input < 0 || dup2(g_input, 0) < 0)
        std::abort();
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
    if (ftruncate(g_input, 0) != 0 ||
        pwrite(g_input, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1) ||
        lseek(0, 0, SEEK_SET) != 0)
        std::abort();
    static std::vector<std::string> words;
    words = {"gridvane-cli", "locate", "--scale", "50000,500", "--input-format", in,
             "--format",     out,      "-"};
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

// gridvane-cli's commands in-process over any arguments (the input split at NUL bytes). Options
// that name files (-o, --file, anything with a "/") and standard input ("-") are left out, so
// that a run touches nothing outside; everything printed goes to /dev/null.
#include "cli/commands.h"
#include "fuzz_util.h"

#include <algorithm>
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
    using namespace gridvane::cli;
    if (size < 1)
        return 0;
    static int (*const commands[])(int, char **, int) = {
        runPoint,      runLocate, runConvert,   runParams, runProject,
        runEllipsoids, runNeighbours, runRegion, runContained, runCover};
    auto command = commands[data[0] % (sizeof commands / sizeof commands[0])];
    std::vector<std::string> words{"gridvane-cli", "command"};
    std::string word;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);
    // The lists of region and contained are as long as the rectangle asks for: millions of
    // sheets at the large scales, a long but correct job. Their scale is kept to 1:250,000 and
    // smaller so that a run stays short; every other argument is the input's.
    const bool lists = command == runRegion || command == runContained || command == runCover;
    for (size_t i = 0; lists && i + 1 < words.size(); ++i)
        if (words[i] == "--scale" && words[i + 1] != "1000000" && words[i + 1] != "500000")
            words[i + 1] = "250000";
    std::vector<char *> argv;
    for (auto &w : words) {
        if (lists && w.rfind("--scale=", 0) == 0)
            return 0;
        if (w == "-" || w == "-o" || w.rfind("--file", 0) == 0 || w.rfind("-o=", 0) == 0 ||
            w.find('/') != std::string::npos)
            return 0;
        argv.push_back(w.data());
    }
    if (argv.size() > 12)
        return 0;
    // cover reads its area from a file unless --wkt gives it: only those runs.
    if (command == runCover && std::find(words.begin(), words.end(), "--wkt") == words.end())
        return 0;
    argv.push_back(nullptr);
    command(static_cast<int>(argv.size() - 1), argv.data(), 2);
    return 0;
}

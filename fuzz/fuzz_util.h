// Helpers shared by the fuzz targets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace gridvane::fuzz {

// A fault the sanitizers cannot see (a broken round trip): report and stop, so the fuzzer keeps
// the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A private folder for the targets that work on files, made once per process, in memory
// (/dev/shm) where the system has it: the settings file and the batch output are written
// durably, and a sync of a disk file per input would hold a target to a hundred runs a second.
inline const std::string &scratchFolder() {
    static const std::string folder = [] {
        for (const char *base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/gridvane-fuzz-XXXXXX";
            if (const char *made = mkdtemp(pattern.data()))
                return std::string(made);
        }
        return std::string("/tmp");
    }();
    return folder;
}

inline void writeFile(const std::string &path, const uint8_t *data, size_t size) {
    if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// Drops what the code under test writes to std::cerr (its messages for rejected input), a system
// call each; libFuzzer's own reports still reach standard error.
inline void silenceMessages() {
    static struct : std::streambuf {
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
    } nothing;
    // Unsynchronising later (the commands do) would give std::cerr a buffer of its own again.
    std::ios::sync_with_stdio(false);
    std::cerr.rdbuf(&nothing);
}

// Reads a double from the next 8 bytes (any bit pattern: NaN, infinities, huge values).
inline double takeDouble(const uint8_t *&data, size_t &size) {
    double v = 0;
    if (size >= sizeof v) {
        __builtin_memcpy(&v, data, sizeof v);
        data += sizeof v;
        size -= sizeof v;
    }
    return v;
}

} // namespace gridvane::fuzz

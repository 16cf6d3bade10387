// Helpers shared by the test suites: temporary folders and raw file access.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

namespace gridvane::testing {

// A fresh folder in the system's temporary folder, removed with its content when the object goes.
class TempDir {
public:
    // Tries up to 100 random names under the temporary folder, or under "." if there is none.
    // create_directory is false for an existing name, so the loop tries another. After 100
    // failures the object uses the base folder itself.
    TempDir() {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec)
            base = ".";
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path p = base / ("gridvane-test-" + std::to_string(random() % 1000000000));
            if (fs::create_directory(p, ec)) {
                m_path = p.generic_string();
                return;
            }
        }
        m_path = base.generic_string();
    }
    ~TempDir() {
        // The error_code form keeps the destructor from throwing when removal fails.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Not copyable, so only one object removes the folder.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void writeBytes(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

inline std::string readBytes(const std::string &path) {
    // Binary mode keeps CR LF and GBK bytes as they are on disk, for exact comparison.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline bool fileExists(const std::string &path) {
    // With an error_code, a failing query returns false instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace gridvane::testing

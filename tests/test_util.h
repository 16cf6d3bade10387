// Helpers shared by the test suites: temporary folders and raw file access.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace gridvane::testing {

// A fresh folder under /tmp, removed with its content when the object goes.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/gridvane-test-XXXXXX";
        const char *p = mkdtemp(tmpl);
        m_path = p ? p : "/tmp";
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + m_path + "'";
        if (std::system(cmd.c_str()) != 0) {
        }
    }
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
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline bool fileExists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

} // namespace gridvane::testing

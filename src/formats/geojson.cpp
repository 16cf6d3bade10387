#include "formats/geojson.h"

#include "support/text_file.h"

#include <cerrno>
#include <unistd.h>

namespace gridvane::formats {

int FeatureReader::get() {
    if (m_pos == m_end) {
        ssize_t n;
        do
            n = ::read(::fileno(m_file), m_buf, sizeof m_buf);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            m_error = errno;
        if (n <= 0)
            return -1;
        m_pos = 0;
        m_end = static_cast<size_t>(n);
    }
    return static_cast<unsigned char>(m_buf[m_pos++]);
}

bool FeatureReader::next(std::string &feature) {
    feature.clear();
    if (m_done || m_error || m_malformed)
        return false;
    // Up to the "features" array: the top-level object's members are passed over, watching for
    // the key "features" at depth 1.
    int depth = 0;
    std::string key;
    bool inString = false, escaped = false, lastString = false;
    while (!m_inFeatures) {
        int c = get();
        if (c < 0) {
            m_malformed = !m_error;
            return false;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false, lastString = true;
            else if (depth == 1)
                key.push_back(static_cast<char>(c));
            continue;
        }
        if (c == '"') {
            inString = true;
            key.clear();
            lastString = false;
        } else if (c == '{' || c == '[') {
            if (depth == 1 && c == '[' && key == "features") {
                m_inFeatures = true;
                break;
            }
            ++depth;
            key.clear();
        } else if (c == '}' || c == ']') {
            if (--depth < 0) {
                m_malformed = true;
                return false;
            }
        } else if (c == ',' && depth == 1) {
            key.clear();
        } else if (c != ':' && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            lastString = false;
        }
        (void)lastString;
    }
    // One member of the array: an object, taken whole.
    int c;
    do
        c = get();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',');
    if (c == ']') {
        m_done = true;
        return false;
    }
    if (c != '{') {
        m_malformed = !m_error;
        return false;
    }
    depth = 0;
    inString = escaped = false;
    for (; c >= 0; c = get()) {
        if (feature.size() >= text::kLongestLine) {
            m_malformed = true;
            return false;
        }
        feature.push_back(static_cast<char>(c));
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0) {
            ++m_count;
            return true;
        }
    }
    m_malformed = !m_error;
    return false;
}

std::optional<std::string> namedCrsMember(const std::string &crs) {
    for (const char *code : {"4490", "4214", "4610", "4326"})
        if (crs == std::string("EPSG:") + code)
            return std::string("\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
                               "\"urn:ogc:def:crs:EPSG::") +
                   code + "\"}}";
    return std::nullopt;
}

} // namespace gridvane::formats

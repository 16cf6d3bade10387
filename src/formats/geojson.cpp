/*
 * Reads a GeoJSON FeatureCollection one feature at a time without parsing the JSON. A byte scanner
 * tracks strings and escapes, so braces, brackets and commas inside strings are not counted. On
 * the first call it passes over the top-level members until the "features" array. Each call then
 * copies one member object by bracket depth, and m_inFeatures, m_done and m_malformed carry the
 * position and outcome between calls. The file also builds the named-CRS member for a fixed set of
 * EPSG codes.
 */
#include "formats/geojson.h"

#include "support/text_file.h"
#include "support/utf8.h"

#include <string>

namespace gridvane::formats {

namespace {
// Where a JSON text stands as a scanner reads it: inside a string or not, after a backslash.
struct JsonScan {
    bool inString = false, escaped = false;
    // Takes one byte; true when it is part of a string (quotes included).
    bool stringByte(int c) {
        // Inside a string, the byte after a backslash is taken whole, so in "a\"b" the escaped
        // quote does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            return true;
        }
        if (c == '"') {
            inString = true;
            return true;
        }
        return false;
    }
};
} // namespace

bool FeatureReader::next(std::string &feature) {
    feature.clear();
    // Once the array has ended, a read has failed or the text is malformed, every later call
    // returns false at once.
    if (m_done || error() || m_malformed)
        return false;
    // Up to the "features" array: the top-level object's members are passed over, watching for
    // the key "features" at depth 1.
    int depth = 0;
    // key holds the latest string read at depth 1. It is cleared at each opening quote and each
    // depth-1 comma, so at a '[' it is the member name just before it.
    std::string key;
    JsonScan scan;
    while (!m_inFeatures) {
        int c = get();
        if (c < 0) {
            // Input that ends before the array is malformed, unless a read failure caused the end.
            m_malformed = !error();
            return false;
        }
        // Taken before stringByte flips inString, to tell an opening quote from a closing one.
        const bool opening = !scan.inString && c == '"';
        if (scan.stringByte(c)) {
            if (opening)
                key.clear();
            else if (scan.inString && depth == 1)
                key.push_back(static_cast<char>(c));
            continue;
        }
        if (c == '{' || c == '[') {
            // The check applies only at depth 1, so a "features" key inside another member is
            // passed over. Depth is not raised here, and later calls skip this loop.
            if (depth == 1 && c == '[' && key == "features") {
                m_inFeatures = true;
                break;
            }
            ++depth;
            key.clear();
        } else if (c == '}' || c == ']') {
            // More closers than openers means the text is not a FeatureCollection.
            if (--depth < 0) {
                m_malformed = true;
                return false;
            }
        } else if (c == ',' && depth == 1) {
            key.clear();
        }
    }
    // One member of the array: an object, taken whole.
    int c;
    // Whitespace and any number of commas between members are skipped. End of input (c < 0)
    // matches neither ']' nor '{' and falls to the malformed check.
    do
        c = get();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',');
    if (c == ']') {
        // A ']' here is the normal end; nothing after the array is read.
        m_done = true;
        return false;
    }
    if (c != '{') {
        m_malformed = !error();
        return false;
    }
    depth = 0;
    m_refusal.clear();
    JsonScan member;
    for (; c >= 0; c = get()) {
        // After a refusal, bytes are no longer stored but are still scanned for depth. The next
        // call therefore starts after this feature.
        if (m_refusal.empty()) {
            if (feature.size() >= text::kLongestLine) {
                m_refusal = "要素太长（超过 " + std::to_string(text::kLongestLine) + " 字节）";
                feature.clear();
            } else {
                feature.push_back(static_cast<char>(c));
            }
        }
        if (member.stringByte(c))
            continue;
        if (c == '{' || c == '[') {
            // Whichever limit is reached first gives the refusal; the feature text is emptied but
            // scanning continues.
            if (++depth > kDeepestNesting && m_refusal.empty()) {
                m_refusal = "嵌套超过 " + std::to_string(kDeepestNesting) + " 层";
                feature.clear();
            }
        } else if ((c == '}' || c == ']') && --depth == 0) {
            ++m_count;
            return true;
        }
    }
    // The input ended inside a feature.
    feature.clear();
    m_malformed = !error();
    return false;
}

std::optional<std::string> namedCrsMember(const std::string &crs) {
    // The comparison ignores ASCII case, so "epsg:4326" gives
    // "crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::4326"}}.
    for (const char *code : {"4490", "4214", "4610", "4326"})
        if (utf8::sameIgnoringAsciiCase(crs, std::string("EPSG:") + code))
            return std::string("\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
                               "\"urn:ogc:def:crs:EPSG::") +
                   code + "\"}}";
    return std::nullopt;
}

} // namespace gridvane::formats

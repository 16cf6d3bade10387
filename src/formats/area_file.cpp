/*
 * Turns the text of an area file into a list of features, each holding one WKT geometry and an id.
 * readAreaFeatures skips leading blanks and a UTF-8 byte-order mark, then treats the text as WKT
 * unless it starts with '{'. WKT becomes a single feature numbered "1" after a keyword check.
 * GeoJSON is parsed, and each feature's geometry goes through collectParts, which recurses into
 * collections and writes each polygon, line or point with appendPolygon, appendRing or
 * appendPoint. The parts are then joined into one WKT text, and the id comes from idOf. Every
 * failure comes back as a message naming the feature, never as an exception.
 */
#include "formats/area_file.h"

#include "formats/json_text.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace gridvane::formats {

namespace {
using Json = nlohmann::json;

// The Chinese name of a geometry type, for the message that refuses it.
std::string typeName(const std::string &type) {
    if (type == "Point" || type == "MultiPoint")
        return "点（" + type + "）";
    if (type == "LineString" || type == "MultiLineString")
        return "线（" + type + "）";
    return type;
}

// Writes "(x y, x y, ...)" from an array of positions, using only the first two numbers of each.
// It returns false for a non-array, for a position with fewer than two numbers, and for an empty
// ring; the partly written text is then dropped by the caller.
bool appendRing(const Json &ring, std::string &out) {
    if (!ring.is_array())
        return false;
    out += '(';
    bool first = true;
    for (const Json &p : ring) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
            return false;
        if (!first)
            out += ", ";
        first = false;
        appendNumber(out, p[0].get<double>());
        out += ' ';
        appendNumber(out, p[1].get<double>());
    }
    out += ')';
    return !first;
}

// Writes each ring in one pair of parentheses, e.g. [[[0,0],[1,0],[1,1]]] becomes "((0 0, 1 0, 1
// 1))". A polygon with no rings, or any bad ring, fails.
bool appendPolygon(const Json &rings, std::string &out) {
    if (!rings.is_array() || rings.empty())
        return false;
    out += '(';
    for (size_t i = 0; i < rings.size(); ++i) {
        if (i)
            out += ", ";
        if (!appendRing(rings[i], out))
            return false;
    }
    out += ')';
    return true;
}

bool appendPoint(const Json &p, std::string &out) {
    if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
        return false;
    out += '(';
    appendNumber(out, p[0].get<double>());
    out += ' ';
    appendNumber(out, p[1].get<double>());
    out += ')';
    return true;
}

// The parts of a geometry, each a WKT text ("POLYGON (...)", and with `anyGeometry`
// "LINESTRING (...)" and "POINT (...)" too). "" or why not.
std::string collectParts(const Json &g, bool anyGeometry, std::vector<std::string> &parts) {
    // A Feature without a "geometry" member arrives here as null and is refused by this check.
    if (!g.is_object() || !g.contains("type") || !g["type"].is_string())
        return "没有几何";
    const std::string type = g["type"].get<std::string>();
    if (type == "GeometryCollection") {
        if (!g.contains("geometries") || !g["geometries"].is_array())
            return "几何集合没有 geometries";
        // Parts of nested collections are added to the same list in order, and the first error
        // stops the walk.
        for (const Json &one : g["geometries"])
            if (auto err = collectParts(one, anyGeometry, parts); !err.empty())
                return err;
        return "";
    }
    const bool polygonal = type == "Polygon" || type == "MultiPolygon";
    const bool other = type == "LineString" || type == "MultiLineString" || type == "Point" ||
                       type == "MultiPoint";
    // Lines and points are kept only with anyGeometry; otherwise the message names the type and,
    // for those two kinds, suggests --buffer. Any other type, such as a misspelled one, is refused
    // without that hint.
    if (!polygonal && !(anyGeometry && other))
        return "是" + typeName(type) + "，不是面" + (other ? "（用 --buffer 加宽后可用）" : "");
    if (!g.contains("coordinates"))
        return "没有坐标";
    const Json &c = g["coordinates"];
    // Tests whether the type starts with "Multi"; substr(5) then removes that prefix, so
    // "MultiPolygon" is read as several "Polygon" parts.
    const bool multi = type.rfind("Multi", 0) == 0;
    const std::string single = multi ? type.substr(5) : type;
    const char *name = single == "Polygon" ? "POLYGON " : single == "LineString" ? "LINESTRING "
                                                                                  : "POINT ";
    if (multi && !c.is_array())
        return "坐标不对";
    // A single geometry reads the whole coordinates value once. An empty Multi array yields no
    // parts, which the caller reports as having no area.
    const size_t count = multi ? c.size() : 1;
    for (size_t i = 0; i < count; ++i) {
        const Json &one = multi ? c[i] : c;
        std::string part = name;
        const bool read = single == "Polygon"      ? appendPolygon(one, part)
                          : single == "LineString" ? appendRing(one, part)
                                                   : appendPoint(one, part);
        if (!read)
            return single == "Polygon" ? "坐标不是多边形的环" : "坐标不对";
        parts.push_back(std::move(part));
    }
    return "";
}

// Without idField the Feature's own "id" is used, otherwise that property.
std::string idOf(const Json &feature, const std::string &idField, size_t number) {
    const Json *v = nullptr;
    if (idField.empty()) {
        if (feature.contains("id"))
            v = &feature["id"];
    } else if (feature.contains("properties") && feature["properties"].is_object() &&
               feature["properties"].contains(idField)) {
        v = &feature["properties"][idField];
    }
    // A missing or null id falls back to the 1-based position of the feature.
    if (!v || v->is_null())
        return std::to_string(number);
    if (v->is_string())
        return v->get<std::string>();
    // Non-string ids are written as compact JSON, so 42 becomes "42"; invalid UTF-8 is replaced
    // instead of throwing.
    return v->dump(-1, ' ', false, Json::error_handler_t::replace);
}
} // namespace

std::string readAreaFeatures(std::string_view text, const std::string &idField, bool anyGeometry,
                             std::vector<AreaFeature> &features) {
    // Cleared first; after a later error the vector still holds the features read before it.
    features.clear();
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text.substr(first, 3) == "\xEF\xBB\xBF")
        first = text.find_first_not_of(" \t\r\n", first + 3);
    if (first == std::string_view::npos)
        return "没有区域（文件是空的）";
    if (text[first] != '{') {
        // WKT: the whole text is one geometry, checked by the cover; a line or a point is named
        // here, as in GeoJSON.
        const std::string_view wkt = text.substr(first);
        size_t end = 0;
        // The keyword is the run of leading letters, uppercased, so "polygon((0 0,...))" gives
        // "POLYGON".
        while (end < wkt.size() && std::isalpha(static_cast<unsigned char>(wkt[end])))
            ++end;
        std::string keyword(wkt.substr(0, end));
        for (char &c : keyword)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool point = keyword == "POINT" || keyword == "MULTIPOINT";
        const bool line = keyword == "LINESTRING" || keyword == "MULTILINESTRING";
        if ((point || line) && !anyGeometry)
            return std::string("是") + (point ? "点" : "线") + "（" + keyword +
                   "），不是面（用 --buffer 加宽后可用）";
        features.push_back({"1", std::string(wkt), false});
        return "";
    }
    // Parsing without exceptions; a syntax error gives a discarded value.
    Json doc = Json::parse(text.substr(first), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return "不是 GeoJSON";
    std::vector<const Json *> list;
    const std::string type = doc.contains("type") && doc["type"].is_string()
                                 ? doc["type"].get<std::string>()
                                 : std::string();
    if (type == "FeatureCollection") {
        if (!doc.contains("features") || !doc["features"].is_array())
            return "FeatureCollection 没有 features";
        for (const Json &f : doc["features"])
            list.push_back(&f);
    } else {
        // A document with no usable "type" also lands here and is then refused by collectParts.
        list.push_back(&doc); // a Feature, or a bare geometry
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json &f = *list[i];
        const std::string name = "第 " + std::to_string(i + 1) + " 个要素";
        if (!f.is_object())
            return name + "不是对象";
        // Only a Feature has an id or properties; any other object is taken as a bare geometry.
        const bool isFeature = f.contains("type") && f["type"] == "Feature";
        const Json &g = isFeature ? (f.contains("geometry") ? f["geometry"] : Json()) : f;
        std::vector<std::string> parts;
        if (auto err = collectParts(g, anyGeometry, parts); !err.empty())
            return name + err;
        if (parts.empty())
            return name + "没有面";
        // Checks that every part starts with "POLYGON ".
        bool polygons = true;
        for (const std::string &p : parts)
            polygons = polygons && p.rfind("POLYGON ", 0) == 0;
        std::string wkt;
        if (parts.size() == 1) {
            wkt = parts[0];
        } else {
            // Polygons as one MULTIPOLYGON; anything else (to be widened) as a collection.
            wkt = polygons ? "MULTIPOLYGON (" : "GEOMETRYCOLLECTION (";
            for (size_t p = 0; p < parts.size(); ++p)
                wkt += (p ? ", " : "") + (polygons ? parts[p].substr(8) : parts[p]);
            wkt += ')';
        }
        // Bare geometries are numbered by position; only Features consult idOf.
        features.push_back({isFeature ? idOf(f, idField, i + 1) : std::to_string(i + 1),
                            std::move(wkt), false});
    }
    if (features.empty())
        return "没有要素";
    return "";
}

} // namespace gridvane::formats

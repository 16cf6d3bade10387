#include "formats/area_file.h"

#include "formats/json_text.h"

#include <nlohmann/json.hpp>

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

// The polygons of a geometry, appended as the parts of a MULTIPOLYGON. "" or why not.
std::string collectPolygons(const Json &g, std::vector<std::string> &parts) {
    if (!g.is_object() || !g.contains("type") || !g["type"].is_string())
        return "没有几何";
    const std::string type = g["type"].get<std::string>();
    if (type == "GeometryCollection") {
        if (!g.contains("geometries") || !g["geometries"].is_array())
            return "几何集合没有 geometries";
        for (const Json &one : g["geometries"])
            if (auto err = collectPolygons(one, parts); !err.empty())
                return err;
        return "";
    }
    if (type != "Polygon" && type != "MultiPolygon")
        return "是" + typeName(type) + "，不是面";
    if (!g.contains("coordinates"))
        return "没有坐标";
    const Json &c = g["coordinates"];
    if (type == "Polygon") {
        std::string part;
        if (!appendPolygon(c, part))
            return "坐标不是多边形的环";
        parts.push_back(std::move(part));
        return "";
    }
    if (!c.is_array())
        return "坐标不是多边形的环";
    for (const Json &polygon : c) {
        std::string part;
        if (!appendPolygon(polygon, part))
            return "坐标不是多边形的环";
        parts.push_back(std::move(part));
    }
    return "";
}

std::string idOf(const Json &feature, const std::string &idField, size_t number) {
    const Json *v = nullptr;
    if (idField.empty()) {
        if (feature.contains("id"))
            v = &feature["id"];
    } else if (feature.contains("properties") && feature["properties"].is_object() &&
               feature["properties"].contains(idField)) {
        v = &feature["properties"][idField];
    }
    if (!v || v->is_null())
        return std::to_string(number);
    if (v->is_string())
        return v->get<std::string>();
    return v->dump(-1, ' ', false, Json::error_handler_t::replace);
}
} // namespace

std::string readAreaFeatures(std::string_view text, const std::string &idField,
                             std::vector<AreaFeature> &features) {
    features.clear();
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text.substr(first, 3) == "\xEF\xBB\xBF")
        first = text.find_first_not_of(" \t\r\n", first + 3);
    if (first == std::string_view::npos)
        return "没有区域（文件是空的）";
    if (text[first] != '{') {
        // WKT: the whole text is one polygon or multipolygon, checked by the cover.
        features.push_back({"1", std::string(text.substr(first)), false});
        return "";
    }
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
        list.push_back(&doc); // a Feature, or a bare geometry
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json &f = *list[i];
        const std::string name = "第 " + std::to_string(i + 1) + " 个要素";
        if (!f.is_object())
            return name + "不是对象";
        const bool isFeature = f.contains("type") && f["type"] == "Feature";
        const Json &g = isFeature ? (f.contains("geometry") ? f["geometry"] : Json()) : f;
        std::vector<std::string> parts;
        if (auto err = collectPolygons(g, parts); !err.empty())
            return name + err;
        if (parts.empty())
            return name + "没有面";
        std::string wkt;
        if (parts.size() == 1) {
            wkt = "POLYGON " + parts[0];
        } else {
            wkt = "MULTIPOLYGON (";
            for (size_t p = 0; p < parts.size(); ++p)
                wkt += (p ? ", " : "") + parts[p];
            wkt += ')';
        }
        features.push_back({isFeature ? idOf(f, idField, i + 1) : std::to_string(i + 1),
                            std::move(wkt), false});
    }
    if (features.empty())
        return "没有要素";
    return "";
}

} // namespace gridvane::formats

// A survey area (测区) and the sheets covering it, the same for the command line's cover and the
// window's survey-area page: the boundary read (any vector file GDAL reads, where the build has
// GDAL; GeoJSON and WKT by the library's own reader), repaired and widened where asked (GEOS),
// covered scale by scale (libgridvane's gv_cover, the union of several features unless each is
// listed on its own), and the list as text.
#pragma once

#include "formats/area_file.h"

#include <gridvane.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gridvane::gis {

struct SurveyAreaRequest {
    std::string path;                // a file, or "" when `text` holds the area
    std::optional<std::string> text; // GeoJSON or WKT given as text (standard input, --wkt)
    std::string name;                // how messages name the area ("" : the path)
    std::string layer, where, idField; // GDAL files only, but the id field for GeoJSON too
    std::optional<int> sourceEpsg;     // the CRS of a file that names none
    std::optional<double> buffer;      // metres (lines and points are taken too)
    bool makeValid = false;
};

struct SurveyArea {
    std::string name;
    std::vector<formats::AreaFeature> features;
    int geographicEpsg = 4490; // the datum the area's degrees are on
};

// Whether this build reads files through GDAL, and repairs, widens and unites through GEOS.
bool readsGisFiles();
bool hasGeos();

// Reads the area: every feature read and checked before anything is covered. "" or the message,
// which names the area.
std::string readSurveyArea(const SurveyAreaRequest &request, SurveyArea &area);

struct ListFree {
    void operator()(gv_list *l) const { gv_list_free(l); }
};
using List = std::unique_ptr<gv_list, ListFree>;

// One list: a group of the area (the union, or one feature) at one scale.
struct CoverList {
    std::string feature; // the feature's id when each is listed on its own
    int k;               // the scale's index in the table
    List list;
};

struct CoverRequest {
    std::vector<int> scales; // indexes in the scale table
    uint32_t flags = 0;      // GV_COVER_WITHIN, GV_COVER_CENTRE or neither
    double minOverlap = 0;
    bool each = false;
    bool makeValid = false;       // asked already: the repair is not offered again
    long long maxSheets = 1000000;
};

// Covers the area at each scale. "" or the message (naming the area and the feature; a ring
// crossing itself offers --make-valid; more sheets than `maxSheets` says how many).
std::string coverSurveyArea(const SurveyArea &area, const CoverRequest &request,
                            std::vector<CoverList> &lists);

// "相交", "完全在内" or "中心在内".
const char *coverModeName(uint32_t flags);

// The lines before a list's numbers: the area and mode, the feature (when each is listed on its
// own), the scale, and a blank line.
std::vector<std::string> coverListHeader(const std::string &areaName, uint32_t flags, bool each,
                                         const std::string &feature, int k);

// The lists as text, a line at a time: for each list the area and mode, the feature, the scale,
// one number a line (new, or old: "-1" where a sheet has none), and the count. Stops when `line`
// returns false.
void coverTextLines(std::vector<CoverList> &lists, const std::string &areaName, uint32_t flags,
                    bool each, bool old, const std::function<bool(const std::string &)> &line);

} // namespace gridvane::gis

/*
 * Reads a survey area and lists the map sheets that cover it. readSurveyArea first checks that a
 * named file exists, can be opened and is not empty, then reads the file through GDAL where the
 * build has it; given text, or a read that yields no features, goes to the built-in GeoJSON/WKT
 * reader. Repair and buffering through GEOS come after reading. coverSurveyArea reads each
 * geometry once and covers it at every requested scale, either feature by feature or as one union,
 * and collects a CoverList per scale with a running sheet total checked against maxSheets.
 * coverTextLines then writes those lists through a callback that can stop the output at any line.
 */
#include "gis/survey_area.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "numbering/scale_table.h"
#include "support/io_error.h"
#include "support/platform.h"
#include "support/text_reader.h"
#include "tasks/sheet_lists.h"
#ifdef GRIDVANE_HAVE_GEOS
#include "geodesy/ellipsoid.h"
#include "gis/area_geos.h"
#endif
#ifdef GRIDVANE_HAVE_GDAL
#include "gis/gis_area.h"
#endif

namespace gridvane::gis {

bool readsGisFiles() {
#ifdef GRIDVANE_HAVE_GDAL
    return true;
#else
    return false;
#endif
}

bool hasGeos() {
#ifdef GRIDVANE_HAVE_GEOS
    return true;
#else
    return false;
#endif
}

namespace {
// A name GDAL opens that is no file of the disk: a virtual path (/vsizip/…, /vsicurl/…) or a
// driver's connection ("PG:dbname=…"; a Windows drive letter is one letter, not a prefix).
bool gdalDataSourceName(const std::string &path) {
    // rfind with position 0 only matches at the start, so "/vsizip/a.zip" is a GDAL name but
    // "data/vsi.shp" is not.
    if (path.rfind("/vsi", 0) == 0)
        return true;
    const size_t colon = path.find(':');
    // A colon at index 0 or 1 is rejected, so "C:\data\a.shp" (colon at 1) stays a disk path while
    // "PG:dbname=x" (colon at 2) may be a connection; npos means there is no colon at all.
    if (colon < 2 || colon == std::string::npos)
        return false;
    // The whole prefix must be letters, digits or '_': "./a:b" fails on '.' and is treated as a
    // file.
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(path[i])) && path[i] != '_')
            return false;
    return true;
}

std::optional<std::string> checkAreaFile(const std::string &path) {
    // With GDAL in the build, a data source name skips the disk checks entirely and is left for
    // GDAL to report.
    if (readsGisFiles() && gdalDataSourceName(path))
        return std::nullopt; // GDAL names what it cannot open
    const platform::PathInfo info = platform::pathInfo(path);
    if (!info.exists)
        return text::ioFailure(text::ioErrorFromErrno(ENOENT, path)).text;
    if (!info.regular)
        return std::nullopt; // a folder of files, a device: the reader decides
    std::FILE *f = platform::openFile(path, "rb");
    if (!f)
        return text::ioFailure(text::ioErrorFromErrno(errno ? errno : EACCES, path)).text;
    // One byte read tells an empty file from a non-empty one; the file is closed before the result
    // is used.
    const bool empty = std::fgetc(f) == EOF;
    std::fclose(f);
    if (empty)
        return path + "：文件是空的";
    return std::nullopt;
}
} // namespace

std::string readSurveyArea(const SurveyAreaRequest &request, SurveyArea &area) {
    // With no name given, messages name the area by its path.
    area.name = request.name.empty() ? request.path : request.name;
    area.features.clear();
    // This default stays unless the GDAL reader sets its own datum; the text reader never changes
    // it.
    area.geographicEpsg = 4490;
    if (!request.text) {
        // A file that is not there, cannot be read or holds nothing is named as such, before
        // any reader takes it for a file of the wrong kind.
        if (auto err = checkAreaFile(request.path))
            return *err;
    }
#ifdef GRIDVANE_HAVE_GDAL
    if (!request.text) {
        // Any vector file, through GDAL, in its own CRS.
        GisAreaOptions o;
        o.layer = request.layer;
        o.where = request.where;
        o.idField = request.idField;
        o.sourceEpsg = request.sourceEpsg;
        // A buffer is asked for, so lines and points are read as well as polygons.
        o.anyGeometry = request.buffer.has_value();
        GisArea read;
        if (auto err = readGisArea(request.path, o, read); !err.empty())
            return err;
        area.features = std::move(read.features);
        area.geographicEpsg = read.geographicEpsg;
    }
#endif
    // Taken for given text, for builds without GDAL, and also when GDAL succeeded but found no
    // features; the file's bytes then go to the built-in reader.
    if (area.features.empty()) {
        std::string text;
        if (request.text) {
            text = *request.text;
        } else if (auto err = text::readFileBytes(request.path, text)) {
            return text::ioFailure(*err).text;
        }
        if (auto err = formats::readAreaFeatures(text, request.idField, request.buffer.has_value(),
                                                 area.features);
            !err.empty())
            return area.name + "：" + err;
    }
#ifdef GRIDVANE_HAVE_GEOS
    // Repaired, then widened, before anything is covered.
    if (request.makeValid) {
        if (auto err = repairFeatures(area.features); !err.empty())
            return area.name + "：" + err;
    }
    if (request.buffer) {
        std::string datum = "EPSG:" + std::to_string(area.geographicEpsg);
        // The datum is looked up by its EPSG name; an unknown one falls back to the CGCS2000
        // ellipsoid, so the buffer's metres are measured on some ellipsoid either way.
        auto at = EllipsoidTable::findByGisName(datum);
        const EllipsoidEntry &e =
            EllipsoidTable::at(at ? *at : *EllipsoidTable::findByGisName("CGCS2000"));
        if (auto err = bufferFeatures(area.features, *request.buffer, e.a, e.flattening());
            !err.empty())
            return area.name + "：" + err;
    }
#endif
    return "";
}

std::string coverSurveyArea(const SurveyArea &area, const CoverRequest &request,
                            std::vector<CoverList> &lists) {
    lists.clear();
    // A ring that crosses itself or another one is what GEOS can repair.
    auto repairable = [&request](gv_error error) -> std::string {
        // The --make-valid hint is added only when GEOS is built in, the ring crosses itself, and
        // repair was not already requested.
        return hasGeos() && error == GV_E_SELF_INTERSECTION && !request.makeValid
                   ? "（可用 --make-valid 修复）"
                   : "";
    };
    const auto &features = area.features;
    long long total = 0;
    std::string error;
    // Each geometry is read and checked once, then covered at every scale asked for.
    auto cover = [&](const std::string &geometry, uint32_t kind, const std::string &feature,
                     const std::string &whose) {
        gv_error e = GV_OK;
        // gv_area_free is bound to the pointer, so the read area is freed on every return path,
        // including a failure partway through the scales.
        std::unique_ptr<gv_area, void (*)(gv_area *)> read(
            gv_area_read(geometry.data(), geometry.size(), kind, &e), gv_area_free);
        if (!read) {
            error = area.name + "：" + whose + gv_last_message() + repairable(e);
            return false;
        }
        // Each scale adds one CoverList, and total adds up the sheet counts across every list for
        // the maxSheets check.
        for (int k : request.scales) {
            List list(gv_cover_area(read.get(), ScaleTable::denominator(k), request.flags,
                                    request.minOverlap, &e));
            if (!list) {
                error = area.name + "：" + whose + gv_last_message() + repairable(e);
                return false;
            }
            total += static_cast<long long>(gv_list_count(list.get()));
            lists.push_back({feature, k, std::move(list)});
        }
        return true;
    };
    auto featureName = [&](const formats::AreaFeature &f) {
        // Messages name the feature only when there is more than one, since a single feature is
        // the area itself.
        return features.size() > 1 ? "要素 " + f.id + "：" : std::string();
    };
    // A single feature is covered directly, without a union; its list carries a feature id only
    // when --each was given.
    if (request.each || features.size() == 1) {
        for (const auto &f : features)
            if (!cover(f.geometry, f.wkb ? 0 : GV_WKT, request.each ? f.id : "", featureName(f)))
                return error;
    } else {
        // Each feature is checked on its own first (read and checked, not covered): its message
        // names it.
        for (const auto &f : features)
            if (gv_error e =
                    gv_area_check(f.geometry.data(), f.geometry.size(), f.wkb ? 0 : GV_WKT))
                return area.name + "：" + featureName(f) + gv_last_message() + repairable(e);
#ifdef GRIDVANE_HAVE_GEOS
        // The union is written as WKB, which is why kind 0 is passed to cover below.
        formats::AreaFeature united;
        if (auto err = unionOfFeatures(features, united); !err.empty())
            return area.name + "：" + err;
        if (!cover(united.geometry, 0, "", ""))
            return error;
#else
        // Without GEOS, several features can only be covered one by one, so the request is refused
        // with a hint to use --each.
        return area.name + "：有 " + std::to_string(features.size()) +
               " 个要素；这个版本不能求它们之并，请用 --each 逐个要素列出";
#endif
    }
    // The limit is checked only after everything is covered, for example three scales of 400000
    // sheets each give 1200000, which exceeds the default 1000000; the lists are then cleared so
    // the caller gets none.
    if (total > request.maxSheets) {
        lists.clear();
        return "将有 " + std::to_string(total) + " 幅图，多于 --max-sheets " +
               std::to_string(request.maxSheets) + "；确要列出时用 --max-sheets 放宽";
    }
    return "";
}

const char *coverModeName(uint32_t flags) {
    // WITHIN is tested before CENTRE, so if both flags are set the mode is named "完全在内".
    if (flags & GV_COVER_WITHIN)
        return "完全在内";
    if (flags & GV_COVER_CENTRE)
        return "中心在内";
    return "相交";
}

std::vector<std::string> coverListHeader(const std::string &areaName, uint32_t flags, bool each,
                                         const std::string &feature, int k) {
    std::vector<std::string> lines{"测区：" + areaName + "（" + coverModeName(flags) + "）"};
    if (each)
        lines.push_back("要素：" + feature);
    lines.push_back("覆盖测区的比例尺为 1：" + std::to_string(ScaleTable::denominator(k)) +
                    " 的图号有：");
    lines.emplace_back();
    return lines;
}

void coverTextLines(std::vector<CoverList> &lists, const std::string &areaName, uint32_t flags,
                    bool each, bool old, const std::function<bool(const std::string &)> &line) {
    // gv_convert writes the old number into this buffer; a conversion that fails prints "-1"
    // instead.
    char number[GV_OLD_NUMBER_SIZE];
    for (size_t j = 0; j < lists.size(); ++j) {
        CoverList &job = lists[j];
        // A blank line separates lists, and none comes before the first.
        if (j && !line(""))
            return;
        for (const std::string &h : coverListHeader(areaName, flags, each, job.feature, job.k))
            if (!line(h))
                return;
        gv_item item;
        long long n = 0;
        while (gv_list_next(job.list.get(), &item)) {
            ++n;
            const bool converted =
                old && gv_convert(item.number, number, sizeof number) == GV_OK;
            if (!line(converted ? std::string(number) : old ? "-1" : item.number))
                return;
        }
        // After the numbers come a blank line and the count line for this list only.
        if (!line("") || !line(countLine(n)))
            return;
    }
}

} // namespace gridvane::gis

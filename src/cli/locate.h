// The parts of gridvane-cli locate: its options, and the reading of a record's point by them.
// The run itself is options → record source → point → PointLocator → RecordWriter.
#pragma once

#include "cli/cli_common.h"
#include "formats/record_writer.h"
#include "formats/records.h"
#include "geodesy/gauss_krueger_crs.h"
#include "tasks/point_locator.h"

#include <optional>
#include <string>
#include <vector>

namespace gridvane::cli {

struct LocateOptions {
    std::vector<SheetColumn> columns;
    EdgeRule rule = EdgeRule::Exact;
    std::string path = "-";                   // the input; "-" for standard input
    std::optional<formats::RecordFormat> input; // nothing: told by the input's first bytes
    formats::RecordOptions record;
    std::optional<GaussKruegerCrs> sourceCrs;
    bool degrees = false; // --degrees: lines' plain numbers are decimal degrees
    bool dms = false;     // --dms: CSV's plain numbers are the window's DDD.MMSS
    formats::RecordWriterOptions writer;      // its input format is filled in once known
    std::string outputPath;                   // -o; empty for standard output
    // --format gpkg|shp: a GIS layer of points instead of the writer's formats.
    bool gisLayer = false, shapefile = false;
    int crsEpsg = 4490; // the layer's CRS
};

// The options of a locate run from its arguments; the usage error's text when they are wrong.
std::optional<std::string> readLocateOptions(const Args &args, LocateOptions &out);

// Reads a record's point into r.L and r.B (seconds) by the options: texts as angles (lines by
// --degrees, CSV as decimal degrees unless --dms), numbers as decimal degrees, or with --s-crs
// both as Gauss-Krüger metres. A point that cannot be read gets its message on standard error,
// named by the record, and r.hasPoint stays false.
class PointReader {
public:
    explicit PointReader(const LocateOptions &options) : m_options(options) {}
    void read(formats::Record &r, formats::RecordFormat format) const;

private:
    const LocateOptions &m_options;
};

} // namespace gridvane::cli

// Records of point files, read one at a time in bounded memory: lines ("经度 纬度" or
// "编号 经度 纬度"), CSV with a header, or a GeoJSON FeatureCollection of points. Each record
// keeps its own columns or feature, for writing back beside its answers, and says where its
// point is given.
#pragma once

#include "support/text_codec.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridvane::formats {

enum class RecordFormat { Lines, Csv, GeoJson };

// The bytes a source reads: a file with the bytes already read from it, or bytes in memory.
struct RecordInput {
    std::FILE *file = nullptr; // nullptr: `bytes` are the whole input
    std::string_view bytes;    // with a file: read from it already (at most 64 KiB), taken first
};

struct RecordOptions {
    char delimiter = ','; // csv
    // The columns of the coordinates, named by the user (csv); else found by their usual names.
    std::optional<std::string> lonColumn, latColumn;
    // The coordinates are Gauss-Krüger metres: lines "X Y" (northing first, as surveyors write
    // them), csv columns x/X/北坐标 (northing) and y/Y/东坐标 (easting).
    bool projected = false;
    // csv without a header in the layout of the CAD surveying suites' coordinate files (.dat):
    // 点名,编码,Y,X,H a line, the easting (Y) before the northing (X), the height optional.
    bool surveyPoints = false;
    // The input's encoding; nothing to decide it by the input's own rule.
    std::optional<text::Encoding> encoding;
};

struct Record {
    // The record's line (lines, csv: the line it starts on) or feature number.
    long long number = 0;
    bool isFeature = false;
    // Names the record in a message: "第 N 行：", "第 N 个要素：".
    std::string name() const;
    // lines: the id (empty when there is none) and the two coordinates as written; csv: every
    // field.
    std::vector<std::string> columns;
    nlohmann::ordered_json feature; // geojson
    // Where the point is given: as two texts (columns), as two numbers (GeoJSON coordinates, a
    // WKT point), or not at all (`problem` says why).
    enum class Given { Nothing, Texts, Numbers };
    Given given = Given::Nothing;
    size_t eastColumn = 0, northColumn = 0; // Texts: longitude (easting), latitude (northing)
    double x = 0, y = 0;                    // Numbers: longitude (easting), latitude (northing)
    std::string problem;
    std::string_view eastText() const { return columns[eastColumn]; }
    std::string_view northText() const { return columns[northColumn]; }

    // The point in seconds of arc, once the caller has read it.
    bool hasPoint = false;
    double L = 0, B = 0;
};

class RecordSource {
public:
    virtual ~RecordSource() = default;
    // What stops a source.
    enum class Fault {
        None,
        ReadFailed,    // error() holds the errno
        NoHeader,      // csv: the input is empty
        NoCoordinates, // csv: no columns of coordinates in the header
        TooLong,       // csv: a record longer than the longest line a text file may have
        Malformed,     // geojson: the input is no FeatureCollection
    };
    // Reads what comes before the records (the CSV header); false on a fault.
    virtual bool start() { return true; }
    // The next record; false at the end or on a fault.
    virtual bool next(Record &r) = 0;
    Fault fault() const { return m_fault; }
    int error() const { return m_error; }
    // The line a csv fault is at.
    long long faultLine() const { return m_faultLine; }
    // The csv header, decoded.
    const std::vector<std::string> &header() const { return m_header; }
    // csv: the columns the point is read from (easting or longitude, northing or latitude),
    // once start() has found them; nothing for other inputs and a point in a wkt column.
    virtual std::optional<std::pair<size_t, size_t>> coordinateColumns() const {
        return std::nullopt;
    }
    // Runs `f` whenever reading lines is about to wait for input that has not arrived (a pipe or
    // a terminal): the moment to let out what was written so far.
    virtual void setBeforeWait(std::function<void()> f) { (void)f; }

protected:
    bool fail(Fault fault, int error = 0) {
        m_fault = fault;
        m_error = error;
        return false;
    }
    Fault m_fault = Fault::None;
    int m_error = 0;
    long long m_faultLine = 0;
    std::vector<std::string> m_header;
};

std::unique_ptr<RecordSource> makeRecordSource(RecordFormat format, RecordInput input,
                                               const RecordOptions &options);

// Splits a line at runs of blanks, TABs and commas into `fields` (at most `most` kept); returns
// how many fields the line has.
size_t splitFields(std::string_view line, std::string_view *fields, size_t most);

// What the first bytes of an input say it holds: GeoJSON when the first that is not blank is
// "{", CSV when the first line names a known coordinate column, else lines.
RecordFormat sniffRecordFormat(std::string_view head, char delimiter);

// The names of the properties of a FeatureCollection's features, each once, in the order they
// first appear: the columns of GeoJSON written as CSV. Returns 0, or the errno of a read failure.
int collectPropertyNames(RecordInput input, std::optional<text::Encoding> encoding,
                         std::vector<std::string> &names);

} // namespace gridvane::formats

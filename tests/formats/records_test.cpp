// Point records read from lines, CSV and GeoJSON, and written back with their sheet numbers as
// text, CSV and GeoJSON.
#include "formats/feature_writers.h"
#include "formats/json_text.h"
#include "formats/record_writer.h"
#include "formats/records.h"
#include "support/text_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace gridvane;
using namespace gridvane::formats;

namespace {
// Reads bytes held in memory with no file behind them: start once, then next until false; the
// fault is checked even when start fails, so each test names the fault it expects.
std::vector<Record> readAll(RecordFormat format, const std::string &bytes,
                            RecordOptions options = {},
                            RecordSource::Fault expected = RecordSource::Fault::None) {
    auto source = makeRecordSource(format, {nullptr, bytes}, options);
    std::vector<Record> out;
    if (source->start()) {
        Record r;
        while (source->next(r))
            out.push_back(r);
    }
    EXPECT_EQ(source->fault(), expected);
    return out;
}
} // namespace

TEST(LineRecords, IdsCoordinatesAndLinesThatAreNoPoint) {
    // The blank line yields no record, while the lines with four fields and with one still become
    // records giving Nothing with a problem.
    auto records = readAll(RecordFormat::Lines, "a 116.5 39.5\n\n116,39\r\nx y z w\n5\n");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].columns, (std::vector<std::string>{"a", "116.5", "39.5"}));
    EXPECT_EQ(records[0].given, Record::Given::Texts);
    EXPECT_EQ(records[0].eastText(), "116.5");
    EXPECT_EQ(records[0].northText(), "39.5");
    // A comma separates fields too, no id means an empty first column, and the CR is dropped;
    // name() counts lines from 1, blank ones included.
    EXPECT_EQ(records[1].columns, (std::vector<std::string>{"", "116", "39"}));
    EXPECT_EQ(records[1].name(), "第 3 行：");
    for (int i : {2, 3}) {
        EXPECT_EQ(records[i].given, Record::Given::Nothing);
        EXPECT_EQ(records[i].problem, "应为“经度 纬度”或“编号 经度 纬度”");
    }
    EXPECT_EQ(records[3].name(), "第 5 行：");
}

TEST(LineRecords, SurveyorsWriteTheNorthingFirst) {
    RecordOptions projected;
    projected.projected = true;
    // With projected set, the first number after the id is the northing, and the problem text
    // names X Y.
    auto records = readAll(RecordFormat::Lines, "P1 4419370.1 20512345.6\n1 2 3 4\n", projected);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].northText(), "4419370.1");
    EXPECT_EQ(records[0].eastText(), "20512345.6");
    EXPECT_EQ(records[1].problem, "应为“X Y”或“编号 X Y”");
}

TEST(LineRecords, AnOverlongLineIsOneRefusedRecord) {
    // The overlong line becomes one record giving Nothing, named by its own line number, and
    // reading goes on with the next line.
    std::string bytes = "1 116 39\n" + std::string(text::kLongestLine + 10, '9') + "\n2 117 40\n";
    auto records = readAll(RecordFormat::Lines, bytes);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].given, Record::Given::Nothing);
    EXPECT_EQ(records[1].problem,
              "行太长（超过 " + std::to_string(text::kLongestLine) + " 字节）");
    EXPECT_EQ(records[1].name(), "第 2 行：");
    EXPECT_EQ(records[2].columns[0], "2");
}

TEST(LineRecords, OneEncodingDecidesEveryLine) {
    // 点 in GBK, and after a UTF-8 mark the same bytes are no GBK.
    auto gbk = readAll(RecordFormat::Lines, "\xB5\xE3 116 39\n");
    ASSERT_EQ(gbk.size(), 1u);
    // Either way columns hold UTF-8: GBK without the mark is converted, UTF-8 after the mark is
    // kept.
    EXPECT_EQ(gbk[0].columns[0], "点");
    auto utf8 = readAll(RecordFormat::Lines, "\xEF\xBB\xBF点 116 39\n");
    ASSERT_EQ(utf8.size(), 1u);
    EXPECT_EQ(utf8[0].columns[0], "点");
}

// Without projected, x is the easting; with projected, X is the northing and Y the easting, while
// the east and north names keep their sense. The whole row stays in columns.
TEST(CsvRecords, CoordinateColumnsByTheirNames) {
    struct Case {
        const char *bytes;
        bool projected;
        const char *east, *north;
    } cases[] = {
        {"id,lon,lat\na,116.5,39.5\n", false, "116.5", "39.5"},
        {"id,Longitude,LATITUDE\na,116.5,39.5\n", false, "116.5", "39.5"},
        {"点号,经度,纬度\na,116.5,39.5\n", false, "116.5", "39.5"},
        {"id,x,y\na,116.5,39.5\n", false, "116.5", "39.5"},
        // Surveyors' x is the northing.
        {"点号,X,Y\na,4419370,20512345\n", true, "20512345", "4419370"},
        {"点号,东坐标,北坐标\na,20512345,4419370\n", true, "20512345", "4419370"},
    };
    for (const Case &c : cases) {
        RecordOptions options;
        options.projected = c.projected;
        auto records = readAll(RecordFormat::Csv, c.bytes, options);
        ASSERT_EQ(records.size(), 1u) << c.bytes;
        EXPECT_EQ(records[0].given, Record::Given::Texts) << c.bytes;
        EXPECT_EQ(records[0].eastText(), c.east) << c.bytes;
        EXPECT_EQ(records[0].northText(), c.north) << c.bytes;
        EXPECT_EQ(records[0].columns.size(), 3u);
    }
}

TEST(CsvRecords, WktPointsNamedColumnsAndShortRows) {
    // The wkt column gives Numbers parsed from POINT Z, its third coordinate ignored; a LINESTRING
    // leaves a problem.
    auto wkt = readAll(RecordFormat::Csv, "id,wkt\na,POINT Z (116.25 39.5 10)\nb,LINESTRING (1 2)\n");
    ASSERT_EQ(wkt.size(), 2u);
    EXPECT_EQ(wkt[0].given, Record::Given::Numbers);
    EXPECT_EQ(wkt[0].x, 116.25);
    EXPECT_EQ(wkt[0].y, 39.5);
    EXPECT_EQ(wkt[1].problem, "wkt 列不是 POINT (经度 纬度)");

    RecordOptions named;
    named.lonColumn = "E";
    named.latColumn = "N";
    auto rows = readAll(RecordFormat::Csv, "N,E\n39.5,116.5\n\n39\n", named);
    ASSERT_EQ(rows.size(), 2u); // the empty line is no record
    EXPECT_EQ(rows[0].eastText(), "116.5");
    EXPECT_EQ(rows[1].problem, "缺少经度或纬度列");
    EXPECT_EQ(rows[1].name(), "第 4 行：");
}

TEST(CsvRecords, WhatStopsTheFile) {
    using Fault = RecordSource::Fault;
    readAll(RecordFormat::Csv, "", {}, Fault::NoHeader);
    readAll(RecordFormat::Csv, "a,b\n1,2\n", {}, Fault::NoCoordinates);
    RecordOptions named;
    named.lonColumn = "E";
    named.latColumn = "N";
    // A wkt column does not stand in for columns the user named.
    readAll(RecordFormat::Csv, "lon,lat,wkt\n1,2,POINT (1 2)\n", named, Fault::NoCoordinates);
    // TooLong stops reading, but the record before the overlong field has already been given.
    auto before = readAll(RecordFormat::Csv,
                          "lon,lat\n1,2\n\"" + std::string(text::kLongestLine + 1, 'x') + "\"\n",
                          {}, Fault::TooLong);
    EXPECT_EQ(before.size(), 1u);
}

TEST(GeoJsonRecords, PointsAndFeaturesThatAreNone) {
    // Point features give Numbers with the height dropped and keep the parsed feature for output;
    // a LineString, no geometry, or a string coordinate gives the same problem.
    auto records = readAll(RecordFormat::GeoJson,
                           R"({"type":"FeatureCollection","features":[
        {"type":"Feature","geometry":{"type":"Point","coordinates":[116.5,39.5,12]},"properties":{"a":1}},
        {"type":"Feature","geometry":{"type":"LineString","coordinates":[[1,2],[3,4]]}},
        {"type":"Feature","properties":{}},
        {"type":"Feature","geometry":{"type":"Point","coordinates":["116",39]}}]})");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].given, Record::Given::Numbers);
    EXPECT_EQ(records[0].x, 116.5);
    EXPECT_EQ(records[0].y, 39.5);
    EXPECT_EQ(records[0].feature["properties"]["a"], 1);
    for (int i : {1, 2, 3})
        EXPECT_EQ(records[i].problem, "几何不是点（Point）") << i;
    EXPECT_EQ(records[3].name(), "第 4 个要素：");
    // A feature without a geometry gains a null one, as RFC 7946 has every feature.
    EXPECT_TRUE(records[2].feature.contains("geometry"));
}

TEST(GeoJsonRecords, TextThatIsNoFeatureCollectionStopsTheFile) {
    readAll(RecordFormat::GeoJson, "[1,2]", {}, RecordSource::Fault::Malformed);
    // A collection without "type" is still read, and a numeric geometry type gives a record with
    // Nothing instead of stopping the file.
    auto records = readAll(RecordFormat::GeoJson, R"({"features":[{"geometry":{"type":0}}]})");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].given, Record::Given::Nothing);
}

TEST(Records, AFileIsReadAfterTheBytesAlreadyTakenFromIt) {
    // The given bytes are read first and the file continues from its position, so "116" and ".5"
    // join into 116.5; rewinding sets that position to the written text.
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string rest = ".5,39.5\nb,117,40\n";
    std::fwrite(rest.data(), 1, rest.size(), f);
    std::rewind(f);
    auto source = makeRecordSource(RecordFormat::Csv, {f, "id,lon,lat\na,116"}, {});
    ASSERT_TRUE(source->start());
    Record r;
    ASSERT_TRUE(source->next(r));
    EXPECT_EQ(r.eastText(), "116.5");
    ASSERT_TRUE(source->next(r));
    EXPECT_EQ(r.columns[0], "b");
    EXPECT_FALSE(source->next(r));
    std::fclose(f);
}

TEST(Records, WhatTheFirstBytesSayTheInputHolds) {
    // Here leading blanks and a brace mean GeoJSON; a header naming coordinate columns with the
    // given delimiter, after a byte order mark or in quotes, means CSV; a line of blank-separated
    // values and empty input mean lines.
    EXPECT_EQ(sniffRecordFormat("  \n{\"type\"", ','), RecordFormat::GeoJson);
    EXPECT_EQ(sniffRecordFormat("\xEF\xBB\xBF\"id\",\"经度\",\"纬度\"\r\n", ','), RecordFormat::Csv);
    EXPECT_EQ(sniffRecordFormat("id;LAT;lon\n", ';'), RecordFormat::Csv);
    EXPECT_EQ(sniffRecordFormat("a 116 39\n", ','), RecordFormat::Lines);
    EXPECT_EQ(sniffRecordFormat("", ','), RecordFormat::Lines);
    // A surveyor's X/Y header, as --s-crs reads it; a lone "x" is no header of several columns.
    EXPECT_EQ(sniffRecordFormat("点号,X,Y\r\nA1,4373420.419,39512672.782\r\n", ','),
              RecordFormat::Csv);
    EXPECT_EQ(sniffRecordFormat("x\n", ','), RecordFormat::Lines);
}

TEST(Records, PropertyNamesOfAllFeaturesInTheirFirstOrder) {
    std::vector<std::string> names;
    // Null properties are skipped and each name is kept where it first appears, so the second "b"
    // adds nothing; the call returns 0 for this input.
    EXPECT_EQ(collectPropertyNames({nullptr, R"({"features":[
        {"properties":{"b":1,"a":2}},{"properties":null},{"properties":{"c":3,"b":4}}]})"},
                                   std::nullopt, names),
              0);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c"}));
}

TEST(JsonText, TheOneNumberFormatReadsBackAsTheSameDouble) {
    struct Case {
        double v;
        const char *text;
    } cases[] = {{116, "116"},          {39.5, "39.5"}, {0.1, "0.1"}, {1e-7, "1e-07"},
                 {-73.25, "-73.25"},    {NAN, "null"},  {INFINITY, "null"}};
    // strtod reads each text back as the same double; NaN and infinity, which JSON numbers cannot
    // hold, become null.
    for (const Case &c : cases)
        EXPECT_EQ(jsonNumber(c.v), c.text);
    for (double v : {39.0 + 50.0 / 60.0, 116.0 + 12.0 / 60 + 37.251 / 3600, 1.0 / 3.0})
        EXPECT_EQ(std::strtod(jsonNumber(v).c_str(), nullptr), v);
    EXPECT_EQ(jsonString("a\"b\\c\n\x01点"), "\"a\\\"b\\\\c\\n\\u0001点\"");
}

TEST(FeatureWriters, CollectionsAndSheetOutlines) {
    StringSink empty;
    // begin and end on two writers meet in one sink as a whole empty collection, so each writes
    // its half straight to the sink.
    GeoJsonWriter(empty).begin();
    GeoJsonWriter none(empty);
    none.end();
    EXPECT_EQ(empty.out, "{\"type\":\"FeatureCollection\",\"features\":[\n]}\n");

    StringSink two;
    GeoJsonWriter w(two);
    // The begin text goes before "features" as it is; features are joined by ",\n".
    w.begin(R"("crs":{"x":1})");
    w.feature("{1}");
    w.feature("{2}");
    w.end();
    EXPECT_EQ(two.out, "{\"type\":\"FeatureCollection\",\"crs\":{\"x\":1},\"features\":[\n"
                       "{1},\n{2}\n]}\n");

    // A 1:100,000 sheet, 30′ × 20′: the outer ring counter-clockwise from the south-west.
    EXPECT_EQ(boxGeometry(116, 39, 116.5, 39 + 1.0 / 3),
              "{\"type\":\"Polygon\",\"coordinates\":[[[116,39],[116.5,39],[116.5,"
              "39.333333333333336],[116,39.333333333333336],[116,39]]]}");
    // The same ring as WKT text, the south-west corner first and last.
    EXPECT_EQ(boxWkt(116, 39, 116.5, 39.25),
              "POLYGON ((116 39, 116.5 39, 116.5 39.25, 116 39.25, 116 39))");
    EXPECT_EQ(pointGeometry(116, 39.5), "{\"type\":\"Point\",\"coordinates\":[116,39.5]}");

    StringSink csv;
    CsvWriter c(csv);
    // byteOrderMark writes the mark before the first row; rows end with a bare "\n", and an empty
    // last field leaves a trailing comma.
    c.byteOrderMark();
    c.row({"a", "b,c", "say \"x\"", ""});
    c.row(std::vector<std::string>{"1", "2\n3"});
    EXPECT_EQ(csv.out, "\xEF\xBB\xBF" "a,\"b,c\",\"say \"\"x\"\"\",\n1,\"2\n3\"\n");
}

namespace {
// A record as a source gives it, its point read.
Record located(std::vector<std::string> columns, double lonDegrees, double latDegrees) {
    Record r;
    r.columns = std::move(columns);
    r.given = Record::Given::Texts;
    r.eastColumn = 1;
    r.northColumn = 2;
    r.hasPoint = true;
    // L and B are arc seconds, so 116 degrees is 417600; columns 1 and 2 hold the longitude and
    // latitude texts.
    r.L = lonDegrees * 3600;
    r.B = latDegrees * 3600;
    return r;
}
std::string written(RecordWriterOptions options, std::vector<Record> records,
                    const std::vector<std::vector<std::string>> &values,
                    const std::vector<std::string> &header = {}) {
    StringSink sink;
    RecordWriter w(sink, std::move(options));
    w.begin(header);
    for (size_t i = 0; i < records.size(); ++i)
        w.write(records[i], values[i].empty() ? nullptr : &values[i]);
    w.end();
    return sink.out;
}
} // namespace

TEST(RecordWriter, LinesAsTextCsvAndGeoJson) {
    RecordWriterOptions o;
    o.input = RecordFormat::Lines;
    o.valueNames = {"sheet_50000", "old_50000"};
    std::vector<Record> records = {located({"a", "116", "39.5"}, 116, 39.5),
                                   located({"", "116.5", "40"}, 116.5, 40)};
    Record refused;
    refused.columns = {"c", "x", "y"};
    records.push_back(refused);
    const std::vector<std::vector<std::string>> values = {
        {"J50E003009", "J-50-29-B"}, {"K50E024011", "-1"}, {}};

    // Text writes the id, when not empty, then the tab-separated values; the refused record, with
    // null values, gets -1 for each.
    o.output = RecordOutput::Text;
    EXPECT_EQ(written(o, records, values), "a\tJ50E003009\tJ-50-29-B\nK50E024011\t-1\nc\t-1\t-1\n");
    o.output = RecordOutput::Csv;
    // CSV writes the value "-1" as an empty cell, and the refused record keeps its raw texts.
    EXPECT_EQ(written(o, records, values),
              "id,lon,lat,sheet_50000,old_50000\na,116,39.5,J50E003009,J-50-29-B\n"
              ",116.5,40,K50E024011,\nc,x,y,,\n");
    o.output = RecordOutput::GeoJson;
    // GeoJSON gives the refused record a null geometry, writes "-1" and missing values as null,
    // and leaves the empty id out.
    EXPECT_EQ(written(o, records, values),
              "{\"type\":\"FeatureCollection\",\"features\":[\n"
              "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[116,39.5]},"
              "\"properties\":{\"id\":\"a\",\"sheet_50000\":\"J50E003009\",\"old_50000\":"
              "\"J-50-29-B\"}},\n"
              "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[116.5,40]},"
              "\"properties\":{\"sheet_50000\":\"K50E024011\",\"old_50000\":null}},\n"
              "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"id\":\"c\","
              "\"sheet_50000\":null,\"old_50000\":null}}\n]}\n");
}

TEST(RecordWriter, CsvColumnsBecomePropertiesOnceEach) {
    RecordWriterOptions o;
    o.input = RecordFormat::Csv;
    // Every header column, the coordinate ones included, becomes a string property ahead of the
    // value names.
    o.output = RecordOutput::GeoJson;
    o.valueNames = {"sheet_50000"};
    // "name" twice: it stands where it first appears, with the row's last value for it.
    EXPECT_EQ(written(o, {located({"p1", "116", "39.5", "P-1"}, 116, 39.5)}, {{"J50E003009"}},
                      {"name", "lon", "lat", "name"}),
              "{\"type\":\"FeatureCollection\",\"features\":[\n"
              "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[116,39.5]},"
              "\"properties\":{\"name\":\"P-1\",\"lon\":\"116\",\"lat\":\"39.5\","
              "\"sheet_50000\":\"J50E003009\"}}\n]}\n");
}

TEST(RecordWriter, FeaturesAsCsvCarryEveryPropertyAndTheirCoordinates) {
    RecordWriterOptions o;
    o.input = RecordFormat::GeoJson;
    o.output = RecordOutput::Csv;
    o.valueNames = {"sheet_50000"};
    // propertyNames set the leading columns in their order and drop unlisted ones such as "x";
    // record b, with no point, writes an empty cell for each column.
    o.propertyNames = {"name", "h"};
    Record a;
    a.feature = nlohmann::ordered_json::parse(
        R"({"type":"Feature","properties":{"h":12.5,"name":"甲","x":[1]}})");
    a.given = Record::Given::Numbers;
    a.x = 116.0;
    a.y = 39.5;
    a.hasPoint = true;
    a.L = a.x * 3600;
    a.B = a.y * 3600;
    Record b;
    b.feature = nlohmann::ordered_json::parse(R"({"type":"Feature","properties":{"h":null}})");
    EXPECT_EQ(written(o, {a, b}, {{"J50E003009"}, {}}),
              "name,h,lon,lat,sheet_50000\n甲,12.5,116,39.5,J50E003009\n,,,,\n");

    // Gauss-Krüger coordinates are written as the longitude and latitude they became.
    o.projected = true;
    a.x = 20512345;
    a.y = 4419370;
    // x and y hold the projected easting and northing; lon and lat come from L and B, 117.25 ×
    // 3600 = 422100 seconds.
    a.L = 117.25 * 3600;
    a.B = 39.75 * 3600;
    EXPECT_EQ(written(o, {a}, {{"J50E002014"}}),
              "name,h,lon,lat,sheet_50000\n甲,12.5,117.25,39.75,J50E002014\n");
}

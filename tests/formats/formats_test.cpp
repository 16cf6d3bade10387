// The GIS file formats of the command line: RFC 4180 CSV both ways, the features of a GeoJSON
// FeatureCollection read one at a time, WKT points, the named CRS member.
#include "formats/csv.h"
#include "formats/geojson.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace gridvane::formats;
using gridvane::testing::TempDir;
using gridvane::testing::writeBytes;

namespace {
// Writes the bytes to a TempDir file and collects every record CsvReader gives; fields is reused
// between calls to next, so each record is copied as it arrives.
std::vector<std::vector<std::string>> readCsv(const std::string &bytes, char delimiter = ',') {
    TempDir dir;
    writeBytes(dir.file("in.csv"), bytes);
    std::FILE *f = std::fopen(dir.file("in.csv").c_str(), "rb");
    CsvReader reader(f, delimiter);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    while (reader.next(fields))
        records.push_back(fields);
    std::fclose(f);
    return records;
}

// Same pattern for FeatureReader, each feature as its own JSON text; malformed is read after next
// has returned false.
std::vector<std::string> readFeatures(const std::string &bytes, bool *malformed = nullptr) {
    TempDir dir;
    writeBytes(dir.file("in.geojson"), bytes);
    std::FILE *f = std::fopen(dir.file("in.geojson").c_str(), "rb");
    FeatureReader reader(f);
    std::vector<std::string> features;
    std::string one;
    while (reader.next(one))
        features.push_back(one);
    if (malformed)
        *malformed = reader.malformed();
    std::fclose(f);
    return features;
}
} // namespace

// Besides both line endings, the table covers a last record without a newline, doubled inner
// quotes, a quoted line break, empty fields, a leading byte order mark that is dropped, and a
// quote never closed, which takes the rest of the file as one field.
TEST(Csv, QuotingCasesOfRfc4180) {
    using R = std::vector<std::vector<std::string>>;
    const struct {
        const char *bytes;
        R records;
    } cases[] = {
        {"a,b,c\r\n1,2,3\r\n", R{{"a", "b", "c"}, {"1", "2", "3"}}},
        {"a,b\n1,2", R{{"a", "b"}, {"1", "2"}}},
        {"\"x, y\",\"say \"\"hi\"\"\",plain\n", R{{"x, y", "say \"hi\"", "plain"}}},
        {"\"two\nlines\",b\r\nnext,row\r\n", R{{"two\nlines", "b"}, {"next", "row"}}},
        {",,\n", R{{"", "", ""}}},
        {"\"\",x\n", R{{"", "x"}}},
        {"\xEF\xBB\xBFX,Y\n1,2\n", R{{"X", "Y"}, {"1", "2"}}},
        {"\"unclosed,1\n2", R{{"unclosed,1\n2"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readCsv(c.bytes), c.records) << c.bytes;
    EXPECT_EQ(readCsv("a;b;\"c;d\"\n", ';'), (R{{"a", "b", "c;d"}}));
}

TEST(Csv, FieldsAreQuotedOnlyWhereNeededAndReadBack) {
    const std::vector<std::string> fields = {"plain", "with, comma", "a \"quote\"", "line\nbreak",
                                             "",      "中文"};
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line.push_back(',');
        // appendCsvField quotes a field holding a comma, a quote or a line break and doubles inner
        // quotes; the empty and Chinese fields go in bare, and reading the line back must give the
        // same six fields.
        appendCsvField(line, fields[i]);
    }
    EXPECT_EQ(line, "plain,\"with, comma\",\"a \"\"quote\"\"\",\"line\nbreak\",,中文");
    EXPECT_EQ(readCsv(line + "\n"), (std::vector<std::vector<std::string>>{fields}));
}

TEST(Csv, ColumnsByNameAndWktPoints) {
    const std::vector<std::string> header = {"id", " Longitude ", "LAT", "WKT"};
    // findColumn trims blanks and ignores case when matching header cells against the candidates,
    // giving the cell's index or no value.
    EXPECT_EQ(findColumn(header, {"lon", "longitude"}), 1u);
    EXPECT_EQ(findColumn(header, {"lat"}), 2u);
    EXPECT_EQ(findColumn(header, {"wkt"}), 3u);
    EXPECT_FALSE(findColumn(header, {"x"}));
    double x = 0, y = 0;
    EXPECT_TRUE(readWktPoint("POINT (116.5 39.25)", x, y));
    EXPECT_EQ(x, 116.5);
    EXPECT_EQ(y, 39.25);
    EXPECT_TRUE(readWktPoint(" point(-1 2) ", x, y));
    EXPECT_EQ(x, -1);
    // Rejected here: one coordinate, another geometry, trailing text, no parenthesis, empty text.
    for (const char *bad : {"POINT (1)", "LINESTRING (1 2, 3 4)", "POINT (1 2) x", "POINT 1 2", ""})
        EXPECT_FALSE(readWktPoint(bad, x, y)) << bad;
}

// Braces, brackets and an escaped quote sit inside strings both outside and inside features, so
// the reader must follow strings and escapes to find each feature's end; features come back as
// written, without their separating newline.
TEST(GeoJson, FeaturesOneAtATime) {
    const std::string collection =
        "{\"type\":\"FeatureCollection\",\"name\":\"a } ] \\\" tricky\","
        "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"x\"}},\"features\":[\n"
        "{\"type\":\"Feature\",\"properties\":{\"s\":\"{[\\\"]}\"},\"geometry\":{\"type\":"
        "\"Point\","
        "\"coordinates\":[116.5,39.25]}},\n"
        "{\"type\":\"Feature\",\"properties\":null,\"geometry\":null}\n]}";
    auto features = readFeatures(collection);
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0], "{\"type\":\"Feature\",\"properties\":{\"s\":\"{[\\\"]}\"},\"geometry\":"
                           "{\"type\":\"Point\",\"coordinates\":[116.5,39.25]}}");
    EXPECT_EQ(features[1], "{\"type\":\"Feature\",\"properties\":null,\"geometry\":null}");
    bool malformed = false;
    // An empty features array is well formed; a top-level array, or a number among the features,
    // marks the input malformed.
    EXPECT_TRUE(
        readFeatures("{\"type\":\"FeatureCollection\",\"features\":[]}", &malformed).empty());
    EXPECT_FALSE(malformed);
    readFeatures("[1,2,3]", &malformed);
    EXPECT_TRUE(malformed);
    readFeatures("{\"features\":[1]}", &malformed);
    EXPECT_TRUE(malformed);
}

TEST(GeoJson, NamedCrsMembers) {
    // The four codes tested give the whole "crs" member with an OGC URN; EPSG:3857 and a code
    // without "EPSG:" give nothing.
    EXPECT_EQ(
        namedCrsMember("EPSG:4490"),
        "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:EPSG::4490\"}}");
    EXPECT_TRUE(namedCrsMember("EPSG:4214"));
    EXPECT_TRUE(namedCrsMember("EPSG:4610"));
    EXPECT_TRUE(namedCrsMember("EPSG:4326"));
    EXPECT_FALSE(namedCrsMember("EPSG:3857"));
    EXPECT_FALSE(namedCrsMember("4490"));
}

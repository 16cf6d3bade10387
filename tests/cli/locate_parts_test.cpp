// gridvane-cli locate's own parts: its options, and the reading of a record's point by them.
#include "cli/locate.h"
#include "geodesy/gauss_krueger_crs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gridvane;
using namespace gridvane::cli;

namespace {
// Builds an argv whose pointers point into the by-value copy of the words, which stays alive
// through both calls. It returns the parser's error if there is one, and otherwise whatever
// readLocateOptions returns. An empty optional means the words were accepted. The first list holds
// switches that take no value, and the second holds options that take one. Any remaining word,
// such as "p.CSV", is left as an input path.
std::optional<std::string> optionsOf(std::vector<std::string> words, LocateOptions &out) {
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    Args args;
    if (auto err = parseArgs(static_cast<int>(argv.size()), argv.data(), 0,
                             {"--old", "--degrees", "--dms", "--window-rule", "--bom"},
                             {"--scale", "--input-format", "--format", "--delimiter", "--lon",
                              "--lat", "--crs", "--encoding", "--s-crs", "--columns", "--numbers",
                              "-o"},
                             args))
        return err;
    return readLocateOptions(args, out);
}
} // namespace

// Each scale gives one column per numbering. The last case shows the order: columns go scale by
// scale, and within a scale the new numbering comes before the old even when "old,new" is given.
// That produces S100000, O100000, S50000, O50000, with --columns short choosing the S/O names.
TEST(LocateOptions, ColumnsOfScalesAndNumberings) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> names;
    } cases[] = {
        {{"--scale", "50000"}, {"sheet_50000"}},
        {{"--scale", "50000", "--old"}, {"old_50000"}},
        {{"--scale", "50000,500", "--numbers", "new"}, {"sheet_50000", "sheet_500"}},
        {{"--scale", "50000", "--numbers", "new,old"}, {"sheet_50000", "old_50000"}},
        {{"--scale", "100000,50000", "--numbers", "old,new", "--columns", "short"},
         {"S100000", "O100000", "S50000", "O50000"}},
    };
    for (const Case &c : cases) {
        LocateOptions o;
        // Every case starts with --scale, so words[1] is the scale text that tells the failing
        // case apart.
        ASSERT_FALSE(optionsOf(c.words, o)) << c.words[1];
        std::vector<std::string> names;
        for (const SheetColumn &col : o.columns)
            names.push_back(col.name);
        EXPECT_EQ(names, c.names);
        // The writer's value names must match the columns one for one and in the same order.
        EXPECT_EQ(o.writer.valueNames, c.names);
    }
    LocateOptions all;
    // "ALL" expands to eight scales, and with --old the last column carries the old numbering.
    ASSERT_FALSE(optionsOf({"--scale", "ALL", "--old"}, all));
    EXPECT_EQ(all.columns.size(), 8u);
    EXPECT_TRUE(all.columns.back().old);
}

TEST(LocateOptions, InputAndOutputFormats) {
    using formats::RecordFormat;
    struct Case {
        std::vector<std::string> words;
        std::optional<RecordFormat> input;
    } cases[] = {
        {{"--scale", "50000"}, std::nullopt}, // standard input tells by its first bytes
        {{"--scale", "50000", "p.CSV"}, RecordFormat::Csv},
        {{"--scale", "50000", "p.geojson"}, RecordFormat::GeoJson},
        {{"--scale", "50000", "p.json"}, RecordFormat::GeoJson},
        {{"--scale", "50000", "p.txt"}, std::nullopt}, // so does a file not named for one
        {{"--scale", "50000", "--input-format", "CSV", "p.txt"}, RecordFormat::Csv},
    };
    for (const Case &c : cases) {
        LocateOptions o;
        ASSERT_FALSE(optionsOf(c.words, o));
        // The extension match ignores case ("p.CSV" is Csv), and ".json" counts as GeoJSON. An
        // explicit --input-format overrides the name.
        EXPECT_EQ(o.input, c.input) << c.words.back();
    }
    LocateOptions o;
    // A single call checks several options together: "tab" becomes the tab character, and --s-crs
    // marks both the record reader and the writer as projected.
    ASSERT_FALSE(optionsOf({"--scale", "50000", "--format", "geojson", "--crs", "EPSG:4490",
                            "--delimiter", "tab", "--s-crs", "EPSG:4513", "--window-rule",
                            "-o", "out.geojson"},
                           o));
    EXPECT_EQ(o.writer.output, formats::RecordOutput::GeoJson);
    // Only checks that the writer's CRS member mentions the code given to --crs, not its exact
    // text.
    EXPECT_NE(o.writer.crsMember.find("4490"), std::string::npos);
    EXPECT_EQ(o.record.delimiter, '\t');
    ASSERT_TRUE(o.sourceCrs);
    EXPECT_EQ(o.sourceCrs->epsg, 4513);
    EXPECT_TRUE(o.record.projected);
    EXPECT_TRUE(o.writer.projected);
    EXPECT_EQ(o.rule, EdgeRule::Window);
    EXPECT_EQ(o.outputPath, "out.geojson");
}

// Every case must be refused. A null error means only the refusal is checked, and three of those
// messages are checked by prefix after the loop.
TEST(LocateOptions, WhatIsRefused) {
    struct Case {
        std::vector<std::string> words;
        const char *error;
    } cases[] = {
        {{}, "缺少 --scale"},
        {{"--scale", "7"}, kScaleChoices},
        {{"--scale", "50000,"}, kScaleChoices},
        {{"--scale", "500", "--old"}, nullptr}, // the large scales' own message
        {{"--scale", "50000", "--old", "--numbers", "new"}, "--old 与 --numbers 不能同时使用"},
        {{"--scale", "50000", "--numbers", "both"}, "--numbers 只能是 new、old 或 new,old"},
        {{"--scale", "50000", "--columns", "tiny"}, "--columns 只能是 long 或 short"},
        {{"--scale", "50000", "a", "b"}, "最多一个输入文件"},
        {{"--scale", "50000", "--delimiter", ";;"}, "--delimiter 应为一个字符"},
        {{"--scale", "50000", "--input-format", "shp"},
         "--input-format 只能是 lines、csv、geojson 或 dat"},
        // A survey coordinate file holds plane coordinates: its system must be named.
        {{"--scale", "50000", "--input-format", "dat"},
         "--input-format dat 的坐标为平面坐标（Y 东坐标、X 北坐标），需用 --s-crs 指明坐标系"},
        {{"--scale", "50000", "--s-crs", "EPSG:4527.5"}, nullptr},
        {{"--scale", "50000", "--format", "kml"}, nullptr}, // the formats of the build
        {{"--scale", "50000", "--crs", "EPSG:3857", "--format", "geojson"},
         "--crs 只能是 EPSG:4490、EPSG:4214、EPSG:4610 或 EPSG:4326"},
        {{"--scale", "50000", "--crs", "EPSG:4490"}, nullptr}, // geojson (gpkg, shp) only
        {{"--scale", "50000", "--bom"}, "--bom 只用于 csv 输出"},
        {{"--scale", "50000", "--encoding", "latin1"}, "--encoding 只能是 utf-8 或 gbk：latin1"},
    };
    for (const Case &c : cases) {
        LocateOptions o;
        auto err = optionsOf(c.words, o);
        // The empty case has no last word, and calling back() on an empty vector would be
        // undefined, so it streams an empty string instead.
        ASSERT_TRUE(err) << (c.words.empty() ? "" : c.words.back());
        if (c.error) {
            EXPECT_EQ(*err, c.error);
        }
    }
    LocateOptions kml;
    auto format = optionsOf({"--scale", "50000", "--format", "kml"}, kml);
    ASSERT_TRUE(format);
    // rfind with position 0 only matches at the start, so comparing it to 0 tests that the message
    // begins with the given text. The rest of the message is left unchecked.
    EXPECT_EQ(format->rfind("--format 只能是 text、csv", 0), 0u) << *format;
    LocateOptions crs;
    auto onlyGeoJson = optionsOf({"--scale", "50000", "--crs", "EPSG:4490"}, crs);
    ASSERT_TRUE(onlyGeoJson);
    EXPECT_EQ(onlyGeoJson->rfind("--crs 只用于 geojson", 0), 0u) << *onlyGeoJson;
    LocateOptions o;
    // EPSG:4326 is a geographic system, and it is refused as --s-crs, whereas the projected
    // EPSG:4513 is accepted in the tests below.
    auto err = optionsOf({"--scale", "50000", "--s-crs", "EPSG:4326"}, o);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->rfind("--s-crs 不是", 0), 0u) << *err;
}

namespace {
// Makes a record whose point comes as text, with column 0 empty and east and north in columns 1
// and 2. This checks that the reader uses the column indices rather than fixed positions.
formats::Record texts(std::string east, std::string north) {
    formats::Record r;
    r.columns = {"", std::move(east), std::move(north)};
    r.given = formats::Record::Given::Texts;
    r.eastColumn = 1;
    r.northColumn = 2;
    return r;
}
} // namespace

// L and B are in arc seconds. Read as DDD.MMSS, "116.5" is 116°50′ = 7010′ = 420600″; read as
// decimal degrees it is 116°30′ = 6990′ = 419400″. Lines follow --dms or --degrees, and CSV reads
// decimal degrees unless --dms is given.
TEST(PointReader, PlainNumbersByTheFormatAndTheOptions) {
    using formats::RecordFormat;
    // "116.5": the window's DDD.MMSS reads 116°50′, decimal degrees 116°30′.
    const double dms = (116 * 60 + 50) * 60.0, degrees = (116 * 60 + 30) * 60.0;
    struct Case {
        std::vector<std::string> words;
        RecordFormat format;
        double L;
    } cases[] = {
        {{"--scale", "50000", "--dms"}, RecordFormat::Lines, dms},
        {{"--scale", "50000", "--degrees"}, RecordFormat::Lines, degrees},
        {{"--scale", "50000"}, RecordFormat::Csv, degrees},
        {{"--scale", "50000", "--dms"}, RecordFormat::Csv, dms},
    };
    for (const Case &c : cases) {
        LocateOptions o;
        ASSERT_FALSE(optionsOf(c.words, o));
        formats::Record r = texts("116.5", "39.5");
        PointReader(o).read(r, c.format);
        ASSERT_TRUE(r.hasPoint);
        // An exact comparison holds because both values are whole numbers of seconds.
        EXPECT_EQ(r.L, c.L) << c.words.back();
    }
    LocateOptions o;
    ASSERT_FALSE(optionsOf({"--scale", "50000"}, o));
    formats::Record numbers;
    numbers.given = formats::Record::Given::Numbers;
    numbers.x = 116.5;
    numbers.y = 39.5;
    // A point given as numbers (GeoJSON) is read as decimal degrees. With no --dms, 116.5 gives
    // 419400″, and B is 39.5 × 3600 = 142200″.
    PointReader(o).read(numbers, RecordFormat::GeoJson);
    ASSERT_TRUE(numbers.hasPoint);
    EXPECT_EQ(numbers.L, degrees);
    EXPECT_EQ(numbers.B, 39.5 * 3600);
}

TEST(PointReader, PointsThatCannotBeRead) {
    LocateOptions o;
    ASSERT_FALSE(optionsOf({"--scale", "50000", "--degrees"}, o));
    // An empty east, a non-numeric north, longitude 181 and latitude 91 each leave hasPoint false.
    for (auto [east, north] : {std::pair{"", "39"}, {"116", "abc"}, {"181", "39"}, {"116", "91"}}) {
        formats::Record r = texts(east, north);
        PointReader(o).read(r, formats::RecordFormat::Lines);
        EXPECT_FALSE(r.hasPoint) << east << " " << north;
    }
    formats::Record none;
    // A default record has neither texts nor numbers, so nothing is read and no point is set.
    PointReader(o).read(none, formats::RecordFormat::Csv);
    EXPECT_FALSE(none.hasPoint);
}

// EPSG:4513 is a 3° Gauss–Krüger system with the zone number prefixed to the easting. In 25500000,
// the 25 is the zone and 500000 is the false easting, so the point lies on the 75°E central
// meridian. There L is exactly 270000″ at any northing.
TEST(PointReader, GaussKruegerMetresBecomeTheirDatumsDegrees) {
    LocateOptions o;
    ASSERT_FALSE(optionsOf({"--scale", "50000", "--s-crs", "EPSG:4513"}, o));
    // The zone's central meridian (zone 25 of 3°: 75°E) at the false easting.
    formats::Record r = texts("25500000", "4419370");
    PointReader(o).read(r, formats::RecordFormat::Csv);
    ASSERT_TRUE(r.hasPoint);
    EXPECT_NEAR(r.L, 75 * 3600.0, 1e-6);
    // Easting 26500000 carries zone 26, which does not match the chosen system, so the reader sets
    // no point rather than reading it in another zone.
    formats::Record elsewhere = texts("26500000", "4419370"); // zone 26 is another system
    PointReader(o).read(elsewhere, formats::RecordFormat::Csv);
    EXPECT_FALSE(elsewhere.hasPoint);
    formats::Record numbers;
    numbers.given = formats::Record::Given::Numbers;
    // For GeoJSON the reader takes x as the easting and y as the northing, so the same point gives
    // the same 270000″.
    numbers.x = 25500000; // GeoJSON [easting, northing]
    numbers.y = 4419370;
    PointReader(o).read(numbers, formats::RecordFormat::GeoJson);
    ASSERT_TRUE(numbers.hasPoint);
    EXPECT_NEAR(numbers.L, 75 * 3600.0, 1e-6);
}

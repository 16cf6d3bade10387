// gridvane-cli run as a user runs it: arguments, standard input, files, exit codes.
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

using gridvane::testing::readBytes;
using gridvane::testing::TempDir;
using gridvane::testing::writeBytes;

namespace {

// Everything one run of the tool leaves behind: standard output, standard error and the exit
// status. The code stays -1 unless the process exited normally, so a crash or a signal never
// matches an expected 0, 1 or 2.
struct Result {
    std::string out, err;
    int code = -1;
};

// Wraps an argument in single quotes for sh, and turns each embedded quote into '\'' (close,
// escaped quote, reopen). For example, it's becomes 'it'\''s'. Arguments with blanks, Chinese
// text, degree signs or double quotes therefore reach the tool as one word each.
std::string quote(const std::string &s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q.push_back(c);
    }
    return q + "'";
}

// The tool: the one built with the tests, or GRIDVANE_CLI from the environment (the Windows
// build, run by wine).
std::string cliCommand() {
    // An empty GRIDVANE_CLI counts as unset, so the compile-time GRIDVANE_CLI path is used.
    // windowsTool below applies the same test, so the two always agree on which build runs.
    const char *other = std::getenv("GRIDVANE_CLI");
    return other && *other ? other : GRIDVANE_CLI;
}

// Runs the tool; `stdoutPath` replaces the captured standard output (e.g. /dev/full).
Result cli(const std::vector<std::string> &args, const std::string &input = "",
           const std::string &stdoutPath = "") {
    // Each run gets its own TempDir, so the in, out and err files of one call never mix with
    // another's.
    TempDir dir;
    // The input file is written even when it is empty. The tool's standard input is then always a
    // file that ends at once, never the terminal, so a command that reads "-" cannot wait forever.
    writeBytes(dir.file("in"), input);
    std::string cmd = cliCommand();
    for (const auto &a : args)
        cmd += " " + quote(a);
    // All three streams are redirected in the command text itself. When stdoutPath is given, the
    // tool never writes dir.file("out"), and r.out is read from that untouched path.
    cmd += " <" + dir.file("in") + " >" + (stdoutPath.empty() ? dir.file("out") : stdoutPath) +
           " 2>" + dir.file("err");
    // std::system runs the text through sh -c and returns a wait status, not the exit code;
    // WEXITSTATUS below takes the code out of it.
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readBytes(dir.file("out"));
    r.err = readBytes(dir.file("err"));
    return r;
}

} // namespace

// With --scale-lines and --blank-lines, the text output is a header, then for each of the eight
// scales from 1:1000000 down to 1:5000 a scale line and a line of the new and old numbers
// separated by two blanks, with a blank line after each.
TEST(CliPoint, WorkedExampleAsThePageShowsIt) {
    Result r = cli({"point", "116 12 37.251", "24 54 41.924", "--scale-lines", "--blank-lines"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "经度：116 12 37.2510\n纬度： 24 54 41.9240\n包含在以下图号内：\n\n"
              "1：1000000\nG50A001001  G-50\n\n1：500000\nG50B002001  G-50-C\n\n"
              "1：250000\nG50C004002  G-50-[14]\n\n1：100000\nG50D010005  G-50-113\n\n"
              "1：50000\nG50E019009  G-50-113-A\n\n1：25000\nG50F038018  G-50-113-A-4\n\n"
              "1：10000\nG50G075036  G-50-113-(20)\n\n1：5000\nG50H149071  G-50-113-(20)-a\n\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliPoint, FormsStylesAndJson) {
    // The same angle in three spellings (compact DDDMMSS.s, colon-separated, and DDD.MMSS) must
    // give identical output, and --style takes its value either as the next word or after "=".
    Result compact = cli({"point", "1161237.251", "245441.924", "--style", "new"});
    Result colons = cli({"point", "116:12:37.251", "24:54:41.924", "--style=new"});
    Result dotted = cli({"point", "116.1237251", "24.5441924", "--style", "new"});
    EXPECT_EQ(compact.out, colons.out);
    EXPECT_EQ(compact.out, dotted.out);
    // With --style new, only the new number stands on its line, so the 1:5000 number is found
    // between two newlines.
    EXPECT_NE(compact.out.find("\nG50H149071\n"), std::string::npos);

    Result old = cli({"point", "116.1237251", "24.5441924", "--style", "old"});
    EXPECT_NE(old.out.find("\nG-50-113-(20)-a\n"), std::string::npos);

    Result json = cli({"point", "116 12 37.251", "24 54 41.924", "--format", "json"});
    EXPECT_EQ(json.code, 0);
    // rfind(prefix, 0) == 0 is a prefix test. The angles are given in total seconds: 116×3600 +
    // 12×60 + 37.251 = 418357.251 and 24×3600 + 54×60 + 41.924 = 89681.924. The first sheet listed
    // is the 1:1000000 one.
    EXPECT_EQ(json.out.rfind("{\"lon_seconds\":418357.251,\"lat_seconds\":89681.924,\"sheets\":["
                             "{\"denominator\":1000000,\"new\":\"G50A001001\",\"old\":\"G-50\"},",
                             0),
              0u)
        << json.out;
    // The 1:5000 entry is last: it closes the array and the object, and one newline follows.
    EXPECT_NE(json.out.find("{\"denominator\":5000,\"new\":\"G50H149071\","
                            "\"old\":\"G-50-113-(20)-a\"}]}\n"),
              std::string::npos);
}

TEST(CliPoint, RejectedAnglesPrintTheMessageAndExit1) {
    // "116 12" lacks seconds in the spaced form, and "abc" is no angle at all. The test expects
    // exit 1, nothing on standard output, and a message that lists the accepted forms.
    Result r = cli({"point", "116 12", "abc"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(
        r.err.rfind("角度格式不正确！应当是：（DDDMMSS.* 或 DDD MM SS.* 或 DDD.MMSS）。\n\n", 0),
        0u)
        << r.err;
    // After the format message and a blank line, standard error carries a second hint line.
    EXPECT_NE(r.err.find("提示: 发生"), std::string::npos) << r.err;
}

TEST(CliConvert, ArgumentsCompareAndMessages) {
    // --compare prints an input, a TAB and its conversion for each number. The last number has a
    // row/column count that is too large at 1:500000: it gets -1 and one message, and the earlier
    // results are still printed. Any failure makes the exit code 1.
    Result r = cli({"convert", "K49E024024", "k-49-144-d", "K 49", "K49B003001", "--compare"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "K49E024024\tK-49-144-D\nk-49-144-d\tK49E024024\nK49A001001\tK-49\n"
                     "K49B003001\t-1\n");
    EXPECT_EQ(r.err, "行列号错误: 比例尺为 1: 500000 的图号后6位行列数最大不超过 2 ！\n");

    // A 1:5000 old number with its parenthesised part converts to the 12-character new form.
    Result ok = cli({"convert", "K-49-144-(64)-d"});
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, "K49H192192\n");
}

TEST(CliConvert, StandardInputFollowsTheFileLineRules) {
    Result r = cli({"convert", "-", "--compare"}, "K-49-144-D\tsecond\r\n\r\n   \r\nK49\nX\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "K-49-144-D\tK49E024024\nK49A001001\tK-49\nX\t-1\n");
    EXPECT_NE(r.err.find("第 5 行："), std::string::npos) << r.err;
}

// --file writes the results beside the input, with "New" before the extension (list.txt gives
// listNew.txt) and CR LF line ends, and reports the count on standard output.
TEST(CliConvert, FileLikeTheWindow) {
    TempDir dir;
    writeBytes(dir.file("list.txt"), "K49\r\nK-49-144-D\r\n");
    Result r = cli({"convert", "--file", dir.file("list.txt")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "新旧图号换算结束，共转换： 2 个图号！\n在“" + dir.file("listNew.txt") +
                         "”文件内。\n");
    EXPECT_EQ(readBytes(dir.file("listNew.txt")), "K-49\r\nK49E024024\r\n");

    // Refused lines: named one by one on standard error, counted apart, exit 1.
    writeBytes(dir.file("mixed.txt"), "K49\r\n\r\nX\r\n");
    Result mixed = cli({"convert", "--file", dir.file("mixed.txt")});
    EXPECT_EQ(mixed.code, 1);
    EXPECT_EQ(mixed.out, "新旧图号换算结束，共转换： 1 个图号，未能转换： 1 个图号！\n在“" +
                             dir.file("mixedNew.txt") + "”文件内。\n");
    EXPECT_NE(mixed.err.find("第 3 行“X”："), std::string::npos) << mixed.err;

    // A missing input file is exit 2, the same class as a usage error, while a number that cannot
    // be converted is exit 1.
    Result missing = cli({"convert", "--file", dir.file("nope.txt")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err,
              "错误: 文件：" + dir.file("nope.txt") + " 不存在，请重新选择图号文件！\n");

    writeBytes(dir.file("empty.txt"), "");
    // An empty file gives exit 1 with its own message.
    Result empty = cli({"convert", "--file", dir.file("empty.txt")});
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find("没有发现文件"), std::string::npos);
}

TEST(CliLocate, LinesWithAndWithoutIdsAndBadLines) {
    // Seven lines: no ID; an ID with commas; a blank line; TAB separators with colon angles; an
    // unreadable angle; a lone number; a longitude of 181.
    std::string input = "116.1237251 24.5441924\n"
                        "p1,1161237.251,245441.924\n"
                        "\n"
                        "p2\t116:12:37.251\t24:54:41.924\n"
                        "p3 abc 24.5\n"
                        "116.5\n"
                        "p4 181 40\n";
    Result r = cli({"locate", "--scale", "5000"}, input);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "G50H149071\np1\tG50H149071\np2\tG50H149071\np3\t-1\n-1\np4\t-1\n");
    EXPECT_NE(r.err.find("第 5 行："), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("第 6 行："), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("第 7 行："), std::string::npos) << r.err;

    // "-" names standard input explicitly, and --old switches the output to old numbers.
    Result old = cli({"locate", "--scale", "50000", "--old", "-"}, "116.1237251 24.5441924\n");
    EXPECT_EQ(old.code, 0);
    EXPECT_EQ(old.out, "G-50-113-A\n");
}

TEST(CliLocate, FileArgument) {
    TempDir dir;
    // The file's lines end in CR LF, and each carries an ID that leads its result, separated by a
    // TAB.
    writeBytes(dir.file("pts.txt"), "a 116.1237251 24.5441924\r\nb 117 40\r\n");
    Result r = cli({"locate", "--scale", "1000000", dir.file("pts.txt")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "a\tG50A001001\nb\tK50A001001\n");
    Result missing = cli({"locate", "--scale", "1000000", dir.file("none.txt")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos);
}

TEST(Cli, UsageErrorsVersionAndHelp) {
    // Each case must be a usage error (exit 2): no command, an unknown command, a missing
    // latitude, a --style value not accepted, locate without --scale, a --scale value not
    // accepted, convert with no numbers, and an unknown option.
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frobnicate"},
        {"point", "116"},
        {"point", "116", "40", "--style", "both"},
        {"locate"},
        {"locate", "--scale", "200000"},
        {"convert"},
        {"convert", "--bogus", "K49"},
    };
    for (const auto &args : usage) {
        Result r = cli(args);
        // The command name and standard error go into the failure message, so a failing case can
        // be told apart; the empty argument list prints "".
        EXPECT_EQ(r.code, 2) << (args.empty() ? "" : args[0]) << ": " << r.err;
    }
    Result v = cli({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out.rfind("gridvane-cli ", 0), 0u);
    // Each command's --help must exit 0, and its text must start with the usage line.
    for (const char *cmd : {"point", "locate", "convert", "region", "contained", "params",
                            "neighbours", "project", "ellipsoids"}) {
        Result h = cli({cmd, "--help"});
        EXPECT_EQ(h.code, 0);
        EXPECT_EQ(h.out.rfind("用法：gridvane-cli ", 0), 0u) << cmd;
    }
}

// ---- geometry and list commands ----

namespace {
// Signed area of a ring (degrees), positive when counter-clockwise.
double ringArea(const nlohmann::json &ring) {
    // Shoelace sum over consecutive vertex pairs. Because the ring is closed (its last point
    // repeats the first), stopping at size - 1 still covers every edge. For the unit square
    // (0,0),(1,0),(1,1),(0,1),(0,0) the terms are 0, 1, 1 and 0, giving 2 / 2 = 1, which is
    // positive for counter-clockwise.
    double s = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        s += ring[i][0].get<double>() * ring[i + 1][1].get<double>() -
             ring[i + 1][0].get<double>() * ring[i][1].get<double>();
    return s / 2;
}
} // namespace

TEST(CliRegion, TextAsTheViewShowsIt) {
    // At 1:50000, 116°–117° by 39°–40° holds 4 columns of 15′ (columns 9 to 12 of J50) and 6 rows
    // of 10′, 24 sheets in all. Rows print from row 6 (south) up to row 1, west to east within
    // each row, which is the order the two loops build.
    Result r = cli({"region", "116", "39", "117", "40", "--scale", "50000"});
    EXPECT_EQ(r.code, 0);
    std::string expected = "经度：116 00 00.0000 与 117 00 00.0000\n纬度： 39 00 00.0000 与 "
                           "40 00 00.0000\n之间包含比例尺为 1：50000 的图号有：\n\n";
    for (int row = 6; row >= 1; --row)
        for (int col = 9; col <= 12; ++col) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "J50E%03d%03d\n", row, col);
            expected += buf;
        }
    expected += "\n共： 24 幅。\n";
    EXPECT_EQ(r.out, expected);
}

TEST(CliRegion, GeoJsonIsValidAndCounterClockwise) {
    // Without --degrees, 116.3 and 39.2 are DDD.MMSS, that is 116°30′ and 39°20′. That gives 2
    // columns of 15′ by 2 rows of 10′, hence 4 features.
    Result r =
        cli({"region", "116", "39", "116.3", "39.2", "--scale", "50000", "--format", "geojson"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["type"], "FeatureCollection");
    ASSERT_EQ(j["features"].size(), 4u);
    const auto &f = j["features"][0];
    EXPECT_EQ(f["type"], "Feature");
    EXPECT_EQ(f["geometry"]["type"], "Polygon");
    // The first feature is the south-west sheet: row 6, column 9.
    EXPECT_EQ(f["properties"]["new"], "J50E006009");
    EXPECT_EQ(f["properties"]["old"], "J-50-29-C");
    EXPECT_EQ(f["properties"]["denominator"], 50000);
    const auto &ring = f["geometry"]["coordinates"][0];
    // A closed ring: 4 corners plus the first corner repeated.
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring.front(), ring.back());
    EXPECT_TRUE(ring[0][0].is_number());
    EXPECT_GT(ringArea(ring), 0);
    EXPECT_DOUBLE_EQ(ring[0][0].get<double>(), 116.0);
    // Starting at the south-west corner and going counter-clockwise, ring[2] is the north-east
    // corner: 116° + 15′ = 116.25, and 39° + 10′.
    EXPECT_DOUBLE_EQ(ring[2][0].get<double>(), 116.25);
    EXPECT_NEAR(ring[2][1].get<double>(), 39 + 10.0 / 60, 1e-9);
}

TEST(CliRegion, CsvToAFileAndTextFileInGbk) {
    TempDir dir;
    // 116.2 is 116°20′ (DDD.MMSS): two columns of 15′.
    Result r = cli({"region", "116", "39", "116.2", "39.1", "--scale", "50000", "--format", "csv",
                    "-o", dir.file("a.csv")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readBytes(dir.file("a.csv")),
              "new,old,west,south,east,north,scale,row,col,map1m,zone6,zone3,relation,overlap\n"
              // Corners at full precision: 39°10′ is 141000″, and 141000 / 3600 reads back from
              // 39.166666666666664 (the shortest such text). Row 6 and columns 9, 10 of J50
              // (5 rows of 10′ above it to 40°, 8 and 9 columns of 15′ west of it from 114°);
              // zones 20 (114°–120°) and 39 (115.5°–118.5°); the second sheet reaches 5′ of its
              // 15′ into the rectangle.
              "J50E006009,J-50-29-C,116,39,116.25,39.166666666666664,50000,6,9,J50,20,39,"
              "inside,1\n"
              "J50E006010,J-50-29-D,116.25,39,116.5,39.166666666666664,50000,6,10,J50,20,39,"
              "partial,0.3333333333333333\n");
    // Without --format, -o writes the text form; --old lists the old numbers.
    Result t = cli({"region", "116", "39", "116.2", "39.1", "--scale", "50000", "--old", "-o",
                    dir.file("a.txt")});
    ASSERT_EQ(t.code, 0) << t.err;
    std::string bytes = readBytes(dir.file("a.txt"));
    // 经 is BEAD in GBK; lines end in CR LF.
    EXPECT_EQ(bytes.substr(0, 2), "\xBE\xAD");
    // The two old numbers each end in CR LF, and a blank line follows them before the count.
    EXPECT_NE(bytes.find("\r\nJ-50-29-C\r\nJ-50-29-D\r\n\r\n"), std::string::npos);
}

TEST(CliRegion, CornerChecksAsThePage) {
    // A right longitude smaller than the left one is refused with exit 1 and the page's message.
    // Leaving out --scale is a usage error, exit 2.
    Result r = cli({"region", "117", "39", "116", "40", "--scale", "50000"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "右边经度不能小于左边经度，请重新输入！\n");
    EXPECT_EQ(cli({"region", "116", "39", "117", "40"}).code, 2);
}

TEST(CliContained, ListsAndHeaders) {
    // The header repeats the number as typed. The four 1:500000 sheets are listed south row first
    // (row 2, then row 1), west to east within each row.
    Result r = cli({"contained", "J-50", "--scale", "500000"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "图号：J-50\n包含比例尺为 1：500000 的图号有：\n\nJ50B002001\nJ50B002002\n"
                     "J50B001001\nJ50B001002\n\n共： 4 幅。\n");
    // The short new form "J50" is accepted. In old numbers the same order reads C, D, A, B.
    Result old = cli({"contained", "J50", "--scale", "500000", "--old"});
    EXPECT_NE(old.out.find("\nJ-50-C\nJ-50-D\nJ-50-A\nJ-50-B\n"), std::string::npos);
    // A sheet number with a bad row/column count is refused with the same message convert gives,
    // exit 1.
    Result bad = cli({"contained", "K49B003001", "--scale", "5000"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "行列号错误: 比例尺为 1: 500000 的图号后6位行列数最大不超过 2 ！\n");
}

TEST(CliParams, ReportAndJson) {
    // The report aligns values with padding and full-width letters, so whole lines are matched,
    // blanks included.
    Result t = cli({"params", "J50"});
    EXPECT_EQ(t.code, 0);
    EXPECT_NE(t.out.find("\n左下角Ｘ：3989778.549\n左下角Ｙ： 229465.882\n"), std::string::npos);
    EXPECT_NE(t.out.find("\n对角线长= 68.90cm\n"), std::string::npos);

    Result j = cli({"params", "J50", "--format", "json"});
    ASSERT_EQ(j.code, 0);
    auto p = nlohmann::json::parse(j.out);
    // "J50" is reported in its full 10-character form.
    EXPECT_EQ(p["sheet"], "J50A001001");
    EXPECT_EQ(p["ellipsoid"], "1954年北京坐标系");
    EXPECT_EQ(p["zone"], 20);
    EXPECT_EQ(p["zone_width"], 6);
    EXPECT_EQ(p["corners"][0]["name"], "lower-left");
    EXPECT_NEAR(p["corners"][0]["x"].get<double>(), 3989778.549, 0.0005);
    EXPECT_NEAR(p["corners"][2]["y"].get<double>(), 756206.416, 0.0005);
    EXPECT_NEAR(p["area_km2"].get<double>(), 233938.068, 0.0005);
    EXPECT_EQ(p["convergence_seconds"], 0);

    Result other =
        cli({"params", "J50", "--ellipsoid", "1973史密松天文台SAO -Ⅲ", "--format", "json"});
    auto q = nlohmann::json::parse(other.out);
    EXPECT_EQ(q["a"], 6378140);
    EXPECT_NEAR(q["f"].get<double>(), 1 / 298.256, 1e-16);
    // Entry 18 is the one listed below with no axis or flattening, so choosing it without --axis
    // and --flattening is refused as a usage error.
    EXPECT_EQ(cli({"params", "J50", "--ellipsoid", "18"}).code, 2);
    Result custom =
        cli({"params", "J50", "--axis", "6378245", "--flattening", "3.35232986925913E-03"});
    EXPECT_NE(custom.out.find("“新的椭球参数[自定义]”"), std::string::npos);
    EXPECT_NE(custom.out.find("左下角Ｘ：3989778.549"), std::string::npos);
}

TEST(CliNeighbours, TextAndJson) {
    // A 3 × 3 block with the centre in the middle. J50E001001 is the north-west sheet of J50, so
    // its northern neighbours fall in row 24 of K49 and K50, and its western ones in column 24 of
    // J49.
    Result t = cli({"neighbours", "J50E001001"});
    EXPECT_EQ(t.code, 0);
    EXPECT_EQ(t.out, "K49E024024  K50E024001  K50E024002\nJ49E001024  J50E001001  J50E001002\n"
                     "J49E002024  J50E002001  J50E002002\n");
    // A sheet with no eastern neighbour still gets its JSON, with "-1" for that side, and exit 1.
    Result j = cli({"neighbours", "J60E001024", "--format", "json"});
    EXPECT_EQ(j.code, 1);
    auto n = nlohmann::json::parse(j.out);
    EXPECT_EQ(n["e"], "-1");
    EXPECT_EQ(n["centre"], "J60E001024");
}

TEST(CliProject, ForwardInverseAndStandardInput) {
    // In 6° zone 20 the central meridian is 20×6 − 3 = 117°, reported in seconds.
    Result f = cli({"project", "118", "40", "--zone", "20", "--format", "json"});
    ASSERT_EQ(f.code, 0);
    auto p = nlohmann::json::parse(f.out);
    EXPECT_NEAR(p["x"].get<double>(), 4430086.413, 0.0005);
    EXPECT_NEAR(p["y"].get<double>(), 585396.049, 0.0005);
    EXPECT_NEAR(p["convergence_seconds"].get<double>(), 2314.175, 0.0005);
    EXPECT_EQ(p["central_meridian_seconds"], 117 * 3600);

    // Feeding the forward result back at full precision must return 118° and 40° to within 1e-4″.
    Result i = cli({"project", "--inverse", "4430086.413330947", "585396.0487088065", "--zone",
                    "20", "--format", "json"});
    auto q = nlohmann::json::parse(i.out);
    EXPECT_NEAR(q["lon_seconds"].get<double>(), 118 * 3600, 1e-4);
    EXPECT_NEAR(q["lat_seconds"].get<double>(), 40 * 3600, 1e-4);

    // Four lines: plain, comma-separated, one with an ID, and one that cannot be read, so the exit
    // code is 1.
    Result s = cli({"project", "-", "--zone", "20"},
                   "118 40\n117,40\nP7 118 40\nbad line here too\n");
    EXPECT_EQ(s.code, 1);
    std::istringstream lines(s.out);
    double x, y, g;
    // Each result line is x, y and convergence, separated by white space, so >> reads them in
    // turn.
    lines >> x >> y >> g;
    EXPECT_NEAR(x, 4430086.413, 0.0005);
    lines >> x >> y >> g;
    // 117° is zone 20's central meridian, so the easting is exactly 500000 and the convergence 0.
    EXPECT_EQ(y, 500000);
    EXPECT_EQ(g, 0);
    // A line with an ID, as locate reads them: the ID and a TAB lead its result.
    std::string id, last;
    lines >> id >> x >> y >> g;
    EXPECT_EQ(id, "P7");
    EXPECT_NEAR(x, 4430086.413, 0.0005);
    EXPECT_NE(s.out.find("P7\t"), std::string::npos);
    // The unreadable fourth line produces -1.
    lines >> last;
    EXPECT_EQ(last, "-1");
    // --inverse with neither --zone nor a zone before the easting is a usage error.
    EXPECT_EQ(cli({"project", "--inverse", "1", "2"}).code, 2);
}

TEST(CliEllipsoids, List) {
    // Each line of the list is index, name, semi-major axis and flattening, separated by TABs.
    Result r = cli({"ellipsoids"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("2\t1980西安坐标系\t6378140\t3.35281317789691E-03\n"), std::string::npos);
    EXPECT_NE(r.out.find("12\t1973史密松天文台SAO -Ⅲ\t6378140\t"), std::string::npos);
    EXPECT_NE(r.out.find("18\t新的椭球参数[自定义]\t\t\n"), std::string::npos);
}

// Every command tells a file it cannot read or write in one wording, the window's:
// "发生 53号错误！（文件未找到：…）", with the blank before the number. (convert --file has
// the conversion page's own message for a file that is not there.)
TEST(CliOutput, EveryIoFailureHasOneWording) {
    // An input that cannot be read and -o paths under a directory that does not exist; each must
    // give exit 2 and the shared wording.
    const std::vector<std::vector<std::string>> runs = {
        {"locate", "--scale", "50000", "/nonexistent/points.txt"},
        {"region", "116", "39", "117", "40", "--scale", "50000", "-o", "/nonexistent/r.txt"},
        {"contained", "J50D001001", "--scale", "50000", "-o", "/nonexistent/c.txt"},
    };
    for (const auto &args : runs) {
        Result r = cli(args);
        EXPECT_EQ(r.code, 2) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("发生 53号错误！（文件未找到：/nonexistent/"), std::string::npos)
            << args[0] << ": " << r.err;
    }
}

TEST(CliOutput, AFailedWriteToStandardOutputIsReportedWithExit2) {
    // Writing to /dev/full fails with "no space", so every command, including those reading
    // standard input, must notice the failed write and exit 2. The one input serves both point
    // lines and sheet lines.
    const std::vector<std::vector<std::string>> commands = {
        {"point", "116", "24"},
        {"convert", "K49"},
        {"project", "116", "24"},
        {"params", "K49"},
        {"neighbours", "K49E001001"},
        {"ellipsoids"},
        {"region", "116", "39", "117", "40", "--scale", "100000"},
        {"locate", "--scale", "50000"},
        {"convert", "-"},
        {"project", "-"},
    };
    for (const auto &c : commands) {
        Result r = cli(c, "116 24\nK49\n", "/dev/full");
        EXPECT_EQ(r.code, 2) << c[0];
        EXPECT_NE(r.err.find("61号错误"), std::string::npos) << c[0] << ": " << r.err;
    }
}

TEST(CliOutput, OutputFilesAreReplacedWholeWithNothingLeftBeside) {
    TempDir dir;
    // An existing list.txt with old content, so the test can check that a failed write leaves it
    // and a good one replaces it.
    writeBytes(dir.file("list.txt"), "old\r\n");
    // A folder where the file should go: the write fails before anything is replaced.
    Result r = cli(
        {"region", "116", "39", "117", "40", "--scale", "100000", "-o", dir.file("no/list.txt")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("list.txt"), std::string::npos);
    // The same target, now reachable: it must be replaced by the GBK text list.
    r = cli({"region", "116", "39", "117", "40", "--scale", "100000", "-o", dir.file("list.txt")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(readBytes(dir.file("list.txt")).substr(0, 2), "\xBE\xAD"); // GBK header
    // Names starting with '.' are skipped, which drops "." and "..". The count must be 1, so no
    // temporary file was left next to list.txt.
    int entries = 0;
    if (DIR *d = opendir(dir.path().c_str())) {
        while (dirent *e = readdir(d))
            entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, 1); // list.txt alone: no temporary file left
}

TEST(CliInput, AnOverlongLineIsRefusedAndTheRestGoesOn) {
    const std::string longLine(3u << 20, '1');
    Result r = cli({"project", "-"}, "118 40\n" + longLine + " 1\n118 40\n");
    EXPECT_EQ(r.code, 1);
    std::istringstream lines(r.out);
    std::string a, b, c;
    std::getline(lines, a);
    std::getline(lines, b);
    std::getline(lines, c);
    EXPECT_EQ(b, "-1");
    EXPECT_EQ(a, c);
    EXPECT_NE(r.err.find("第 2 行：行太长"), std::string::npos);
    // In locate, too, the refused first line gives -1 and the second is still located.
    r = cli({"locate", "--scale", "50000"}, longLine + "\n116 24\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.substr(0, 3), "-1\n");
}

TEST(CliInput, BadCoordinatesAndScalesAreRefusedBeforeAnyWork) {
    // Each case: a corner of 20 digits, an overflowing scale (1e400), a CJK character inside a
    // sheet number, and numbers whose 'E' would read as an exponent. The code and message must
    // match each case.
    const struct {
        std::vector<std::string> args;
        int code;
        const char *err;
    } cases[] = {
        {{"region", "0", "0", "99999999999999995959", "1", "--scale", "1000000"},
         1,
         "右上经纬度错误，请重新输入！"},
        {{"region", "0", "0", "1", "99999999999999995959", "--scale", "1000000", "-o", "-"},
         1,
         "右上经纬度错误，请重新输入！"},
        {{"contained", "K-49-144", "--scale", "1e400"}, 2, "比例尺分母必须是"},
        {{"neighbours", "K4\u4E2DE001001"}, 1, "列数要介于"},
        {{"convert", "K49E2E1001", "K-49-1E2", "K-49-144-D-4E0", "K-49-[1E1]", "KX-49"},
         1,
         "图号第 1 位错误"},
    };
    for (const auto &c : cases) {
        Result r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[0] << ": " << r.err;
    }
    // Each number holding an 'E' is refused as a sheet number (-1), never read as a floating-point
    // exponent.
    Result r = cli({"convert", "K49E2E1001", "K-49-1E2", "K-49-144-D-4E0", "K-49-[1E1]"});
    EXPECT_EQ(r.out, "-1\n-1\n-1\n-1\n");
    // 40 nines is no valid angle, so point exits 1.
    r = cli({"point", std::string(40, '9'), "0"});
    EXPECT_EQ(r.code, 1);
}

TEST(CliConvertFile, AnyGb18030FileConvertsAndOverlongLinesAreRefused) {
    TempDir dir;
    // GBK with a four-byte GB18030 character ("ǹ" A8 BF is two-byte; U+1E3F is 81 35 F4 37).
    writeBytes(dir.file("g.txt"), "K49E024024\r\n\x81\x35\xF4\x37 \xCD\xBC\r\nK-49-144-D\r\n");
    Result r = cli({"convert", "--file", dir.file("g.txt"), "--compare"});
    EXPECT_EQ(r.code, 1); // one line is no sheet number; none is a reading fault
    const std::string out = readBytes(dir.file("gNew.txt"));
    // "K49E024024\tK-49-144-D\r\n" is 10 + 1 + 10 + 2 = 23 bytes. Byte 24 must be 0x81, the first
    // byte of the four-byte character, written back unchanged.
    EXPECT_EQ(out.substr(0, 24), "K49E024024\tK-49-144-D\r\n\x81");
    EXPECT_NE(out.find("K-49-144-D\tK49E024024\r\n"), std::string::npos);

    writeBytes(dir.file("long.txt"), "K49\r\n" + std::string(2u << 20, '1') + "\r\n");
    r = cli({"convert", "--file", dir.file("long.txt")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("第2行太长"), std::string::npos) << r.err;
}

TEST(CliLargeScales, TheThreeScalesOfThe2012Standard) {
    // 116.2103475 and 24.9116456 decimal degrees are the worked example's 116 12 37.251 and
    // 24 54 41.924 (to 0.0002"): 7957.251" east of G50's west edge and 3281.924" north of its
    // south edge. 1:2,000: column 7957.251 / 37.5 -> 213, row 576 - 3281.924 / 25 -> 445;
    // 1:1,000: 425 and 1152 - 262 = 890; 1:500: 849 and 2304 - 525 = 1779.
    Result r = cli({"point", "116.2103475", "24.9116456", "--degrees", "--large-scales"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("G50E019009  G-50-113-A\n"), std::string::npos);
    // After the 1:5000 line, the three large scales follow with new numbers only: 1:2000 and
    // 1:1000 in 10 characters, 1:500 in 12.
    EXPECT_NE(r.out.find("G50H149071  G-50-113-(20)-a\nG50I445213\nG50J08900425\nG50K17790849\n"),
              std::string::npos)
        << r.out;
    r = cli(
        {"point", "116.2103475", "24.9116456", "--degrees", "--large-scales", "--format", "json"});
    auto j = nlohmann::json::parse(r.out);
    // 8 standard scales plus 3 large ones make 11 sheets. Index 10 is 1:500, whose old number is
    // null.
    ASSERT_EQ(j["sheets"].size(), 11u);
    EXPECT_EQ(j["sheets"][10]["denominator"], 500);
    EXPECT_EQ(j["sheets"][10]["new"], "G50K17790849");
    EXPECT_TRUE(j["sheets"][10]["old"].is_null());

    r = cli({"locate", "--scale", "1000", "--degrees"}, "116.2103475 24.9116456\n");
    EXPECT_EQ(r.out, "G50J08900425\n");
    // A 1:2,000 sheet holds 4 x 4 sheets of 1:500.
    r = cli({"contained", "J50I001001", "--scale", "500"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("共： 16 幅。"), std::string::npos);
    // At 1:500, rows and columns take 4 digits each. The north-west sheet of J50 has its northern
    // neighbours in row 2304 of K49 and K50, and its western ones in column 2304 of J49.
    r = cli({"neighbours", "J50K00010001"});
    EXPECT_EQ(r.out, "K49K23042304  K50K23040001  K50K23040002\n"
                     "J49K00012304  J50K00010001  J50K00010002\n"
                     "J49K00022304  J50K00020001  J50K00020002\n");
    // A rectangle of 0.001 (DDD.MMSS, 10″) at the corner of J50 has its sheet in row 0576 and
    // column 0769. The CSV old column is empty.
    r = cli({"region", "116", "39", "116.001", "39.001", "--scale", "500", "--format", "csv"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("\nJ50K05760769,,116,39,"), std::string::npos);
    r = cli({"params", "J50K00010001", "--format", "json"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out)["sheet"], "J50K00010001");

    // No old numbers: --old and convert refuse them.
    const std::string none = "1：2000、1：1000 和 1：500 的图幅没有旧图号。";
    // Each way of asking for old numbers at a large scale is a usage error, with the same
    // sentence.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"locate", "--scale", "500", "--old"},
          {"region", "116", "39", "117", "40", "--scale", "2000", "--old"},
          {"params", "J50K00010001", "--old"},
          {"neighbours", "J50I001001", "--old"}}) {
        r = cli(args);
        EXPECT_EQ(r.code, 2) << args[0];
        EXPECT_NE(r.err.find(none), std::string::npos) << args[0] << ": " << r.err;
    }
    // convert refuses a large-scale number, and an 11-character one is refused for its length,
    // each with -1.
    r = cli({"convert", "J50K00010001", "J50K0001001"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "-1\n-1\n");
    EXPECT_NE(r.err.find(none), std::string::npos);
    EXPECT_NE(r.err.find("应为12个字符长"), std::string::npos);
}

TEST(CliGis, AngleFormsAndTheEdgeRule) {
    // 115°29′59.725″ lies 0.275″ west of the 115°30′ edge between H50E...006 and ...007 at
    // 1:50,000 (columns of 15′ from 114°E: 5399.725″ / 900″ = 5.9997, column 6); rounded to whole
    // seconds it is on the edge (5400″, column 7). 28°48′23.978″: 2903.978″ north of 28°N, row
    // 24 - 4 = 20.
    auto sheet50000 = [](const std::vector<std::string> &args) {
        // Builds a point command with JSON output and returns the sheets[4] entry, the fifth
        // scale, 1:50000. If the tool prints no JSON, parse throws and the test fails.
        std::vector<std::string> a = {"point"};
        a.insert(a.end(), args.begin(), args.end());
        a.insert(a.end(), {"--format", "json"});
        Result r = cli(a);
        return nlohmann::json::parse(r.out)["sheets"][4]["new"].get<std::string>();
    };
    EXPECT_EQ(sheet50000({"115 29 59.725", "28 48 23.978"}), "H50E020006");
    EXPECT_EQ(sheet50000({"115 29 59.725", "28 48 23.978", "--window-rule"}), "H50E020007");
    EXPECT_EQ(sheet50000({"115°29′59.725″", "28°48′23.978″"}), "H50E020006");
    EXPECT_EQ(sheet50000({"115d29m59.725s", "28d48m23.978s"}), "H50E020006");
    // Decimal degrees: the worked example's point (116°12′37.251″, 24°54′41.924″).
    EXPECT_EQ(sheet50000({"116.2103475", "24.9116456", "--degrees"}), "G50E019009");
    EXPECT_EQ(sheet50000({"116.2103475d", "24.9116456°"}), "G50E019009");
    // Without --degrees a plain number is the window's DDD.MMSS: 116.5 is 116°50′.
    EXPECT_EQ(sheet50000({"116.5", "24.25"}), sheet50000({"116 50 00", "24 25 00"}));
    EXPECT_EQ(sheet50000({"116.5d", "24.25d"}), sheet50000({"116 30 00", "24 15 00"}));

    // 116.75 as DDD.MMSS has 75 minutes, so it is refused with exit 1 and the value is quoted in
    // the message.
    Result r = cli({"point", "116.75", "24.25"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("角度的分不能大于或等于 60：116.75"), std::string::npos) << r.err;
    r = cli({"locate", "--scale", "50000"}, "116:12:60 24:54:41.924\n116:12:37.251 24:54:41.924\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "-1\nG50E019009\n");
    EXPECT_NE(r.err.find("第 1 行：提示: 角度的秒不能大于或等于 60"), std::string::npos) << r.err;
}

TEST(CliGis, LocateReadsAndWritesCsvAndGeoJson) {
    // Record 3 is the edge point of the test above in decimal degrees: at 1:10,000 (225″ x 150″,
    // 96 a side) 5399.725″ / 225″ = 23.999, column 24; 2903.978″ / 150″ = 19.36, row 96 - 19 = 77.
    TempDir dir;
    // A CSV header with a quoted comma, a row with doubled quotes inside quotes, a row with an
    // unreadable X, and the edge point. X and Y are taken as the coordinate columns.
    writeBytes(dir.file("p.csv"), "id,\"place, name\",X,Y\r\n"
                                  "1,\"Wuyi, \"\"Fujian\"\"\",116.2103475,24.9116456\r\n"
                                  "2,nowhere,abc,24\r\n"
                                  "3,edge,115.499923611,28.806660556\r\n");
    // Two scales as a comma list. Each row is echoed as read, with one sheet column per scale; the
    // refused row gets empty sheet columns.
    Result r = cli({"locate", "--scale", "50000,10000", "--format", "csv", dir.file("p.csv")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "id,\"place, name\",X,Y,sheet_50000,sheet_10000\n"
                     "1,\"Wuyi, \"\"Fujian\"\"\",116.2103475,24.9116456,G50E019009,G50G075036\n"
                     "2,nowhere,abc,24,,\n"
                     "3,edge,115.499923611,28.806660556,H50E020006,H50G077024\n");
    EXPECT_NE(r.err.find("第 3 行："), std::string::npos) << r.err;

    // --crs adds a crs member in URN form. The refused row still becomes a feature, with null
    // geometry and a null sheet property.
    r = cli({"locate", "--scale", "50000", "--format", "geojson", "--crs", "EPSG:4490",
             dir.file("p.csv")});
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["crs"]["properties"]["name"], "urn:ogc:def:crs:EPSG::4490");
    ASSERT_EQ(j["features"].size(), 3u);
    EXPECT_EQ(j["features"][0]["properties"]["place, name"], "Wuyi, \"Fujian\"");
    EXPECT_EQ(j["features"][0]["properties"]["sheet_50000"], "G50E019009");
    EXPECT_TRUE(j["features"][1]["geometry"].is_null());
    EXPECT_TRUE(j["features"][1]["properties"]["sheet_50000"].is_null());

    // A GeoJSON file whose second feature is a LineString, not a Point.
    writeBytes(dir.file("p.geojson"),
               "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
               "\"properties\":{\"n\":1},\"geometry\":{\"type\":\"Point\",\"coordinates\":"
               "[116.2103475,24.9116456]}},{\"type\":\"Feature\",\"properties\":{\"n\":2},"
               "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[1,2],[3,4]]}}]}");
    // Without --crs, no crs member is written. "all" adds one sheet property per scale, and the
    // LineString is refused as feature 2.
    r = cli({"locate", "--scale", "all", "--format", "geojson", dir.file("p.geojson")});
    EXPECT_EQ(r.code, 1);
    j = nlohmann::json::parse(r.out);
    EXPECT_FALSE(j.contains("crs"));
    EXPECT_EQ(j["features"][0]["properties"]["n"], 1);
    EXPECT_EQ(j["features"][0]["properties"]["sheet_5000"], "G50H149071");
    EXPECT_EQ(j["features"][0]["properties"]["sheet_1000000"], "G50A001001");
    EXPECT_TRUE(j["features"][1]["properties"]["sheet_5000"].is_null());
    EXPECT_NE(r.err.find("第 2 个要素"), std::string::npos);

    // Lines with IDs at two scales: one TAB-separated column a scale.
    r = cli({"locate", "--scale", "1000000,5000"}, "A 116:12:37.251 24:54:41.924\n");
    EXPECT_EQ(r.out, "A\tG50A001001\tG50H149071\n");
    // Options that need another format are refused.
    EXPECT_EQ(cli({"locate", "--scale", "50000", "--crs", "EPSG:4490"}).code, 2);
    EXPECT_EQ(cli({"region", "116", "39", "117", "40", "--scale", "100000", "--wkt"}).code, 2);
    EXPECT_EQ(cli({"region", "116", "39", "117", "40", "--scale", "100000", "--format", "geojson",
                   "--crs", "EPSG:3857"})
                  .code,
              2);
}

namespace {
// The Windows build, run by wine: POSIX files (links, FIFOs, devices) are not its business.
bool windowsTool() {
    // Any non-empty GRIDVANE_CLI counts as the other build, the same test cliCommand uses.
    const char *other = std::getenv("GRIDVANE_CLI");
    return other && *other;
}

// What `: > path` does in the shell: whether it may write there.
bool shellMayWrite(const std::string &path) {
    // `: > path` opens the path for writing and truncates it. A zero status means the shell could
    // write there, which is why a separate probe file is tried instead of the file under test.
    return std::system(("sh -c ': > " + quote(path) + "' 2>/dev/null").c_str()) == 0;
}

// Puts each feature on its own line after "[" and joins them with ",\n". For example, {a, b} gives
// {"type":"FeatureCollection","features":[\na,\nb]}\n.
std::string featureCollection(const std::vector<std::string> &features) {
    std::string text = "{\"type\":\"FeatureCollection\",\"features\":[";
    for (size_t i = 0; i < features.size(); ++i)
        text += (i ? ",\n" : "\n") + features[i];
    return text + "]}\n";
}
} // namespace

// -o and convert --file treat what stands at the path as a shell redirection does.
TEST(CliHostile, OutputPathsAsAShellRedirection) {
    if (windowsTool())
        GTEST_SKIP() << "links, FIFOs and POSIX permissions are tried on the Linux build";
    TempDir dir;
    const std::vector<std::string> region = {"region", "116", "39", "117", "40", "--scale",
                                             "100000", "-o"};
    auto regionTo = [&](const std::string &path) {
        std::vector<std::string> args = region;
        args.push_back(path);
        return cli(args);
    };
    // A temporary left by a writer that no longer runs (a kill where the file system has no
    // unnamed files) goes with the next write of the same target.
    writeBytes(dir.file("plain.txt.tmp999999"), "left by a kill");
    ASSERT_EQ(regionTo(dir.file("plain.txt")).code, 0);
    const std::string list = readBytes(dir.file("plain.txt"));
    // More than 100 bytes shows that a real list was written, so the later comparisons against it
    // mean something.
    ASSERT_GT(list.size(), 100u);
    EXPECT_FALSE(gridvane::testing::fileExists(dir.file("plain.txt.tmp999999")));

    // A link: followed, its target replaced, the link kept.
    writeBytes(dir.file("real.txt"), "old");
    // A relative link, link.txt pointing to real.txt, in the same directory.
    ASSERT_EQ(::symlink("real.txt", dir.file("link.txt").c_str()), 0);
    EXPECT_EQ(regionTo(dir.file("link.txt")).code, 0);
    EXPECT_EQ(readBytes(dir.file("real.txt")), list);
    // test -L exits 0 only if link.txt is still a symbolic link after the write.
    EXPECT_EQ(std::system(("test -L " + quote(dir.file("link.txt"))).c_str()), 0);

    // A FIFO: written in place.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::string received;
    // The reader is started before the tool runs. Opening a FIFO for writing blocks until a reader
    // opens it, so the two meet. The join comes after cli returns, once the writer has closed the
    // FIFO and the reader has seen its end.
    std::thread reader([&] { received = readBytes(dir.file("fifo")); });
    EXPECT_EQ(regionTo(dir.file("fifo")).code, 0);
    reader.join();
    EXPECT_EQ(received, list);
    // test -p exits 0 only if the path is still a FIFO, not a regular file put in its place.
    EXPECT_EQ(std::system(("test -p " + quote(dir.file("fifo"))).c_str()), 0);

    // A read-only file: refused where the shell refuses it (not as root), replaced with its
    // mode kept where the shell writes it.
    writeBytes(dir.file("ro.txt"), "old");
    ::chmod(dir.file("ro.txt").c_str(), 0444);
    writeBytes(dir.file("probe.txt"), "old");
    ::chmod(dir.file("probe.txt").c_str(), 0444);
    // The probe shows whether the shell may write a 0444 file, which depends on whether the test
    // runs as root. The expected outcome for ro.txt follows from that.
    const bool shellWrites = shellMayWrite(dir.file("probe.txt"));
    Result r = regionTo(dir.file("ro.txt"));
    EXPECT_EQ(r.code, shellWrites ? 0 : 2) << r.err;
    EXPECT_EQ(readBytes(dir.file("ro.txt")), shellWrites ? list : "old");
    struct stat st;
    ASSERT_EQ(::stat(dir.file("ro.txt").c_str(), &st), 0);
    // Whether the file was replaced or refused, its permission bits must stay 0444.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    if (!shellWrites) {
        EXPECT_NE(r.err.find("ro.txt"), std::string::npos) << r.err;
    }

    // convert --file's output through a link.
    writeBytes(dir.file("sheets.txt"), "K49E024024\r\n");
    // sheetsNew.txt is a dangling link to kept.txt, so writing convert's output through it must
    // create kept.txt and leave the link in place.
    ASSERT_EQ(::symlink("kept.txt", dir.file("sheetsNew.txt").c_str()), 0);
    r = cli({"convert", "--file", dir.file("sheets.txt")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readBytes(dir.file("kept.txt")), "K-49-144-D\r\n");
    EXPECT_EQ(std::system(("test -L " + quote(dir.file("sheetsNew.txt"))).c_str()), 0);
}

TEST(CliHostile, ADeviceNodeStaysADevice) {
    if (windowsTool())
        GTEST_SKIP() << "device nodes are tried on the Linux build";
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    TempDir dir;
    // Creates a character device node under the test directory; only root may do this, hence the
    // skip above.
    ASSERT_EQ(std::system(("mknod " + quote(dir.file("mynull")) + " c 1 3").c_str()), 0);
    Result r = cli({"region", "116", "39", "117", "40", "--scale", "100000", "-o",
                    dir.file("mynull")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::system(("test -c " + quote(dir.file("mynull"))).c_str()), 0);
    // After the write, the path must still be a character device and read back empty.
    EXPECT_EQ(readBytes(dir.file("mynull")), "");
}

// Every feature that cannot be read is one rejected record, and the rest goes on.
TEST(CliHostile, GeoJsonFeaturesThatCannotBeRead) {
    // 75000 opening brackets and as many closing ones, far deeper than the 512 levels the message
    // names.
    const std::string deep = std::string(75000, '[') + std::string(75000, ']');
    const struct {
        std::string feature;
        const char *message;
    } cases[] = {
        {R"({"geometry":{"type":0}})", "第 2 个要素：几何不是点"},
        {R"({"geometry":{"type":"Point","coordinates":"116 39"}})", "第 2 个要素：几何不是点"},
        {R"({"geometry":{"type":"Point","coordinates":[116]}})", "第 2 个要素：几何不是点"},
        {R"({"geometry":[1,2]})", "第 2 个要素：几何不是点"},
        {R"({"geometry":{"type":"Point","coordinates":[116,39]},"properties":{"a":)" + deep + "}}",
         "第 2 个要素：嵌套超过 512 层"},
        {R"({"properties":{"a":")" + std::string(1100000, 'x') + R"("}})",
         "第 2 个要素：要素太长（超过 1048576 字节）"},
    };
    const std::string good = R"({"type":"Feature","geometry":{"type":"Point","coordinates":)"
                             R"([116.2103475,24.9116456]},"properties":{}})";
    for (const auto &c : cases) {
        // The bad feature sits between two good ones on standard input. Only the middle result may
        // be -1, and the exit code is 1.
        Result r = cli({"locate", "--scale", "50000", "--input-format", "geojson"},
                       featureCollection({good, c.feature, good}));
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.out, "G50E019009\n-1\nG50E019009\n") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 200);
    }
    // Nothing formed before a bad feature is lost.
    std::vector<std::string> many(30000, good);
    many.push_back(cases[0].feature);
    Result r = cli({"locate", "--scale", "50000", "--input-format", "geojson", "--format", "csv"},
                   featureCollection(many));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 30002); // header and every feature
}

// A number beyond the range of a double is refused like any unreadable angle, in every input.
TEST(CliHostile, NumbersBeyondTheDoublesAreRefused) {
    // 400 digits is about 1e399, beyond the largest double (about 1.8e308).
    const std::string ones(400, '1');
    TempDir dir;
    writeBytes(dir.file("p.csv"), "lon,lat\n" + ones + ",39\n");
    // The same number inside a WKT POINT, as a quoted CSV field.
    writeBytes(dir.file("w.csv"), "wkt\n\"POINT (" + ones + " 39)\"\n");
    const struct {
        std::vector<std::string> args;
        std::string input;
        const char *out;
        int code;
    } cases[] = {
        {{"point", ones, "39"}, "", "", 1},
        {{"point", ones + "d", "39d"}, "", "", 1},
        {{"point", ones, "39", "--degrees"}, "", "", 1},
        {{"locate", "--scale", "50000"}, ones + " 39\n", "-1\n", 1},
        {{"locate", "--scale", "50000", dir.file("p.csv")}, "", "-1\n", 1},
        {{"locate", "--scale", "50000", dir.file("w.csv")}, "", "-1\n", 1},
        {{"region", ones, "39", "117", "40", "--scale", "100000"}, "", "", 1},
        // project's own coordinates are numbers, not angles: a usage error, as for any text.
        {{"project", "--inverse", ones, "500000", "--zone", "20"}, "", "", 2},
    };
    // Every case must refuse the number with the given code, print the expected standard output,
    // and say something on standard error.
    for (const auto &c : cases) {
        Result r = cli(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << c.args[1] << ": " << r.out << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
        EXPECT_NE(r.err, "") << c.args[0];
    }
}

// Output file names keep the input name's own bytes, in GBK as in UTF-8.
TEST(CliHostile, ConvertFileNamesInGbkStayApart) {
    if (windowsTool())
        GTEST_SKIP() << "Windows names files in UTF-16; GBK bytes in names are a Linux matter";
    TempDir dir;
    const char *names[] = {"\xB1\xB1\xBE\xA9", "\xB9\xE3\xD6\xDD", "\xCC\xEC\xBD\xF2",
                           "\xCE\xF7\xB0\xB2"}; // 北京 广州 天津 西安 in GBK
    const char *numbers[] = {"K49E024024", "K-49-144-D", "J50", "I-50"};
    const char *converted[] = {"K-49-144-D", "K49E024024", "J-50", "I50A001001"};
    // Each input holds one number with CR LF, under a name made of GBK bytes.
    for (int i = 0; i < 4; ++i)
        writeBytes(dir.file(std::string(names[i]) + ".txt"), std::string(numbers[i]) + "\r\n");
    for (int i = 0; i < 4; ++i) {
        Result r = cli({"convert", "--file", dir.file(std::string(names[i]) + ".txt")});
        EXPECT_EQ(r.code, 0) << r.err;
    }
    // Each output name is the input's bytes followed by "New.txt", so the four results land in
    // four separate files.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readBytes(dir.file(std::string(names[i]) + "New.txt")),
                  std::string(converted[i]) + "\r\n")
            << i;
}

// The first failed write ends the work, in every format: the 1:500 sheets of all China would
// take hours to walk.
TEST(CliHostile, AFailedWriteStopsTheWork) {
    // A region over all China at 1:500 written to /dev/full must stop at the first failed write,
    // with exit 2, in each format.
    for (const char *format : {"text", "csv", "geojson"}) {
        Result r = cli({"region", "73", "3", "136", "54", "--scale", "500", "--format", format},
                       "", "/dev/full");
        EXPECT_EQ(r.code, 2) << format;
        EXPECT_NE(r.err.find("61号错误"), std::string::npos) << format << ": " << r.err;
    }
    Result r = cli({"region", "73", "3", "136", "54", "--scale", "500", "--old"}, "", "/dev/full");
    EXPECT_EQ(r.code, 2);
    if (!windowsTool()) {
        // A device named by -o is written in place, and its failure ends the run as well.
        std::string points;
        // 200000 point lines, enough output that writes to the device fail repeatedly unless the
        // run stops at the first.
        for (int i = 0; i < 200000; ++i)
            points += "116.2103475 24.9116456\n";
        r = cli({"locate", "--scale", "50000", "--degrees", "-o", "/dev/full"}, points);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("61号错误"), std::string::npos) << r.err;
        // Exactly one newline on standard error: one message, not one per failed write.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message";
    }
}

TEST(CliHostile, AnEllipsoidMustHaveAShape) {
    // A zero or negative axis, and a flattening of 1 or below zero, each must be refused.
    const std::vector<std::vector<std::string>> cases = {
        {"--axis", "0", "--flattening", "0.003"},
        {"--axis", "-1", "--flattening", "0.003"},
        {"--axis", "6378137", "--flattening", "1"},
        {"--axis", "6378137", "--flattening", "-0.1"},
    };
    for (const auto &shape : cases) {
        std::vector<std::string> args = {"params", "K49E024024"};
        args.insert(args.end(), shape.begin(), shape.end());
        Result r = cli(args);
        EXPECT_EQ(r.code, 2) << shape[1] << " " << shape[3];
        EXPECT_EQ(r.out, "");
        // Reuses the argument list for project: the sheet number is replaced by 116, and 39 is
        // inserted after it, giving project 116 39 with the same shape options.
        args[0] = "project";
        args[1] = "116";
        args.insert(args.begin() + 2, "39");
        EXPECT_EQ(cli(args).code, 2) << shape[1] << " " << shape[3];
    }
}

// The files of a GIS technician's ordinary work.
TEST(CliGisFiles, BlankCoordinatesAreNeverAPoint) {
    TempDir dir;
    // Row a has both coordinates empty; row c has a longitude of one blank. Lines end in CR LF.
    writeBytes(dir.file("b.csv"), "id,lon,lat\r\na,,\r\nc, ,39.5\r\nd,116.2103475,24.9116456\r\n");
    Result r = cli({"locate", "--scale", "50000", "--format", "csv", dir.file("b.csv")});
    EXPECT_EQ(r.code, 1);
    // Each row is echoed as read, with an empty sheet column for the blank coordinates, and rows 2
    // and 3 are named as empty angles.
    EXPECT_EQ(r.out, "id,lon,lat,sheet_50000\na,,,\nc, ,39.5,\nd,116.2103475,24.9116456,G50E019009\n");
    EXPECT_NE(r.err.find("第 2 行：提示: 角度为空"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("第 3 行：提示: 角度为空"), std::string::npos) << r.err;
    r = cli({"locate", "--scale", "50000", "--format", "geojson", dir.file("b.csv")});
    auto features = nlohmann::json::parse(r.out)["features"];
    EXPECT_TRUE(features[0]["geometry"].is_null());
    EXPECT_TRUE(features[0]["properties"]["sheet_50000"].is_null());
    // An empty or white-space angle on the command line is exit 1 with nothing on standard output,
    // for point and project alike.
    for (const auto &args : std::vector<std::vector<std::string>>{
             {"point", "", ""}, {"point", " ", "39"}, {"project", "116", "\t"}}) {
        Result p = cli(args);
        EXPECT_EQ(p.code, 1) << args[0];
        EXPECT_EQ(p.out, "") << args[0];
    }
}

// One rule decides the encoding of every text read, file or standard input alike.
TEST(CliGisFiles, GbkInputIsDecodedByOneRule) {
    TempDir dir;
    // 点号,经度,纬度,高程 in GBK, as Excel saves it on Chinese Windows.
    const std::string header = "\xB5\xE3\xBA\xC5,\xBE\xAD\xB6\xC8,\xCE\xB3\xB6\xC8,\xB8\xDF\xB3\xCC";
    writeBytes(dir.file("gbk.csv"), header + "\r\nP1,116.2103475,24.9116456,12\r\n");
    // The output is in UTF-8 whatever the input's encoding, with the sheet column appended.
    const std::string expected = "点号,经度,纬度,高程,sheet_50000\nP1,116.2103475,24.9116456,12,"
                                 "G50E019009\n";
    // The same GBK file read four ways: by path, from standard input as CSV, with the coordinate
    // columns named in UTF-8, and with --encoding GBK. Each must give the same output.
    const struct {
        std::vector<std::string> args;
        bool fromStandardInput;
    } cases[] = {
        {{"locate", "--scale", "50000", "--format", "csv", dir.file("gbk.csv")}, false},
        {{"locate", "--scale", "50000", "--format", "csv", "--input-format", "csv", "-"}, true},
        {{"locate", "--scale", "50000", "--format", "csv", "--lon", "经度", "--lat", "纬度",
          dir.file("gbk.csv")},
         false},
        {{"locate", "--scale", "50000", "--format", "csv", "--encoding", "GBK",
          dir.file("gbk.csv")},
         false},
    };
    for (const auto &c : cases) {
        // The standard-input case gets the file's exact bytes.
        Result r = cli(c.args, c.fromStandardInput ? readBytes(dir.file("gbk.csv")) : "");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
    // E7 B3 8E 64 is valid UTF-8 ("糎d"), but reads better as GB18030 ("绯巇"): convert - and
    // convert --file read it alike; --encoding utf-8 says otherwise.
    writeBytes(dir.file("odd.txt"), "\xE7\xB3\x8E\x64\r\n");
    Result file = cli({"convert", "--file", dir.file("odd.txt"), "--compare"});
    Result input = cli({"convert", "-", "--compare"}, "\xE7\xB3\x8E\x64\n");
    EXPECT_EQ(input.out, "绯巇\t-1\n");
    EXPECT_EQ(readBytes(dir.file("oddNew.txt")), "\xE7\xB3\x8E\x64\t-1\r\n"); // 绯巇 in GBK
    Result utf8 = cli({"convert", "-", "--compare", "--encoding", "utf-8"}, "\xE7\xB3\x8E\x64\n");
    EXPECT_EQ(utf8.out, "糎D\t-1\n"); // cleaned as a typed number is: upper case
    // An encoding name the tool does not take is a usage error.
    EXPECT_EQ(cli({"convert", "-", "--encoding", "latin1"}, "x\n").code, 2);
}

TEST(CliGisFiles, GeoJsonIntoCsvKeepsEveryProperty) {
    TempDir dir;
    // The second feature has null geometry and a property set that overlaps the first's.
    writeBytes(dir.file("p.geojson"),
               "{\"type\":\"FeatureCollection\",\"features\":[\n"
               "{\"type\":\"Feature\",\"properties\":{\"name\":\"Wuyi\",\"h\":12.5},"
               "\"geometry\":{\"type\":\"Point\",\"coordinates\":[116.2103475,24.9116456]}},\n"
               "{\"type\":\"Feature\",\"properties\":{\"code\":\"A,1\",\"name\":null},"
               "\"geometry\":null}\n]}\n");
    Result r = cli({"locate", "--scale", "50000", "--format", "csv", dir.file("p.geojson")});
    EXPECT_EQ(r.code, 1);
    // CSV columns are the union of the properties in first-seen order, then lon and lat. A null or
    // missing property is an empty field, and "A,1" is quoted because of its comma.
    EXPECT_EQ(r.out, "name,h,code,lon,lat,sheet_50000\n"
                     "Wuyi,12.5,,116.2103475,24.9116456,G50E019009\n"
                     ",,\"A,1\",,,\n");
    // The same from standard input, found to be GeoJSON by its first byte.
    Result s = cli({"locate", "--scale", "50000", "--format", "csv"}, readBytes(dir.file("p.geojson")));
    EXPECT_EQ(s.out, r.out);
}

TEST(CliGisFiles, PositionsBeyondTheGlobeAreRefused) {
    // Latitudes of 95 and −91, a longitude of 181, and decimal-degree values just beyond ±180° and
    // 90°.
    const std::vector<std::vector<std::string>> points = {
        {"116", "95"}, {"116", "-91"}, {"181", "39"}, {"-180.5d", "39"}, {"116", "90.0001d"}};
    for (const auto &p : points) {
        Result r = cli({"point", p[0], p[1]});
        EXPECT_EQ(r.code, 1) << p[0] << " " << p[1];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("超出"), std::string::npos) << r.err;
        // locate must refuse the same positions as -1.
        r = cli({"locate", "--scale", "50000"}, p[0] + " " + p[1] + "\n");
        EXPECT_EQ(r.out, "-1\n") << p[0] << " " << p[1];
    }
    // The poles and the antimeridian themselves are on the globe (if not in the sheets' grid).
    for (const auto &p : std::vector<std::vector<std::string>>{{"180", "0"}, {"-180", "-90"}})
        EXPECT_EQ(cli({"point", p[0], p[1]}).err.find("超出"), std::string::npos) << p[0];
}

// A plain number is read the window's way, and said so once when degrees would differ.
TEST(CliGisFiles, TheTwoReadingsOfAPlainNumber) {
    // 116.2 reads differently as DDD.MMSS and as decimal degrees, so one notice names the first
    // such value, and the output is the DDD.MMSS reading, the same as with --dms.
    Result r = cli({"point", "116.2", "39.3", "--style", "new"});
    EXPECT_EQ(r.code, 0);
    const std::string notice = "注意：116.2 按 DDD.MMSS 读作 116 20 00.0000；若是十进制度，则为 "
                               "116 12 00.0000。用 --dms 或 --degrees 指明读法。\n";
    EXPECT_EQ(r.err, notice);
    EXPECT_EQ(r.out, cli({"point", "116.2", "39.3", "--style", "new", "--dms"}).out);
    // No notice when the reading is stated, when the values are whole degrees (the same either
    // way), or in the compact form.
    for (const auto &quiet : std::vector<std::vector<std::string>>{
             {"point", "116.2", "39.3", "--dms"},
             {"point", "116.2", "39.3", "--degrees"},
             {"point", "116", "39"},
             {"point", "1161237.251", "245441.924"}}) {
        EXPECT_EQ(cli(quiet).err, "") << quiet[1];
    }
    // Four plain decimals in region still give a single notice line.
    r = cli({"region", "116.2", "39.4", "116.5", "39.5", "--scale", "10000"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(CliGisFiles, AnglesAsPeopleWriteThem) {
    // The reference point: ASCII minute and second marks, and a latitude with no seconds.
    const std::string sheet = cli({"point", "116°12'37.25\"", "39°30'", "--style", "new"}).out;
    ASSERT_NE(sheet, "");
    // The same point in Chinese unit words, with a hemisphere letter after or before, and as
    // decimal degrees: 116 + 12/60 + 37.25/3600 = 116.2103472…, and 39°30′ = 39.5°.
    const std::vector<std::pair<std::string, std::string>> same = {
        {"116度12分37.25秒", "39度30分"},
        {"116°12'37.25\"E", "39°30′N"},
        {"E116°12'37.25\"", "N39.5°"},
        {"116.21034722222222°E", "39.5°N"},
    };
    for (const auto &[lon, lat] : same) {
        Result r = cli({"point", lon, lat, "--style", "new"});
        EXPECT_EQ(r.code, 0) << lon << " " << lat << ": " << r.err;
        EXPECT_EQ(r.out, sheet) << lon << " " << lat;
    }
    // South and west are negative.
    EXPECT_EQ(cli({"project", "W116.5°", "S39.5°", "--zone", "20"}).out,
              cli({"project", "-116.5d", "-39.5d", "--zone", "20"}).out);
    TempDir dir;
    // WKT POINT Z, M and ZM take their first two values as the position. A POINT Z with only two
    // values is refused as -1.
    writeBytes(dir.file("z.csv"), "wkt\n\"POINT Z (116.2103475 24.9116456 30)\"\n"
                                  "\"POINT M (116.2103475 24.9116456 7)\"\n"
                                  "\"POINT ZM (116.2103475 24.9116456 30 7)\"\n"
                                  "\"POINT Z (116.2103475 24.9116456)\"\n");
    Result r = cli({"locate", "--scale", "50000", dir.file("z.csv")});
    EXPECT_EQ(r.out, "G50E019009\nG50E019009\nG50E019009\n-1\n");
    // The format name and the crs prefix are matched regardless of case.
    r = cli({"locate", "--scale", "50000", "--format", "GeoJSON", "--crs", "epsg:4490",
             "--degrees"},
            "116.2103475 24.9116456\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("urn:ogc:def:crs:EPSG::4490"), std::string::npos);
}

TEST(CliGisFiles, GaussKruegerProjectOptions) {
    // The zone in front of the easting stands for --zone (3° zone 39 by its number).
    Result zoned = cli({"project", "--inverse", "4379305.608", "39432122.650", "--ellipsoid",
                        "CGCS2000"});
    Result explicitZone = cli({"project", "--inverse", "4379305.608", "432122.650", "--zone",
                               "39", "--zone-width", "3", "--ellipsoid", "2000年北京坐标系"});
    EXPECT_EQ(zoned.code, 0) << zoned.err;
    EXPECT_EQ(zoned.out, explicitZone.out);
    const struct {
        std::vector<std::string> args;
        const char *err;
    } refused[] = {
        {{"project", "--inverse", "4379305.608", "39432122.650", "--zone", "20"}, "不符"},
        {{"project", "--inverse", "4379305.608", "60432122.650"}, "不是中国的"},
        {{"project", "--inverse", "4379305.608", "432122.650"}, "反算需要"},
        // An easting with an exponent is split as the number it is (found by fuzzing).
        {{"project", "--inverse", "1", "1e000008"}, "不是中国的"},
    };
    for (const auto &c : refused) {
        Result r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args[3];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // These three names must select the same ellipsoid as list entry 3.
    for (const char *name : {"CGCS2000", "grs80", "EPSG:4490"})
        EXPECT_EQ(cli({"params", "K49E024024", "--ellipsoid", name}).out,
                  cli({"params", "K49E024024", "--ellipsoid", "3"}).out)
            << name;
    for (const auto &[name, position] : std::vector<std::pair<std::string, std::string>>{
             {"WGS84", "0"}, {"epsg:4326", "0"}, {"Beijing1954", "1"}, {"EPSG:4214", "1"},
             {"Xian1980", "2"}, {"EPSG:4610", "2"}})
        EXPECT_EQ(cli({"params", "K49E024024", "--ellipsoid", name}).out,
                  cli({"params", "K49E024024", "--ellipsoid", position}).out)
            << name;
}

TEST(CliGisFiles, SheetColumnsNumberingsAndOutputs) {
    TempDir dir;
    // With --columns short, each scale gets an S column (new) and an O column (old), in scale
    // order.
    Result shortNames =
        cli({"locate", "--scale", "all", "--numbers", "new,old", "--columns", "short", "--format",
             "csv", "--degrees"},
            "P 116.2103475 24.9116456\n");
    EXPECT_EQ(shortNames.out.substr(0, shortNames.out.find('\n')),
              "id,lon,lat,S1000000,O1000000,S500000,O500000,S250000,O250000,S100000,O100000,"
              "S50000,O50000,S25000,O25000,S10000,O10000,S5000,O5000");
    // With --numbers new,old, a plain line gives both numbers, separated by a TAB.
    Result both = cli({"locate", "--scale", "50000", "--numbers", "new,old", "--degrees"},
                      "116.2103475 24.9116456\n");
    EXPECT_EQ(both.out, "G50E019009\tG-50-113-A\n");
    // --old must be the same as --numbers old.
    EXPECT_EQ(cli({"locate", "--scale", "50000", "--old", "--degrees"}, "116.2 24.9\n").out,
              cli({"locate", "--scale", "50000", "--numbers", "old", "--degrees"}, "116.2 24.9\n")
                  .out);
    // -o, in the forms region writes: text in GBK with CR LF, csv in UTF-8 (with --bom a mark).
    Result o = cli({"locate", "--scale", "50000", "--degrees", "-o", dir.file("s.txt")},
                   "点1 116.2103475 24.9116456\n");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    // The ID's two GBK bytes, then "1", a TAB, the sheet number and CR LF.
    EXPECT_EQ(readBytes(dir.file("s.txt")), "\xB5\xE3" "1\tG50E019009\r\n");
    cli({"locate", "--scale", "50000", "--degrees", "--format", "csv", "--bom", "-o",
         dir.file("s.csv")},
        "116.2103475 24.9116456\n");
    // The CSV starts with the UTF-8 byte-order mark from --bom and ends lines with LF. The id
    // column is empty because the input line had no ID.
    EXPECT_EQ(readBytes(dir.file("s.csv")),
              "\xEF\xBB\xBFid,lon,lat,sheet_50000\n,116.2103475,24.9116456,G50E019009\n");
    // Standard input that starts with a known column is CSV.
    Result sniffed = cli({"locate", "--scale", "50000"}, "lat,lon\n24.9116456,116.2103475\n");
    EXPECT_EQ(sniffed.out, "G50E019009\n");
}

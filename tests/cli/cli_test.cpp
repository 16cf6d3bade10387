// gridvane-cli run as a user runs it: arguments, standard input, files, exit codes.
#include "test_util.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using gridvane::testing::readBytes;
using gridvane::testing::TempDir;
using gridvane::testing::writeBytes;

namespace {

struct Result {
    std::string out, err;
    int code = -1;
};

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

Result cli(const std::vector<std::string> &args, const std::string &input = "") {
    TempDir dir;
    writeBytes(dir.file("in"), input);
    std::string cmd = GRIDVANE_CLI;
    for (const auto &a : args)
        cmd += " " + quote(a);
    cmd += " <" + dir.file("in") + " >" + dir.file("out") + " 2>" + dir.file("err");
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readBytes(dir.file("out"));
    r.err = readBytes(dir.file("err"));
    return r;
}

} // namespace

TEST(CliPoint, WorkedExampleAsThePageShowsIt) {
    Result r = cli({"point", "116 12 37.251", "24 54 41.924", "--scale-lines", "--blank-lines"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "经度：116 12 37.2510\n纬度： 24 54 41.9240\n包含在以下图号内：\n\n"
                     "1：1000000\nG50A001001  G-50\n\n1：500000\nG50B002001  G-50-C\n\n"
                     "1：250000\nG50C004002  G-50-[14]\n\n1：100000\nG50D010005  G-50-113\n\n"
                     "1：50000\nG50E019009  G-50-113-A\n\n1：25000\nG50F038018  G-50-113-A-4\n\n"
                     "1：10000\nG50G075036  G-50-113-(20)\n\n1：5000\nG50H149071  G-50-113-(20)-a\n\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliPoint, FormsStylesAndJson) {
    Result compact = cli({"point", "1161237.251", "245441.924", "--style", "new"});
    Result colons = cli({"point", "116:12:37.251", "24:54:41.924", "--style=new"});
    Result dotted = cli({"point", "116.1237251", "24.5441924", "--style", "new"});
    EXPECT_EQ(compact.out, colons.out);
    EXPECT_EQ(compact.out, dotted.out);
    EXPECT_NE(compact.out.find("\nG50H149071\n"), std::string::npos);

    Result old = cli({"point", "116.1237251", "24.5441924", "--style", "old"});
    EXPECT_NE(old.out.find("\nG-50-113-(20)-a\n"), std::string::npos);

    Result json = cli({"point", "116 12 37.251", "24 54 41.924", "--format", "json"});
    EXPECT_EQ(json.code, 0);
    EXPECT_EQ(json.out.rfind("{\"lon_seconds\":418357.251,\"lat_seconds\":89681.924,\"sheets\":["
                             "{\"denominator\":1000000,\"new\":\"G50A001001\",\"old\":\"G-50\"},",
                             0),
              0u)
        << json.out;
    EXPECT_NE(json.out.find("{\"denominator\":5000,\"new\":\"G50H149071\","
                            "\"old\":\"G-50-113-(20)-a\"}]}\n"),
              std::string::npos);
}

TEST(CliPoint, RejectedAnglesPrintTheMessageAndExit1) {
    Result r = cli({"point", "116 12", "abc"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("角度格式不正确！应当是：（DDDMMSS.* 或 DDD MM SS.* 或 DDD.MMSS）。\n\n", 0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("提示: 发生"), std::string::npos) << r.err;
}

TEST(CliConvert, ArgumentsCompareAndMessages) {
    Result r = cli({"convert", "K49E024024", "k-49-144-d", "K 49", "K49B003001", "--compare"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "K49E024024\tK-49-144-D\nk-49-144-d\tK49E024024\nK49A001001\tK-49\n"
                     "K49B003001\t-1\n");
    EXPECT_EQ(r.err, "行列号错误: 比例尺为 1: 500000 的图号后6位行列数最大不超过 2 ！\n");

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

TEST(CliConvert, FileLikeTheWindow) {
    TempDir dir;
    writeBytes(dir.file("list.txt"), "K49\r\nK-49-144-D\r\n");
    Result r = cli({"convert", "--file", dir.file("list.txt")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "新旧图号换算结束，共转换： 2 个图号！\n在“" + dir.file("listNew.txt") +
                         "”文件内。\n");
    EXPECT_EQ(readBytes(dir.file("listNew.txt")), "K-49\r\nK49E024024\r\n");

    Result missing = cli({"convert", "--file", dir.file("nope.txt")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err, "错误: 文件：" + dir.file("nope.txt") + " 不存在，请重新选择图号文件！\n");

    writeBytes(dir.file("empty.txt"), "");
    Result empty = cli({"convert", "--file", dir.file("empty.txt")});
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find("没有发现文件"), std::string::npos);
}

TEST(CliLocate, LinesWithAndWithoutIdsAndBadLines) {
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

    Result old = cli({"locate", "--scale", "50000", "--old", "-"}, "116.1237251 24.5441924\n");
    EXPECT_EQ(old.code, 0);
    EXPECT_EQ(old.out, "G-50-113-A\n");
}

TEST(CliLocate, FileArgument) {
    TempDir dir;
    writeBytes(dir.file("pts.txt"), "a 116.1237251 24.5441924\r\nb 117 40\r\n");
    Result r = cli({"locate", "--scale", "1000000", dir.file("pts.txt")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "a\tG50A001001\nb\tK50A001001\n");
    Result missing = cli({"locate", "--scale", "1000000", dir.file("none.txt")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos);
}

TEST(Cli, UsageErrorsVersionAndHelp) {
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
    for (const auto &args : usage)
        EXPECT_EQ(cli(args).code, 2) << (args.empty() ? "" : args[0]);
    Result v = cli({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out.rfind("gridvane-cli ", 0), 0u);
    for (const char *cmd : {"point", "locate", "convert"}) {
        Result h = cli({cmd, "--help"});
        EXPECT_EQ(h.code, 0);
        EXPECT_EQ(h.out.rfind("用法：gridvane-cli ", 0), 0u) << cmd;
    }
}

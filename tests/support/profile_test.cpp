#include "support/profile.h"
#include "support/text_file.h"
#include "test_util.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace gridvane;
using gridvane::testing::readBytes;
using gridvane::testing::TempDir;
using gridvane::testing::writeBytes;

TEST(Profile, ReadsMatchSectionsAndKeysWithoutCaseAndTrimValues) {
    TempDir dir;
    const std::string f = dir.file("a.ini");
    writeBytes(f, "[PointMap]\r\n  Key1 =  value one  \r\n[pointmap]\r\nkey1=second\r\n"
                  "[Other]\r\nkey1=other\r\n");
    EXPECT_EQ(profile::readString(f, "POINTMAP", "KEY1"), "value one");
    EXPECT_EQ(profile::readString(f, "Other", "key1"), "other");
    EXPECT_EQ(profile::readString(f, "Other", "missing"), "");
    EXPECT_EQ(profile::readString(f, "Missing", "key1"), "");
    EXPECT_EQ(profile::readString(dir.file("none.ini"), "Other", "key1"), "");
}

TEST(Profile, ValuesAreCutTo143BytesOfGbk) {
    TempDir dir;
    const std::string f = dir.file("a.ini");
    std::string longAscii(10000, 'x');
    std::string chinese;
    for (int i = 0; i < 80; ++i)
        chinese += "图"; // two bytes each in GBK
    ASSERT_TRUE(profile::writeString(f, "S", "ascii", longAscii));
    ASSERT_TRUE(profile::writeString(f, "S", "cjk", chinese));
    EXPECT_EQ(profile::readString(f, "S", "ascii"), std::string(143, 'x'));
    std::string cut = profile::readString(f, "S", "cjk");
    EXPECT_EQ(cut.size(), 71u * 3); // 71 characters = 142 bytes; the 72nd would pass 143
    // The long value stays whole in the file.
    EXPECT_NE(readBytes(f).find(longAscii), std::string::npos);
}

TEST(Profile, WritesReplaceInPlaceAddAtSectionEndAndKeepOtherLines) {
    TempDir dir;
    const std::string f = dir.file("a.ini");
    writeBytes(f, "----comment----\r\n[A]\r\nx=1\r\ny=2\r\n\r\n----next----\r\n[B]\r\nz=3\r\n"
                  "garbage line\r\n");
    ASSERT_TRUE(profile::writeString(f, "a", "X", "9"));
    ASSERT_TRUE(profile::writeString(f, "A", "new", "n"));
    ASSERT_TRUE(profile::writeString(f, "C", "k", "v"));
    EXPECT_EQ(readBytes(f), "----comment----\r\n[A]\r\nX=9\r\ny=2\r\nnew=n\r\n\r\n----next----\r\n"
                            "[B]\r\nz=3\r\ngarbage line\r\n[C]\r\nk=v\r\n");
}

// A key that already holds the value is no change: the file is not replaced (a file of foreign
// line ends keeps them), and `written` says so.
TEST(Profile, AnUnchangedValueLeavesTheFileUntouched) {
    TempDir dir;
    const std::string f = dir.file("lf.ini");
    writeBytes(f, "[S]\nk=1\n");
    bool written = true;
    ASSERT_TRUE(profile::writeString(f, "S", "k", "1", &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(f), "[S]\nk=1\n");
    ASSERT_TRUE(profile::writeString(f, "S", "k", "2", &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(readBytes(f), "[S]\r\nk=2\r\n");
}

TEST(Profile, CreatesTheFileAndReadsForeignLineEnds) {
    TempDir dir;
    const std::string f = dir.file("new.ini");
    ASSERT_TRUE(profile::writeString(f, "S", "k", "图号"));
    EXPECT_EQ(readBytes(f), "[S]\r\nk=\xCD\xBC\xBA\xC5\r\n");
    writeBytes(dir.file("cr.ini"), "[S]\rk=cr\r");
    writeBytes(dir.file("lf.ini"), "[S]\nk=lf\n");
    writeBytes(dir.file("u8.ini"), "\xEF\xBB\xBF[S]\nk=图号\n");
    EXPECT_EQ(profile::readString(dir.file("cr.ini"), "S", "k"), "cr");
    EXPECT_EQ(profile::readString(dir.file("lf.ini"), "S", "k"), "lf");
    EXPECT_EQ(profile::readString(dir.file("u8.ini"), "S", "k"), "图号");
}

TEST(Profile, ReadOnlyAndUnreadableFilesAreNeverReplaced) {
    TempDir dir;
    const std::string f = dir.file("ro.ini");
    writeBytes(f, "[S]\r\nk=1\r\n");
#ifdef _WIN32
    std::filesystem::permissions(f, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const bool mayWriteAnything = false;
#else
    chmod(f.c_str(), 0444);
    const bool mayWriteAnything = geteuid() == 0;
#endif
    if (!mayWriteAnything) { // root may write anything; the check below is for users
        EXPECT_FALSE(profile::writeString(f, "S", "k", "2"));
        EXPECT_EQ(readBytes(f), "[S]\r\nk=1\r\n");
    }
}

TEST(Profile, ADamagedFileStaysUsableAndKeepsItsUnreadableLines) {
    TempDir dir;
    const std::string bad = dir.file("bad.ini");
    writeBytes(bad, "[S]\r\nk=\xFF\xFF\r\nj=1\r\n[T]\r\nm=\xC4\xFA\r\n");
    EXPECT_EQ(profile::readString(bad, "S", "j"), "1");
    EXPECT_EQ(profile::readString(bad, "T", "m"), "您");
    EXPECT_EQ(profile::readString(bad, "S", "k"), "");
    EXPECT_TRUE(profile::writeString(bad, "S", "j", "2"));
    EXPECT_EQ(readBytes(bad), "[S]\r\nk=\xFF\xFF\r\nj=2\r\n[T]\r\nm=\xC4\xFA\r\n");
    EXPECT_TRUE(profile::writeString(bad, "S", "k", "3"));
    EXPECT_EQ(profile::readString(bad, "S", "k"), "3");
    EXPECT_NE(readBytes(bad).find("k=\xFF\xFF\r\n"), std::string::npos);
}

TEST(Profile, EveryCharacterWrittenReadsBackAndLineBreaksNeverEnterAValue) {
    TempDir dir;
    const std::string f = dir.file("g.ini");
    // Outside GBK (four-byte GB18030 forms), the euro sign, and GBK that is valid UTF-8 too.
    for (const char *value : {"\u1E3F", "\uD55C\uAE00", "\u01F9 图", "\u20AC", "绯巇", "😀"}) {
        ASSERT_TRUE(profile::writeString(f, "S", "k", value)) << value;
        EXPECT_EQ(profile::readString(f, "S", "k"), value);
        EXPECT_TRUE(profile::writeString(f, "S", "other", "x")) << value;
        EXPECT_EQ(profile::readString(f, "S", "k"), value);
    }
    ASSERT_TRUE(profile::writeString(f, "S", "k", "116\r\n12\n"));
    EXPECT_EQ(profile::readString(f, "S", "k"), "11612");
    EXPECT_EQ(readBytes(f).find("116\r\n"), std::string::npos);
}

TEST(AccessIniKey, ReadModeKeepsBlanksAfterTheEqualsSign) {
    TempDir dir;
    writeBytes(dir.file("Gridvane.ini"), "[PointMap]\r\n经度Lx=prefix\r\n经度L=  116 \r\n");
    std::string v = "old";
    EXPECT_FALSE(profile::AccessIniKey(dir.path(), "Gridvane.ini", "PointMap", "经度L", v, 1));
    // The key matches as a prefix: the first line that begins with it counts.
    EXPECT_EQ(v, "prefix");
    writeBytes(dir.file("Gridvane.ini"), "[PointMap]\r\nother\r\n经度L=  116 \r\n");
    EXPECT_FALSE(profile::AccessIniKey(dir.path(), "Gridvane.ini", "PointMap", "经度L", v, 1));
    EXPECT_EQ(v, "  116");
}

TEST(AccessIniKey, SectionAtTheEndOfTheFileAndMissingFile) {
    TempDir dir;
    writeBytes(dir.file("Gridvane.ini"), "[A]\r\nx=1\r\n[PointMap]");
    std::string v = "old";
    EXPECT_FALSE(profile::AccessIniKey(dir.path(), "Gridvane.ini", "PointMap", "经度L", v, 1));
    EXPECT_EQ(v, "");
    auto msg = profile::AccessIniKey(dir.path(), "none.ini", "PointMap", "经度L", v, 1);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text, "文件没有找到！");
    EXPECT_EQ(msg->title, "错误");
    EXPECT_EQ(msg->icon, MessageIcon::Exclamation);
}

TEST(AccessIniKey, WriteModeAndOtherModes) {
    TempDir dir;
    writeBytes(dir.file("Gridvane.ini"), "[A]\r\n  x=1  \r\nxy=2\r\n[B]\r\n  x=keep  \r\n");
    std::string v = "9";
    EXPECT_FALSE(profile::AccessIniKey(dir.path(), "Gridvane.ini", "A", "x", v, 0));
    EXPECT_EQ(readBytes(dir.file("Gridvane.ini")), "[A]\r\nx=9\r\nx=9\r\n[B]\r\n  x=keep  \r\n");
    auto msg = profile::AccessIniKey(dir.path(), "Gridvane.ini", "A", "x", v, 2);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text, "变量FileAttrib= 2错误！");
}

TEST(Profile, AUtf8FileWithADamagedLineStaysUtf8) {
    // Found by the profile functions' fuzzer: rewritten in GB18030, the kept line and the new
    // value would have been read in another encoding afterwards.
    TempDir dir;
    const std::string f = dir.file("u.ini");
    writeBytes(f, "\xEF\xBB\xBF[PointMap]\n\xFF\xFE\n经度L=1\n");
    ASSERT_TRUE(profile::writeString(f, "PointMap", "经度L", "经度 116"));
    EXPECT_EQ(profile::readString(f, "PointMap", "经度L"), "经度 116");
    const std::string bytes = readBytes(f);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("\xFF\xFE\r\n"), std::string::npos);
}

// glibc's GB18030 has no code for a few private-use characters (U+E832 among them: `iconv -f UTF-8
// -t GB18030` refuses it). Such a character costs no more than itself, and a settings file that
// holds one is written in UTF-8 after its mark instead, so nothing is lost.
TEST(Profile, TextGbkCannotHoldIsKept) {
    text::GbkCodec codec;
    EXPECT_EQ(codec.toGbk("a\xEE\xA0\xB2" "b中"), "a?b\xD6\xD0");
    const std::string value = "\xEE\xA0\xB2" "甲";
    for (const std::string &content : {std::string(), std::string("[RegionMaps]\r\n经度=1\r\n")}) {
        std::string file = content;
        ASSERT_TRUE(profile::writeStringIn(file, "PointMap", "经度L", value));
        EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(profile::readStringIn(file, "PointMap", "经度L"), value);
        if (!content.empty()) {
            EXPECT_EQ(profile::readStringIn(file, "RegionMaps", "经度"), "1");
        }
    }
    // Text GBK holds keeps the file in GBK, as always.
    std::string file;
    ASSERT_TRUE(profile::writeStringIn(file, "PointMap", "经度L", "甲"));
    EXPECT_EQ(file, "[PointMap]\r\n\xBE\xAD\xB6\xC8L=\xBC\xD7\r\n");
}

// Writing several keys on the content in memory and replacing the file once gives the bytes
// that writing them one by one to the file gives: the window writes its settings that way.
TEST(Profile, KeysWrittenInMemoryThenOnceGiveTheSameFileAsOneByOne) {
    struct Write {
        const char *section, *key, *value;
    };
    const std::vector<Write> writes = {
        {"PointMap", "经度L", "116 12 37.251"},  {"PointMap", "纬度B", ""},
        {"pointmap", "对比", "True"},            {"RegionMaps", "比例尺", "4"},
        {"NewSection", "k", "值"},               {"PointMap", "经度L", "  117 "},
        {"MapsParameter", "扁率", "3.35281317789691E-03"},
    };
    const std::vector<std::string> starts = {
        "",                                                         // no file yet
        "----------公用参数设置-----------\r\n[GridvaneProfessional]\r\nVer=1.30\r\n\r\n"
        "[PointMap]\r\n经度L=\r\n纬度B=1\r\n\r\n[RegionMaps]\r\n比例尺=2\r\n",
        "[PointMap]\n\xFF\xFE\n纬度B=2\n",                         // LF ends, a damaged line
        "\xEF\xBB\xBF[PointMap]\r\n经度L=1\r\n",                    // UTF-8 after its mark
    };
    TempDir dir;
    for (size_t i = 0; i < starts.size(); ++i) {
        for (bool outsideGbk : {false, true}) {
            const std::string name = std::to_string(i) + (outsideGbk ? "u" : "g") + ".ini";
            const std::string oneByOne = dir.file("a" + name), once = dir.file("b" + name);
            text::GbkCodec codec;
            const std::string start = i == 1 || i == 2 ? codec.toGbk(starts[i]) : starts[i];
            if (!start.empty()) {
                writeBytes(oneByOne, start);
                writeBytes(once, start);
            }
            std::string content;
            ASSERT_TRUE(profile::readBytes(once, content));
            EXPECT_EQ(content, start);
            std::vector<Write> all = writes;
            if (outsideGbk)
                all.push_back({"PointMap", "纬度B", "\uD55C\uAE00"}); // Hangul: UTF-8 from here
            for (const Write &w : all) {
                ASSERT_TRUE(profile::writeString(oneByOne, w.section, w.key, w.value));
                ASSERT_TRUE(profile::writeStringIn(content, w.section, w.key, w.value));
            }
            ASSERT_TRUE(profile::replaceBytes(once, content));
            EXPECT_EQ(readBytes(once), readBytes(oneByOne)) << "start " << i << " " << outsideGbk;
        }
    }
}

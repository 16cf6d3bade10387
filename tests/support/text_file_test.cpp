#include "support/platform.h"
#include "support/text_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

using namespace gridvane;
using namespace gridvane::text;
using gridvane::testing::fileExists;
using gridvane::testing::readBytes;
using gridvane::testing::TempDir;
using gridvane::testing::writeBytes;

namespace {
std::vector<std::string> readAll(const std::string &path, std::optional<IoError> *err = nullptr) {
    TextReader r;
    std::vector<std::string> lines;
    if (auto e = r.open(path)) {
        if (err)
            *err = e;
        return lines;
    }
    std::string line;
    while (r.next(line))
        lines.push_back(line);
    if (err)
        *err = r.error();
    return lines;
}
} // namespace

TEST(TextFile, GbkIsWrittenWithCrLfAndReadBack) {
    TempDir dir;
    TextWriter w;
    ASSERT_FALSE(w.open(dir.file("a.txt")));
    w.writeLine("中文图号");
    w.writeLine("K49");
    ASSERT_FALSE(w.close());
    // 中 D6D0, 文 CEC4, 图 CDBC, 号 BAC5 in GBK.
    EXPECT_EQ(readBytes(dir.file("a.txt")), "\xD6\xD0\xCE\xC4\xCD\xBC\xBA\xC5\r\nK49\r\n");
    EXPECT_EQ(readAll(dir.file("a.txt")), (std::vector<std::string>{"中文图号", "K49"}));
}

TEST(TextFile, LineEndsCrLfLoneCrAndLoneLfAreAllAccepted) {
    TempDir dir;
    writeBytes(dir.file("b.txt"), "a\r\nb\rc\nd\r\n\r\ne");
    EXPECT_EQ(readAll(dir.file("b.txt")), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
}

TEST(TextFile, Utf8FilesAreRecognised) {
    TempDir dir;
    writeBytes(dir.file("bom.txt"), "\xEF\xBB\xBFK49\r\n");
    writeBytes(dir.file("u8.txt"), "图号\n");
    EXPECT_EQ(readAll(dir.file("bom.txt")), (std::vector<std::string>{"K49"}));
    EXPECT_EQ(readAll(dir.file("u8.txt")), (std::vector<std::string>{"图号"}));
}

TEST(TextFile, GbkThatLooksLikeTwoByteUtf8IsReadAsGbk) {
    TempDir dir;
    // 图图 in GBK is CD BC CD BC, which is also valid UTF-8 (two U+037C).
    writeBytes(dir.file("g.txt"), "\xCD\xBC\xCD\xBC\r\n");
    EXPECT_EQ(readAll(dir.file("g.txt")), (std::vector<std::string>{"图图"}));
    // UTF-8 made only of two-byte characters needs its byte-order mark to be told apart.
    writeBytes(dir.file("u.txt"), "\xEF\xBB\xBF\xC3\x84\n");
    EXPECT_EQ(readAll(dir.file("u.txt")), (std::vector<std::string>{"\xC3\x84"}));
}

TEST(TextFile, CharactersOutsideGbkAreWrittenInGb18030) {
    TempDir dir;
    TextWriter w;
    ASSERT_FALSE(w.open(dir.file("c.txt")));
    w.writeLine("😀"); // U+1F600: GB18030 four-byte form 9439FC36
    ASSERT_FALSE(w.close());
    EXPECT_EQ(readBytes(dir.file("c.txt")), "\x94\x39\xFC\x36\r\n");
    EXPECT_EQ(readAll(dir.file("c.txt")), (std::vector<std::string>{"😀"}));
}

TEST(TextFile, BytesThatAreNotGbkAreReportedWithTheLineAndFile) {
    TempDir dir;
    writeBytes(dir.file("bad.txt"), "K49\r\n\xFF\xFF\r\n");
    std::optional<IoError> err;
    auto lines = readAll(dir.file("bad.txt"), &err);
    EXPECT_EQ(lines, (std::vector<std::string>{"K49"}));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, 2001);
    EXPECT_NE(err->description.find("第2行"), std::string::npos);
    EXPECT_NE(err->description.find(dir.file("bad.txt")), std::string::npos);
}

TEST(TextFile, OpenFailuresNameTheFile) {
    TempDir dir;
    std::optional<IoError> err;
    readAll(dir.file("missing.txt"), &err);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, 53);
    EXPECT_NE(err->description.find("missing.txt"), std::string::npos);

    TextWriter w;
    auto werr = w.open(dir.file("no/such/folder.txt"));
    ASSERT_TRUE(werr);
    EXPECT_NE(werr->description.find("folder.txt"), std::string::npos);
}

TEST(TextFile, ResultFileIsTheTextAndOneMoreCrLf) {
    TempDir dir;
    ASSERT_FALSE(writeResultFile(dir.file("r.txt"), "a\r\nb\r\n"));
    EXPECT_EQ(readBytes(dir.file("r.txt")), "a\r\nb\r\n\r\n");
    ASSERT_FALSE(writeResultFile(dir.file("s.txt"), "x\ny"));
    EXPECT_EQ(readBytes(dir.file("s.txt")), "x\r\ny\r\n");
}

TEST(TextFile, TheEncodingIsDecidedOnceForTheWholeFile) {
    TempDir dir;
    const struct {
        const char *bytes;
        std::vector<std::string> lines;
    } cases[] = {
        // GBK "绯巇" is valid UTF-8 ("糎d") too; the common characters decide for GBK.
        {"\xE7\xB3\x8E\x64\r\n", {"绯巇"}},
        // A four-byte GB18030 form (U+01F9) beside GBK Chinese.
        {"\xA8\xBF \xCD\xBC\r\n", {"\u01F9 图"}},
        // UTF-8 Chinese without a byte-order mark, its first line ASCII.
        {"K49\n经度纬度\n", {"K49", "经度纬度"}},
        // One line valid in both readings, another only in GBK: GBK for both.
        {"\xE7\xB3\x8E\x64\r\n\xCD\xBC\r\n", {"绯巇", "图"}},
    };
    for (const auto &c : cases) {
        writeBytes(dir.file("e.txt"), c.bytes);
        std::optional<IoError> err;
        EXPECT_EQ(readAll(dir.file("e.txt"), &err), c.lines) << c.bytes;
        EXPECT_FALSE(err) << c.bytes;
    }
}

TEST(TextFile, WhatIsWrittenReadsBackForEveryCharacter) {
    TempDir dir;
    const std::vector<std::string> lines = {"\u1E3F", "\uD55C\uAE00", "\u01F9 图", "\u20AC", "绯巇",
                                            "😀",      "K49E024024"};
    TextWriter w;
    ASSERT_FALSE(w.open(dir.file("w.txt")));
    for (const auto &l : lines)
        w.writeLine(l);
    ASSERT_FALSE(w.close());
    EXPECT_EQ(readAll(dir.file("w.txt")), lines);
}

TEST(TextFile, LinesStreamAcrossBufferEdgesAndOverlongLinesAreRefused) {
    TempDir dir;
    // A CR LF split across the reader's 64 KiB pieces is one line break.
    std::string bytes(65535, 'a');
    bytes += "\r\nb\r";
    writeBytes(dir.file("edge.txt"), bytes);
    EXPECT_EQ(readAll(dir.file("edge.txt")),
              (std::vector<std::string>{std::string(65535, 'a'), "b"}));

    writeBytes(dir.file("long.txt"),
               "K49\r\n" + std::string(kLongestLine + 10, '1') + "\r\nK50\r\n");
    std::optional<IoError> err;
    EXPECT_EQ(readAll(dir.file("long.txt"), &err), (std::vector<std::string>{"K49"}));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, 2002);
    EXPECT_NE(err->description.find("第2行"), std::string::npos);
}

TEST(TextFile, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    writeBytes(dir.file("keep.txt"), "old\r\n");
    TextWriter w;
    ASSERT_FALSE(w.open(dir.file("keep.txt")));
    w.writeLine("new");
    w.abandon();
    EXPECT_EQ(readBytes(dir.file("keep.txt")), "old\r\n");
    // Nothing is left beside it.
    EXPECT_TRUE(fileExists(dir.file("keep.txt")));
    EXPECT_FALSE(fileExists(durable::temporaryName(dir.file("keep.txt"), platform::processId())));
}

TEST(TextFile, AFileMarkedUtf8WithADamagedLineReportsIt) {
    // Found by the text decoder's fuzzer: the mark said UTF-8, the bytes after it were not.
    TempDir dir;
    writeBytes(dir.file("d.txt"), "\xEF\xBB\xBFK49\n\xBF\xBF\x8F\nK50\n");
    std::optional<IoError> err;
    EXPECT_EQ(readAll(dir.file("d.txt"), &err), (std::vector<std::string>{"K49"}));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, 2001);
    EXPECT_NE(err->description.find("第2行含有不是 UTF-8 编码的字节"), std::string::npos);
}

// What a killed writer leaves beside a file is removed; what a running one (this process) is
// writing, and names that only look alike, stay.
TEST(DurableFile, TemporariesOfEndedProcessesAreRemoved) {
    TempDir dir;
    std::vector<std::string> targets = {dir.file("Gridvane.ini")};
#ifdef _WIN32
    // Windows paths may name their folders with backslashes.
    std::string backslashed = dir.file("Backslashed.ini");
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    targets.push_back(backslashed);
#endif
    for (const std::string &target : targets) {
        writeBytes(target, "[S]\r\n");
        const std::string own = durable::temporaryName(target, platform::processId());
        const std::string ended = durable::temporaryName(target, 999999);
        writeBytes(own, "mine");
        writeBytes(ended, "left by a kill");
        // A GeoPackage writer's database and journal, and a Shapefile writer's folder of parts.
        writeBytes(ended + ".gpkg", "database");
        writeBytes(ended + ".gpkg-journal", "journal");
        const std::string folder = durable::temporaryName(target, 999998);
        std::filesystem::create_directory(folder);
        writeBytes(folder + "/part.shp", "part");
        writeBytes(target + ".tmpx1", "not a process number");
        writeBytes(ended + ".txt", "the user's own");
        writeBytes(dir.file("Other.ini.tmp999999"), "another file's");
        EXPECT_EQ(durable::removeStaleTemporaries(target), 4) << target;
        EXPECT_FALSE(fileExists(ended));
        EXPECT_FALSE(fileExists(ended + ".gpkg"));
        EXPECT_FALSE(fileExists(ended + ".gpkg-journal"));
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_TRUE(fileExists(ended + ".txt"));
        EXPECT_TRUE(fileExists(own));
        EXPECT_TRUE(fileExists(target + ".tmpx1"));
        EXPECT_TRUE(fileExists(dir.file("Other.ini.tmp999999")));
        EXPECT_TRUE(fileExists(target));
    }
}

#ifndef _WIN32
namespace {
std::string entriesOf(const std::string &folder) {
    std::vector<std::string> names = platform::folderEntries(folder);
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto &n : names)
        all += n + " ";
    return all;
}

int writeWhole(const std::string &path, const std::string &bytes,
               durable::ReplacingFile::Temporary temporary =
                   durable::ReplacingFile::Temporary::UnnamedWherePossible) {
    durable::ReplacingFile f;
    if (int err = f.open(path, durable::ReplacingFile::Sync::ToDisk, temporary))
        return err;
    std::fwrite(bytes.data(), 1, bytes.size(), f.file());
    return f.commit();
}
} // namespace

// What stands at the path is treated as a shell redirection treats it, whichever kind of
// temporary the file is written through.
TEST(DurableFile, LinksFifosAndPermissionsAsAShellRedirection) {
    for (auto temporary : {durable::ReplacingFile::Temporary::UnnamedWherePossible,
                           durable::ReplacingFile::Temporary::Named}) {
        TempDir dir;
        // A link is followed: its target is replaced, the link stays a link.
        writeBytes(dir.file("real"), "old");
        ASSERT_EQ(::symlink("real", dir.file("link").c_str()), 0);
        EXPECT_EQ(writeWhole(dir.file("link"), "new", temporary), 0);
        struct stat st;
        ASSERT_EQ(::lstat(dir.file("link").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(readBytes(dir.file("real")), "new");
        // A link to a file not yet there makes that file.
        ASSERT_EQ(::symlink("later", dir.file("dangling").c_str()), 0);
        EXPECT_EQ(writeWhole(dir.file("dangling"), "made", temporary), 0);
        EXPECT_EQ(readBytes(dir.file("later")), "made");

        // A replaced file keeps its permissions, whatever the umask.
        writeBytes(dir.file("kept"), "old");
        ::chmod(dir.file("kept").c_str(), 0640);
        EXPECT_EQ(writeWhole(dir.file("kept"), "new", temporary), 0);
        ASSERT_EQ(::stat(dir.file("kept").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);

        // A FIFO is written in place: the reader gets the bytes, the FIFO stays.
        ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
        std::string received;
        std::thread reader([&] { received = readBytes(dir.file("fifo")); });
        EXPECT_EQ(writeWhole(dir.file("fifo"), "through the pipe", temporary), 0);
        reader.join();
        EXPECT_EQ(received, "through the pipe");
        ASSERT_EQ(::stat(dir.file("fifo").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));

        // A file this process may not write is refused, and stays as it was (root may write it,
        // as its shell may).
        writeBytes(dir.file("readonly"), "old");
        ::chmod(dir.file("readonly").c_str(), 0444);
        const bool mayWrite = ::access(dir.file("readonly").c_str(), W_OK) == 0;
        EXPECT_EQ(writeWhole(dir.file("readonly"), "new", temporary), mayWrite ? 0 : EACCES);
        EXPECT_EQ(readBytes(dir.file("readonly")), mayWrite ? "new" : "old");

        EXPECT_EQ(entriesOf(dir.path()),
                  "dangling fifo kept later link readonly real ") << "nothing left beside";
    }
}

TEST(DurableFile, ADeviceIsWrittenInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    TempDir dir;
    ASSERT_EQ(::mknod(dir.file("mynull").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_EQ(writeWhole(dir.file("mynull"), "into the null device"), 0);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("mynull").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(entriesOf(dir.path()), "mynull ");
}

// A named temporary goes with the process that SIGINT, SIGTERM or SIGHUP ends; an unnamed one
// leaves nothing even after SIGKILL.
TEST(DurableFile, ASignalLeavesNoTemporary) {
    const struct {
        int signal;
        durable::ReplacingFile::Temporary temporary;
    } cases[] = {
        {SIGINT, durable::ReplacingFile::Temporary::Named},
        {SIGTERM, durable::ReplacingFile::Temporary::Named},
        {SIGHUP, durable::ReplacingFile::Temporary::Named},
        {SIGKILL, durable::ReplacingFile::Temporary::UnnamedWherePossible},
    };
    for (const auto &c : cases) {
        TempDir dir;
        writeBytes(dir.file("target"), "old");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            durable::removeTemporariesOnSignals();
            durable::ReplacingFile f;
            if (f.open(dir.file("target"), durable::ReplacingFile::Sync::Later, c.temporary) != 0)
                ::_exit(3);
            std::fputs("half", f.file());
            std::fflush(f.file());
            (void)!::write(ready[1], "x", 1);
            for (;;)
                ::pause();
        }
        char x;
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        const bool named = entriesOf(dir.path()) != "target ";
        EXPECT_EQ(named, c.temporary == durable::ReplacingFile::Temporary::Named)
            << "the temporary " << (named ? "has" : "has no") << " name while written";
        ::kill(child, c.signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.signal;
        EXPECT_EQ(entriesOf(dir.path()), "target ") << "signal " << c.signal;
        EXPECT_EQ(readBytes(dir.file("target")), "old");
    }
}
#endif

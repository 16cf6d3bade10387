// Shared pieces of gridvane-cli: argument parsing, messages on standard error, number output.
#pragma once

#include "formats/json_text.h"
#include "support/line_output.h"
#include "support/line_pipeline.h"
#include "support/message.h"
#include "support/text_file.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gridvane::cli {

// Exit codes: everything done; some input rejected; usage error or file trouble.
enum Exit { kOk = 0, kRejected = 1, kUsage = 2 };

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values; // options that take a value
    std::set<std::string> flags;               // options without a value
    bool has(const std::string &flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> value(const std::string &option) const;
};

// The names of a command's options, as its call lists them (no set is built per call).
using OptionNames = std::initializer_list<std::string_view>;
inline bool namedIn(OptionNames names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

// Parses argv[first..argc). `flags` take no value, `valued` take the next argument. A word that
// starts with "-" followed by a digit or ".", or is "-" alone, is a positional argument (negative
// angles, standard input). Returns an error text on an unknown option or a missing value.
std::optional<std::string> parseArgs(int argc, char **argv, int first,
                                     OptionNames flags,
                                     OptionNames valued, Args &out);

// Writes a message as the window would show it: "title: text", or just the text when the
// message has no title of its own; CR LF becomes LF. `prefix` goes in front (a line number).
void printMessage(const Message &msg, const std::string &prefix = "");
// The same line as text, for output gathered before it is written.
std::string messageLine(const Message &msg, const std::string &prefix = "");

// True when --help or -h stands among the arguments.
bool wantsHelp(int argc, char **argv, int first);

// The start of every command: prints `help` for --help, parses the arguments. Returns the exit
// code to end with (help shown, or a usage error reported), or nothing to go on.
// (--dms or --degrees among them says how plain numbers are meant: no notice is given then.)
std::optional<int> beginCommand(int argc, char **argv, int first, const char *command,
                                const char *help, OptionNames flags,
                                OptionNames valued, Args &args);

// The value of --format, one of `allowed` (the first is the default); nothing when it is not.
std::optional<std::string> formatOption(const Args &args, const std::vector<std::string> &allowed);

// A usage error: the text on standard error, exit code kUsage.
int usageError(const std::string &text, const std::string &command);

// Numbers and strings in the files the commands write.
using formats::degreesText;
using formats::jsonNumber;
using formats::jsonString;

// The scale index for a denominator argument (the eleven scales, 1:2,000, 1:1,000 and 1:500
// included), or nothing.
std::optional<int> scaleOfArgument(const std::string &text);
// The code of "EPSG:N" (any letter case), N a whole number as legacy::wholeNumber reads one.
std::optional<int> epsgArgument(std::string_view text);
// The scale indexes of "50000,10000" or "all" (the eight of the window), or nothing.
std::optional<std::vector<int>> scaleListOfArgument(const std::string &text);
// What a wrong --scale is told.
inline constexpr const char *kScaleChoices =
    "比例尺分母必须是 1000000 500000 250000 100000 50000 25000 10000 5000 2000 1000 500 之一";
// The denominators as the commands' help lists them.
#define GRIDVANE_SCALE_LIST "1000000 500000 250000 100000 50000 25000 10000 5000 2000 1000 500"

// Reads an angle (seconds): the window's forms, or with `degrees` (--degrees) a plain number as
// decimal degrees ("116.5" is 116°30′). Returns -999 and the reader's message on rejection; a
// blank text is refused. Read the window's way without --dms, the first plain number that
// decimal degrees would read otherwise gets one notice on standard error with both readings.
double readAngle(std::string_view text, bool degrees, std::optional<Message> &message);
// Reads a point's two angles; a longitude beyond 180° or a latitude beyond 90° is refused too.
// Prints each message with `prefix` and returns false on rejection.
bool readPosition(std::string_view lon, std::string_view lat, bool degrees, double &L, double &B,
                  const std::string &prefix = "");
// Reads an angle argument; prints the parser's message and returns nothing when it rejects.
std::optional<double> angleArgument(const std::string &text, bool degrees = false);
// What --degrees says in the commands' help.
#define GRIDVANE_DEGREES_HELP                                                                      \
    "  --degrees      不带分隔符的数为十进制度（116.5 为 116°30′）\n"                              \
    "  --dms          不带分隔符的数按窗口的 DDD.MMSS 格式读（默认如此；指明后不再提示两种读法）\n"

// The encoding --encoding names (utf-8 or gbk, any case): nothing to decide it by the input's
// own rule. Returns the usage error text for any other value.
std::optional<std::string> encodingOption(const Args &args, std::optional<text::Encoding> &out);
#define GRIDVANE_ENCODING_HELP                                                                     \
    "  --encoding      输入的编码：utf-8 或 gbk（默认按内容判断：有 UTF-8 标记为 UTF-8，否则\n"     \
    "                  为 GB18030，除非按 UTF-8 读得更通）\n"

using pipeline::linePrefix;

// pipeline::forEachLine over standard output and std::cerr. Returns kUsage after a read
// failure, which is reported; otherwise nothing.
std::optional<int>
forEachInputLine(std::FILE *file, const std::string &name, bool &rejected,
                 const std::function<void(std::string_view line, long long lineNumber)> &onLine,
                 text::InputDecoder *decoder = nullptr, std::string_view prefix = {},
                 const std::function<bool()> &stopped = nullptr);

// pipeline::forEachBlock, the same way.
using pipeline::BlockLineWork;
std::optional<int> forEachInputBlock(std::FILE *file, const std::string &name, bool &rejected,
                                     const BlockLineWork &onLine,
                                     text::InputDecoder *decoder = nullptr);

// Reports a failed write to standard output and gives the exit code for it (kUsage); nothing
// when everything written so far has gone out.
std::optional<int> standardOutputFailed();

// The ellipsoid a command works on, from --ellipsoid INDEX|NAME, --axis A and --flattening F.
// Table entries reach the computation through their texts, as the window's boxes hand them on.
struct EllipsoidChoice {
    std::string name;
    double a = 0, f = 0;
};
// Returns the usage error text when the options do not name an ellipsoid.
std::optional<std::string> chooseEllipsoid(const Args &args, int defaultPosition,
                                           EllipsoidChoice &out);

} // namespace gridvane::cli

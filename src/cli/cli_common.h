// Shared pieces of gridvane-cli: argument parsing, messages on standard error, number output.
#pragma once

#include "support/durable_file.h"
#include "support/message.h"
#include "support/output_buffer.h"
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

// Shortest text that reads back as the same double (JSON numbers); "null" for NaN/infinity.
std::string jsonNumber(double v);
// A JSON string literal.
std::string jsonString(const std::string &s);

// The scale index for a denominator argument (the eleven scales, 1:2,000, 1:1,000 and 1:500
// included), or nothing.
std::optional<int> scaleOfArgument(const std::string &text);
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

// Input lines of a file or standard input: text::LineStream (large blocks, bounded memory,
// overlong lines reported and passed over).
using LineInput = text::LineStream;

// Standard output in large blocks, for the commands that stream: everything they print goes
// through it.
OutputBuffer &standardOutput();

// Makes std::cerr write in blocks as well (a message per rejected record must not cost a system
// call), line by line when standard error is a terminal. What it holds goes out when the input
// would make the tool wait, when std::cerr is flushed and when the program ends.
void bufferStandardError();

// "第 N 行：", the prefix of a message about input line N.
std::string linePrefix(long long lineNumber);

// Runs `onLine` for every input line of `file` (standard input or a file named `name`) with its
// number, after a UTF-8 byte-order mark. A line too long to hold gets its message and "-1" on
// standard output and sets `rejected`. What was written so far goes out whenever the input
// would make the tool wait, so interactive use answers line by line; reading stops when
// standard output has failed (main reports that). Returns kUsage after a read failure, which is
// reported; otherwise nothing.
// With a decoder, each line reaches `onLine` decoded to UTF-8 by it. `prefix`: bytes already
// read from the file, taken first. Reading stops too once `stopped` says so (an output file
// that failed).
std::optional<int>
forEachInputLine(std::FILE *file, const std::string &name, bool &rejected,
                 const std::function<void(std::string_view line, long long lineNumber)> &onLine,
                 text::InputDecoder *decoder = nullptr, std::string_view prefix = {},
                 const std::function<bool()> &stopped = nullptr);

// Like forEachInputLine, for work worth two cores: lines are gathered in blocks, each block's
// output and messages formed by `onLine` on a thread of its own while the next is read, and
// written in input order. `onLine` appends to `out` and `err` and returns false for a rejected
// line; it must change nothing it shares with other calls.
using BlockLineWork = std::function<bool(std::string_view line, long long lineNumber,
                                         std::string &out, std::string &err)>;
std::optional<int> forEachInputBlock(std::FILE *file, const std::string &name, bool &rejected,
                                     const BlockLineWork &onLine,
                                     text::InputDecoder *decoder = nullptr);

// Reports a failed write to standard output and gives the exit code for it (kUsage); nothing
// when everything written so far has gone out.
std::optional<int> standardOutputFailed();

// Where a command writes its lines: standard output (UTF-8, LF), or a file named with -o, in the
// window's result-file form (GBK, CR LF) when `windowText` is set, else UTF-8 with LF.
class LineOutput {
public:
    ~LineOutput();
    // Opens the file ("" or "-" for standard output). Returns the error text naming the file.
    std::optional<std::string> open(const std::string &path, bool windowText);
    // A line, ended as the output ends its lines.
    void line(std::string_view utf8);
    // ASCII text whose lines are already ended with lineEnd().
    void text(std::string_view ended);
    std::string_view lineEnd() const { return m_windowText ? "\r\n" : "\n"; }
    // Whether a write has failed already: the work can stop, close() reports it.
    bool failed() const { return m_windowText ? m_writer.failed() : m_buffer->error() != 0; }
    // Writes out and closes (a file replaces its target only now); returns the error text when
    // anything could not be written.
    std::optional<std::string> close();

private:
    durable::ReplacingFile m_replacing;
    OutputBuffer m_fileBuffer;
    OutputBuffer *m_buffer = &m_fileBuffer; // the file's, or standard output's
    text::TextWriter m_writer;
    std::string m_path;
    bool m_stdout = true;
    bool m_windowText = false;
    bool m_open = false;
};

// The ellipsoid a command works on, from --ellipsoid INDEX|NAME, --axis A and --flattening F.
// Table entries reach the computation through their texts, as the window's boxes hand them on.
struct EllipsoidChoice {
    std::string name;
    double a = 0, f = 0;
};
// Returns the usage error text when the options do not name an ellipsoid.
std::optional<std::string> chooseEllipsoid(const Args &args, int defaultPosition,
                                           EllipsoidChoice &out);

// Decimal degrees, for CSV, WKT and GeoJSON: the shortest text that reads back as the same
// double, so that a point exactly on a sheet's corner is on it in a GIS as locate places it.
std::string degreesText(double seconds);

// Splits a line at runs of blanks, TABs and commas into `fields` (at most `most` kept); returns
// how many fields the line has.
size_t splitFields(std::string_view line, std::string_view *fields, size_t most);

} // namespace gridvane::cli

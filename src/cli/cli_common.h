// Shared pieces of gridvane-cli: argument parsing, messages on standard error, number output.
#pragma once

#include "support/message.h"
#include "support/text_file.h"

#include <map>
#include <optional>
#include <set>
#include <string>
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

// Parses argv[first..argc). `flags` take no value, `valued` take the next argument. A word that
// starts with "-" followed by a digit or ".", or is "-" alone, is a positional argument (negative
// angles, standard input). Returns an error text on an unknown option or a missing value.
std::optional<std::string> parseArgs(int argc, char **argv, int first,
                                     const std::set<std::string> &flags,
                                     const std::set<std::string> &valued, Args &out);

// Writes a message as the window would show it: "title: text", or just the text when the
// message has no title of its own; CR LF becomes LF. `prefix` goes in front (a line number).
void printMessage(const Message &msg, const std::string &prefix = "");

// A usage error: the text on standard error, exit code kUsage.
int usageError(const std::string &text, const std::string &command);

// Shortest text that reads back as the same double (JSON numbers); "null" for NaN/infinity.
std::string jsonNumber(double v);
// A JSON string literal.
std::string jsonString(const std::string &s);

// The scale index for a denominator argument, or nothing.
std::optional<int> scaleOfArgument(const std::string &text);

// Reads an angle argument; prints the parser's message and returns nothing when it rejects.
std::optional<double> angleArgument(const std::string &text);

// Decodes one input line to UTF-8: kept when it is ASCII or valid UTF-8, else read as GBK.
std::string inputLineToUtf8(const std::string &raw, text::GbkCodec &codec);

} // namespace gridvane::cli

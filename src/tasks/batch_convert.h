// Conversion of a whole sheet-number file: every line converted into the other numbering,
// written to a file beside the input whose name ends in "New.txt", and shown in the view.
#pragma once

#include "support/message.h"
#include "support/text_file.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gridvane {

struct BatchOptions {
    bool comparison = false; // records "cleaned input<TAB>result" instead of the result alone
    bool askTH = false;      // report each rejected number, named by line and text, through onRejection
    bool buildView = true;   // collect the view text (the command line does without)
};

struct BatchResult {
    enum class Outcome { Done, NotFound, ZeroBytes, NoNumbers, Failed };
    Outcome outcome = Outcome::Failed;
    long long count = 0;    // records written (sheet numbers found), rejected ones included
    long long rejected = 0; // lines whose result is "-1"
    std::string outputPath; // empty when no output file was made
    // What the view is to hold afterwards; nullopt: leave the view as it was.
    std::optional<std::string> viewText;
    // The one closing message, shown after the view is filled: the summary, or what went wrong.
    Message closing;
};

// Output path for an input path: its last four characters replaced by "New.txt"
// ("/maps/list.txt" -> "/maps/listNew.txt"). The cut never reaches into the folder part: a file
// name of four characters or fewer is replaced whole.
std::string batchOutputPath(const std::string &inputPath);

// The sheet number a line of a sheet-number file holds, or nothing for a line that is empty or
// holds only blanks. Blanks at both ends are removed; an old number (second character "-") ends
// at its first blank or TAB; a new number is the first ten characters.
std::optional<std::string> sheetNumberOfLine(std::string_view line);

// The conversion of every line `reader` gives into `writer`, one record a sheet number found,
// as SaveTHFile() does between its checks: the counts go to `res`, the view's text to `display`
// when there is one.
void convertSheetLines(text::TextReader &reader, text::TextWriter &writer,
                       const BatchOptions &options,
                       const std::function<void(const Message &)> &onRejection, BatchResult &res,
                       std::string *display);

// Runs the batch conversion of the file at `path`. Each rejected number's message is passed to
// onRejection as it comes when askTH is set; the closing message is in the result.
BatchResult SaveTHFile(const std::string &path, const BatchOptions &options,
                       const std::function<void(const Message &)> &onRejection);

} // namespace gridvane

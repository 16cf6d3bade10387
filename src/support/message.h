// A message for the user, as the core returns it: the core never shows anything, the caller
// (window or command line) decides whether and how.
#pragma once

#include <string>

namespace gridvane {

// The program's name: the title of a message box that has no title of its own.
inline constexpr const char *kProgramName = "Gridvane";

enum class MessageIcon { None, Critical, Question, Exclamation, Information };

enum class MessageButtons { Ok, YesNo, YesNoCancel, CancelTryAgainContinue };

struct Message {
    std::string text;
    std::string title; // empty: the box shows kProgramName
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // A table laid out with blanks and ideographic spaces: shown in a font whose Latin
    // characters are exactly half as wide as its ideographs, so that its columns line up.
    bool table = false;

    bool empty() const { return text.empty(); }
    // The title the box shows.
    std::string shownTitle() const { return title.empty() ? kProgramName : title; }
};

// Line break inside message texts and result texts.
inline constexpr const char *kCrLf = "\r\n";

} // namespace gridvane

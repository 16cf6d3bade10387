// The one routine that translates a sheet number between the new ten-character numbering and
// the old hyphenated one. It reads the direction from the input itself.
#pragma once

#include "support/message.h"

#include <cstddef>
#include <optional>
#include <string>

namespace gridvane {

// Converts `th` into the other numbering and puts it into `result`.
// `th` is cleaned in place (see readSheetNumber): a new number comes back upper-cased and, when
// it was the three-character form of a 1:1,000,000 sheet, extended to ten characters.
// On rejection `result` is "-1" and the message the user is to see is returned; the caller shows
// it only when its AskTH flag is set.
// After a successful call the new number of the sheet is `result` when the second character of
// `result` is not "-", else `th`.
std::optional<Message> ConvertTH(std::string &th, std::string &result);

// The longest old number: "K-49-144-(64)-d" and the like, with room to spare.
inline constexpr size_t kLongestOldNumber = 32;

// Writes the old number of the sheet with 1:1,000,000 row letter and column C, scale index k
// (1..8), row r and column c (within the scale's limits, not checked) into `out`, without
// allocating; returns its length. What ConvertTH gives for a new number it accepts.
size_t oldNumberInto(char rowLetter, int C, int k, int r, int c, char *out);

// The row/column limit message of scale index k (1..8), title "行列号错误".
Message limitMessage(int k);

// The new number of the sheet after a successful ConvertTH call (see above).
inline const std::string &newNumberAfterConvert(const std::string &th, const std::string &result) {
    return (result.size() >= 2 && result[1] == '-') ? th : result;
}

// Reads a typed sheet number of any of the eleven scales for the command line: a large-scale
// new number (1:2,000, 1:1,000, 1:500) through readLargeScaleNumber, anything else through
// ConvertTH. `th` is cleaned in place; `newNumber` receives the sheet's new number as the
// numbering writes it and `old` its old one ("" for the large scales, which have none). Returns
// the rejection.
std::optional<Message> readAnySheet(std::string &th, std::string &newNumber, std::string &old);

} // namespace gridvane

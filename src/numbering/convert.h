// The one routine that translates a sheet number between the new ten-character numbering and
// the old hyphenated one. It reads the direction from the input itself.
#pragma once

#include "support/message.h"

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

// The row/column limit message of scale index k (1..8), title "行列号错误".
Message limitMessage(int k);

// The new number of the sheet after a successful ConvertTH call (see above).
inline const std::string &newNumberAfterConvert(const std::string &th, const std::string &result) {
    return (result.size() >= 2 && result[1] == '-') ? th : result;
}

} // namespace gridvane

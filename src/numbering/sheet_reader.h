// Reading typed or filed sheet numbers: cleaning, telling the two numberings apart, and checking
// them field by field. Every rejection comes with the message the user is to see.
#pragma once

#include "support/message.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gridvane {

enum class Direction { NewOld, OldNew };

// What a successful reading yields. Row letter and column C of the 1:1,000,000 sheet, scale k;
// for new numbers the row r and column c; for old numbers the fields of the scale:
// q (quarter or part of the 1:1,000,000 or 1:100,000 sheet), N (1:100,000 part, 1..144),
// m (quarter of the 1:50,000 sheet), p (part of the 1:100,000 sheet in its 8 x 8 grid),
// d (quarter of the 1:10,000 sheet).
struct SheetFields {
    Direction direction = Direction::NewOld;
    char rowLetter = 0;
    int16_t C = 0;
    int k = 0;
    int16_t r = 0, c = 0;
    int16_t q = 0, N = 0, m = 0, p = 0, d = 0;
};

// The reading messages, numbered as the user guide lists them (1..18; 6 is the conversion's
// row/column limit message, see convert.h).
Message readingMessage(int number);

// Cleans `text` in place (blanks, TAB, CR and LF removed, full-width forms of the characters
// that sheet numbers use replaced by ASCII, ideographic spaces removed), upper-cases and extends
// a new number ("K49" -> "K49A001001"), and reads it. On rejection returns the message and leaves
// `text` as cleaned so far.
std::optional<Message> readSheetNumber(std::string &text, SheetFields &fields);

// The large scales of the 2012 standard (1:2,000 "I", ten characters; 1:1,000 "J" and 1:500
// "K", twelve, rows and columns of four digits). The window's reading above does not know them.
// True when the text, cleaned as above, is a new number with one of those scale letters.
bool isLargeScaleNumber(const std::string &typed);
// Cleans `text` in place (as readSheetNumber does) and upper-cases it, and reads it as such a
// number: row letter "A".."Y", column 1..60, row and column from 1 to 576, 1152 or 2304.
std::optional<Message> readLargeScaleNumber(std::string &text, SheetFields &fields);
// What asking for the old number of such a sheet gets.
Message noOldNumberMessage();

} // namespace gridvane

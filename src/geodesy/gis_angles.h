// The angle forms of GIS work, beside the window's (angle_text.h): decimal degrees with a suffix
// ("116.5d", "116.5°") and degrees, minutes and seconds with their symbols ("116°12′37.251″",
// "116°12'37.251\"", "116d12m37.251s"), which cannot be mistaken for the window's forms; and the
// check, for text typed where a GIS user types it, that minutes and seconds stay below 60 in
// every degrees-minutes-seconds form (the window's reader accepts 116:75:00 as 117°15′).
#pragma once

#include "support/message.h"

#include <optional>
#include <string_view>

namespace gridvane {

// Whether the text uses a symbol or suffix form (any of ° ′ ″ ' " 度 分 秒, a d/m/s after a digit,
// or a hemisphere letter N S E W before a digit).
bool hasAngleSymbols(std::string_view text);

// Reads a symbol or suffix form into seconds. Nothing when the text is not one; `message` then
// names what is wrong (a field of 60 or more included). A hemisphere letter may stand before
// the number ("E116°12'37.25\"", "N39.5°") or after the last symbol ("39°30′N"); S and W are
// negative. Chinese field books' 度 分 秒 are symbols too ("116度12分37.25秒").
std::optional<double> readSymbolAngle(std::string_view text, std::optional<Message> &message);

// For text typed where a GIS user types an angle: the message for one that is empty or only
// blanks (never a number: the window alone reads an empty box as 0), else nothing.
std::optional<Message> blankAngleMessage(std::string_view text);

// For a point read where a GIS user gives one: the message for a longitude beyond 180° or a
// latitude beyond 90°, east or west, north or south (seconds), else nothing.
std::optional<Message> positionMessage(double L, double B);

// For the window's forms ("116 12 37.251", "116:12:37.251", "1161237.251", "116.1237251"): the
// message naming the minutes or the seconds when either is 60 or more, else nothing. Text the
// window's reader rejects anyway gives nothing here.
std::optional<Message> minutesOrSecondsOver59(std::string_view text);

} // namespace gridvane

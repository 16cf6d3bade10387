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

// Whether the text uses a symbol or suffix form (any of ° ′ ″ ' " or a d/m/s after a digit).
bool hasAngleSymbols(std::string_view text);

// Reads a symbol or suffix form into seconds. Nothing when the text is not one; `message` then
// names what is wrong (a field of 60 or more included).
std::optional<double> readSymbolAngle(std::string_view text, std::optional<Message> &message);

// For the window's forms ("116 12 37.251", "116:12:37.251", "1161237.251", "116.1237251"): the
// message naming the minutes or the seconds when either is 60 or more, else nothing. Text the
// window's reader rejects anyway gives nothing here.
std::optional<Message> minutesOrSecondsOver59(std::string_view text);

} // namespace gridvane

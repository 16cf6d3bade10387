// Angle text: reading typed degree-minute-second text into arc-seconds and writing arc-seconds
// back as degree-minute-second text. Angles are arc-seconds (double) throughout.
#pragma once

#include "support/message.h"

#include <optional>
#include <string>
#include <string_view>

namespace gridvane {

// The value DMSToSeconds answers a rejected text with.
inline constexpr double kRejectedAngle = -999.0;

// Reads one typed angle into seconds. Accepted forms:
//   "116 12 37.251" (three fields separated by blanks, TABs or colons),
//   "1161237.251"   (DDDMMSS.*, one number of 360 or more),
//   "116.1237251"   (DDD.MMSS, one number below 360).
// A leading "-" negates. Blanks around the text are ignored; empty text reads as 0.
// A rejected text gives exactly kRejectedAngle and the message the user is to see.
double DMSToSeconds(std::string_view text, std::optional<Message> &message);

// Writes seconds as "D MM SS.fff" with n decimals of seconds, "-" in front when the value is
// negative (decided on the unrounded value). Halves round towards plus infinity.
void SecondsToDMS(double seconds, std::string &text, int n);
std::string SecondsToDMS(double seconds, int n);

// The same text without any sign: a negative angle is written as its magnitude.
void 角度转换3(double JiaoDu, std::string &LBtext, int DPLong);

// A forgiving reader that never fails: runs of digits and "." form fields, anything else
// separates them; the first three fields are degrees, minutes, seconds (missing ones read 0).
void LooseDMSToSeconds(std::string_view text, double &seconds);

// Int(value * 10^n + 0.5) / 10^n as text with at most 15 significant digits, no trailing
// zeros, a leading blank for non-negative values.
std::string RoundToStr(double value, int n);

} // namespace gridvane

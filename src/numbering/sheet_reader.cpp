/*
 * Reads typed sheet numbers into SheetFields and turns each rejection into a Message from
 * readingMessage's numbered texts. The numbers it reads are new ten-character ones,
 * three-character 1:1,000,000 ones, hyphenated old ones, and the 10- or 12-character numbers of
 * the large scales. readSheetNumber strips blanks and, for non-ASCII text, maps full-width forms
 * to ASCII. It then reads an old number if the text has a '-' and a new one otherwise, and writes
 * the cleaned text back. The readers are templates over the character type, so ASCII input is read
 * as std::string and other input as std::u32string. Large-scale numbers go through
 * isLargeScaleNumber and readLargeScaleNumber, which clean the same way but parse the digits
 * strictly.
 */
#include "numbering/sheet_reader.h"

#include "numbering/scale_table.h"

#include "support/legacy_numbers.h"
#include "support/utf8.h"

#include <string_view>

namespace gridvane {

// Each known number gives one critical message with an Ok button. A number with no case, such as 6
// or anything above 18, gives a default-constructed Message.
Message readingMessage(int number) {
    auto critical = [](const char *text, const char *title) {
        return Message{text, title, MessageIcon::Critical, MessageButtons::Ok};
    };
    switch (number) {
    case 1:
        return critical("请输入图号！", "图号错误");
    case 2:
        return critical("图号首位应为字母A...Z。", "图号错误");
    case 3:
        return critical("图号错误！旧图号中间加 - ，如： K-49-144-(1) ；\r\n\r\n"
                        "　　　　　新图号应为10个字符长，如： K49E001002 。",
                        "图号错误");
    case 4:
        return critical("新图号错误！列数要介于１和６０之间！”。", "图号错误");
    case 5:
        return critical("没有该比例尺。", "提示");
    case 7:
        return critical("图号长度错误！", "旧图号错误");
    case 8:
        return critical("图号第 1 位错误！应为字母A...Z 或比例尺对应图号格式错误！", "旧图号错误");
    case 9:
        return critical("图号第 2 位错误！应为数字1...60 或比例尺对应图号格式错误！", "旧图号错误");
    case 10:
        return critical("图号第 3 位错误！应为字母A...D 或比例尺对应图号格式错误！", "旧图号错误");
    case 11:
        return critical("图号第 3 位错误！应为数字[1]...[16] 或比例尺对应图号格式错误！",
                        "旧图号错误");
    case 12:
        return critical("图号第 3 位错误！应为数字1...144 或比例尺对应图号格式错误！",
                        "旧图号错误");
    case 13:
        return critical("图号第 4 位错误！应为字母A...D 或比例尺对应图号错误！", "旧图号错误");
    case 14:
        return critical("图号第 4 位错误！应为字母A...D 或比例尺对应图号格式错误！", "旧图号错误");
    case 15:
        return critical("图号第 5 位错误！应为数字1...4 或比例尺对应图号格式错误！", "旧图号错误");
    case 16:
        return critical("图号第 4 位错误！应为数字(1)...(64) 或比例尺对应图号格式错误！",
                        "旧图号错误");
    case 17:
        return critical("图号错误！", "旧图号错误");
    case 18:
        return critical("图号第 5 位错误！应为字母 a...d 或比例尺对应图号格式错误！", "旧图号错误");
    default:
        return Message{};
    }
}

namespace {

// The northernmost 1:1,000,000 row of the grid: "Y", 96..100 deg N.
constexpr int kLastRowLetter = 'Y';

// The code of a character as the tests of the reading see it: ASCII characters have their
// ASCII code; every other character counts as -1, outside every range that is tested.
template <typename Ch> int codeOf(Ch c) {
    // The cast to uint32_t makes a negative signed char (a byte of a multi-byte UTF-8 character)
    // huge as well, so it also counts as -1.
    return static_cast<uint32_t>(c) < 0x80 ? int(c) : -1;
}
template <typename Ch> Ch upper(Ch c) {
    // Only ASCII a..z change; full-width or other letters are left as they are.
    return (c >= 'a' && c <= 'z') ? Ch(c - 'a' + 'A') : c;
}
template <typename Ch> int upperCode(Ch c) {
    return codeOf(upper(c));
}
// Code of the first character of a part, upper-cased; an empty part has no character.
template <typename Ch> int firstUpperCode(std::basic_string_view<Ch> s) {
    // -1 for an empty part keeps it below 'A' and so outside the row-letter range.
    return s.empty() ? -1 : upperCode(s[0]);
}

// Reads a field as a number: decimal text rounded halves-to-even into 16 bits; anything else 0.
template <typename Ch> int16_t numberOf(std::basic_string_view<Ch> s) {
    // Fields of up to eight characters are copied to a stack buffer; longer ones go to a
    // std::string. Either way, any non-ASCII character gives 0, as does text that toInt16 cannot
    // read. Every caller's range starts at 1, so 0 is always reported as a wrong field.
    char small[8];
    if (s.size() <= sizeof small) {
        size_t n = 0;
        for (Ch c : s) {
            if (static_cast<uint32_t>(c) >= 0x80)
                return 0;
            small[n++] = static_cast<char>(c);
        }
        return legacy::toInt16(std::string_view(small, n)).value_or(0);
    }
    std::string ascii;
    ascii.reserve(s.size());
    for (Ch c : s) {
        if (static_cast<uint32_t>(c) >= 0x80)
            return 0;
        ascii.push_back(static_cast<char>(c));
    }
    return legacy::toInt16(ascii).value_or(0);
}

// A lettered field: one character, whose upper-cased code less 64 is the field's value ("A" is
// 1). Anything after that character ("Dxyz") makes the field wrong: it gives 0, outside every
// range, rather than being dropped.
template <typename Ch> int16_t letterField(std::basic_string_view<Ch> s) {
    // Worked examples: "B" gives 66 - 64 = 2, "b" also gives 2 after upper-casing, and "1" gives
    // 49 - 64 = -15.
    if (s.size() != 1)
        return 0;
    return static_cast<int16_t>(upperCode(s[0]) - 64);
}

template <typename Ch> bool contains(std::basic_string_view<Ch> s, char c) {
    return s.find(static_cast<Ch>(c)) != std::basic_string_view<Ch>::npos;
}

template <typename Ch>
std::optional<Message> readNew(std::basic_string<Ch> &t, SheetFields &f, bool &extended) {
    using View = std::basic_string_view<Ch>;
    // The text is upper-cased in place, so the caller gets the upper-cased number back even when
    // reading fails.
    for (auto &c : t)
        c = upper(c);
    // The row letter must name a 1:1,000,000 row of the grid ("A".."Y", 0..100 deg N); "Z" would
    // lie beyond it.
    if (t.empty() || codeOf(t[0]) < 'A' || codeOf(t[0]) > kLastRowLetter)
        return readingMessage(2);
    // Only the full form ("K49E001002") and the 1:1,000,000 short form ("K49") are accepted.
    if (t.size() != 10 && t.size() != 3)
        return readingMessage(3);
    View v(t);
    // "K49" becomes "K49A001001", the whole 1:1,000,000 sheet at row 1 and column 1; the view is
    // rebuilt because push_back may move the string's storage.
    if (t.size() == 3) {
        int16_t col = numberOf(v.substr(1, 2));
        if (col < 1 || col > 60)
            return readingMessage(4);
        for (char c : std::string_view("A001001"))
            t.push_back(static_cast<Ch>(c));
        extended = true;
        v = View(t);
    }
    f.direction = Direction::NewOld;
    f.rowLetter = static_cast<char>(t[0]);
    f.C = numberOf(v.substr(1, 2));
    // A column outside 1..60 names no sheet, in the ten-character form as in the short one.
    if (f.C < 1 || f.C > 60)
        return readingMessage(4);
    // Rows are characters 4..6 and columns 7..9; 0 means a field that is not a number, since
    // numberOf gives 0 for those.
    f.r = numberOf(v.substr(4, 3));
    f.c = numberOf(v.substr(7, 3));
    if (f.r == 0 || f.c == 0)
        return readingMessage(3);
    // Only 'A'..'H' are read here, so 'E' gives k 5; the letters 'I'..'K' are left to
    // readLargeScaleNumber.
    int code = codeOf(t[3]);
    if (code < 'A' || code > 'H')
        return readingMessage(5);
    f.k = code - 64;
    return std::nullopt;
}

template <typename Ch>
std::optional<Message> readOld(std::basic_string_view<Ch> t, SheetFields &f) {
    using View = std::basic_string_view<Ch>;
    // Splits on '-' into at most five parts; "K-49-144-(1)" gives four. A sixth part, or fewer
    // than two, gives message 7.
    View parts[5];
    size_t count = 0, start = 0;
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == Ch('-')) {
            if (count == 5)
                return readingMessage(7);
            parts[count++] = t.substr(start, i - start);
            start = i + 1;
        }
    }
    if (count < 2)
        return readingMessage(7);

    // The scale follows from the part count and brackets. Two parts give 1. Three parts give 3
    // with "[" and "]", 2 when the last character is above '9' ("J-50-B"), and 4 otherwise. Four
    // parts give 7 with parentheses and 5 without; five parts give 8 and 6 the same way. The
    // bracket tests look at the whole text, not one part.
    int k = 1;
    if (count == 3) {
        if (contains(t, '[') && contains(t, ']'))
            k = 3;
        else
            k = codeOf(t.back()) > '9' ? 2 : 4;
    } else if (count == 4) {
        k = (contains(t, '(') && contains(t, ')')) ? 7 : 5;
    } else if (count == 5) {
        k = (contains(t, '(') && contains(t, ')')) ? 8 : 6;
    }

    // The first field is the row letter alone; "KX" or "K4" is not a row of the grid.
    int first = firstUpperCode(parts[0]);
    // "KX" fails on length and "4" on range, both with message 8.
    if (parts[0].size() != 1 || first < 'A' || first > kLastRowLetter)
        return readingMessage(8);
    f.direction = Direction::OldNew;
    f.rowLetter = static_cast<char>(first);
    f.k = k;
    f.C = numberOf(parts[1]);
    if (f.C < 1 || f.C > 60)
        return readingMessage(9);

    auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    switch (k) {
    case 1:
        break;
    case 2:
        f.q = letterField(parts[2]);
        if (!inRange(f.q, 1, 4))
            return readingMessage(10);
        break;
    case 3: {
        View p3 = parts[2];
        // The inner text is the part without its first and last characters, whatever they are:
        // "[12]" gives "12", and "x12y" is read the same way.
        View inner = p3.size() >= 2 ? p3.substr(1, p3.size() - 2) : View();
        f.q = numberOf(inner);
        if (!inRange(f.q, 1, 16))
            return readingMessage(11);
        break;
    }
    case 4:
        f.N = numberOf(parts[2]);
        if (!inRange(f.N, 1, 144))
            return readingMessage(12);
        break;
    case 5: {
        f.N = numberOf(parts[2]);
        if (!inRange(f.N, 1, 144))
            return readingMessage(12);
        int q = letterField(parts[3]);
        // Digits stand for letters here: "1" gives -15 + 16 = 1 and "4" gives 4, while "0" gives 0
        // and "5" gives 5, both rejected by the range test.
        if (q < 0)
            q += 16; // "1".."4" stand for "A".."D"
        f.q = static_cast<int16_t>(q);
        if (!inRange(f.q, 1, 4))
            return readingMessage(13);
        break;
    }
    case 6:
        f.N = numberOf(parts[2]);
        if (!inRange(f.N, 1, 144))
            return readingMessage(12);
        f.q = letterField(parts[3]);
        if (!inRange(f.q, 1, 4))
            return readingMessage(14);
        f.m = numberOf(parts[4]);
        if (!inRange(f.m, 1, 4))
            return readingMessage(15);
        break;
    case 7: {
        f.N = numberOf(parts[2]);
        if (!inRange(f.N, 1, 144))
            return readingMessage(12);
        // Every parenthesis anywhere in the part is dropped, so "(1)" and "1)" both read as 1.
        std::basic_string<Ch> p4;
        for (Ch c : parts[3])
            if (c != Ch('(') && c != Ch(')'))
                p4.push_back(c);
        f.p = numberOf(View(p4));
        if (!inRange(f.p, 1, 64))
            return readingMessage(16);
        break;
    }
    case 8: {
        // k 8 is chosen only when both '(' and ')' occur, so both finds succeed. "K-49-144-)1(-a"
        // gives message 17.
        if (t.find(Ch(')')) < t.find(Ch('(')))
            return readingMessage(17);
        f.N = numberOf(parts[2]);
        if (!inRange(f.N, 1, 144))
            return readingMessage(12);
        // Unlike case 7, at most one parenthesis is stripped from each end.
        View p4 = parts[3];
        if (!p4.empty() && p4.front() == Ch('('))
            p4.remove_prefix(1);
        if (!p4.empty() && p4.back() == Ch(')'))
            p4.remove_suffix(1);
        f.p = numberOf(p4);
        if (!inRange(f.p, 1, 64))
            return readingMessage(16);
        // letterField upper-cases, so "a".."d" give 1..4 even though readOld never changes the
        // case of the text.
        f.d = letterField(parts[4]);
        if (!inRange(f.d, 1, 4))
            return readingMessage(18);
        break;
    }
    }
    return std::nullopt;
}

template <typename Ch>
std::optional<Message> readCleaned(std::basic_string<Ch> &t, SheetFields &f) {
    // Old numbers are read through a view, so their text keeps its case; new numbers are
    // upper-cased by readNew.
    if (t.find(Ch('-')) != std::basic_string<Ch>::npos)
        return readOld(std::basic_string_view<Ch>(t), f);
    bool extended = false;
    return readNew(t, f, extended);
}

// Full-width forms that typed sheet numbers use, mapped to ASCII; 0 for any other character.
char32_t asciiOfFullWidth(char32_t c) {
    // Only full-width digits, capitals, lower-case a..d, brackets, parentheses and the
    // hyphen-minus are mapped. Any other full-width character comes back as 0, so the caller keeps
    // it unchanged and it later counts as -1.
    switch (c) {
    case 0xFF08:
        return '(';
    case 0xFF09:
        return ')';
    case 0xFF3B:
        return '[';
    case 0xFF3D:
        return ']';
    case 0xFF0D:
        return '-';
    default:
        break;
    }
    if (c >= 0xFF10 && c <= 0xFF19)
        return '0' + (c - 0xFF10);
    if (c >= 0xFF21 && c <= 0xFF3A)
        return 'A' + (c - 0xFF21);
    if (c >= 0xFF41 && c <= 0xFF44)
        return 'a' + (c - 0xFF41);
    return 0;
}

// The characters of a typed number without blanks, TABs, line breaks and ideographic spaces,
// the full-width forms sheet numbers use turned into ASCII.
std::u32string cleanedCharacters(const std::string &text) {
    // Other non-ASCII characters are kept, and the readers then reject them through their -1 code.
    std::u32string t;
    for (char32_t c : utf8::decode(text)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x3000)
            continue;
        char32_t a = asciiOfFullWidth(c);
        t.push_back(a != 0 ? a : c);
    }
    return t;
}

} // namespace

std::optional<Message> readSheetNumber(std::string &text, SheetFields &fields) {
    // Only spaces count as blank here. A text of TABs passes, is cleaned to nothing, and gets
    // message 2 from readNew's empty test.
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return readingMessage(1);

    // This path avoids decoding. The text is replaced by its cleaned form even when reading fails.
    if (utf8::isAscii(text)) {
        // Common case: no full-width forms possible; remove blanks, TAB, CR and LF.
        std::string t;
        t.reserve(text.size());
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                t.push_back(c);
        auto msg = readCleaned(t, fields);
        text = std::move(t);
        return msg;
    }

    // The re-encoded text written back has its full-width forms already turned into ASCII.
    std::u32string t = cleanedCharacters(text);
    auto msg = readCleaned(t, fields);
    text = utf8::encode(t);
    return msg;
}

namespace {

// Returns false, leaving the text untouched, when it is empty or all spaces; otherwise it replaces
// the text with the cleaned characters.
bool cleanText(std::string &text) {
    if (text.find_first_not_of(' ') == std::string::npos)
        return false;
    text = utf8::encode(cleanedCharacters(text));
    return true;
}

Message largeFormatMessage() {
    return Message{"图号错误！1：2000 的新图号应为10个字符长，如： J50I001001 ；"
                   "1：1000 和 1：500 的新图号应为12个字符长，如： J50J00010001 。",
                   "图号错误", MessageIcon::Critical, MessageButtons::Ok};
}

} // namespace

// Works on a copy, so the caller's text is unchanged. "J50J00010001" gives true; any '-' marks an
// old number and gives false.
bool isLargeScaleNumber(const std::string &typed) {
    std::string t = typed;
    if (!cleanText(t) || t.size() < 4 || t.find('-') != std::string::npos)
        return false;
    const char letter = upper(t[3]);
    return letter >= 'I' && letter <= 'K';
}

std::optional<Message> readLargeScaleNumber(std::string &text, SheetFields &f) {
    if (!cleanText(text))
        return readingMessage(1);
    for (auto &c : text)
        c = upper(c);
    std::string_view t(text);
    if (t.empty() || t[0] < 'A' || t[0] > kLastRowLetter)
        return readingMessage(2);
    // The scale must be one of I, J or K, and the length must be 4 + 2 × digits: 10 at I, 12 at J
    // and K.
    auto k = t.size() >= 4 ? ScaleTable::indexOfAnyLetter(t[3]) : std::nullopt;
    if (!k || !ScaleTable::isLarge(*k))
        return largeFormatMessage();
    const size_t digits = static_cast<size_t>(ScaleTable::digits(*k));
    if (t.size() != 4 + 2 * digits)
        return largeFormatMessage();
    // Digits only: a sign, a point or any other character gives -1. Fields have at most four
    // digits, so v stays at or below 9999.
    auto number = [](std::string_view field) {
        int v = 0;
        for (char c : field) {
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const int C = number(t.substr(1, 2));
    if (C < 1 || C > 60)
        return readingMessage(4);
    // A row or column of zero, such as "0000", is rejected together with the non-numeric ones.
    const int r = number(t.substr(4, digits)), c = number(t.substr(4 + digits, digits));
    if (r < 1 || c < 1)
        return Message{"图号错误！行号和列号应为数字，1：2000 各3位，1：1000 和 1：500 各4位。",
                       "图号错误", MessageIcon::Critical, MessageButtons::Ok};
    // The limit is perMillion: 576 at I, 1152 at J and 2304 at K, so row 1153 at J is refused.
    const int limit = ScaleTable::perMillion(*k);
    if (r > limit || c > limit)
        return Message{"比例尺为 1:" + legacy::numberText(ScaleTable::denominator(*k)) +
                           " 的图号行列数最大不超过 " + std::to_string(limit) + " ！",
                       "行列号错误", MessageIcon::Critical, MessageButtons::Ok};
    // The fields are reset first, so no q, N, p, m or d left from an earlier reading survives.
    f = SheetFields{};
    f.direction = Direction::NewOld;
    f.rowLetter = t[0];
    f.C = static_cast<int16_t>(C);
    f.k = *k;
    f.r = static_cast<int16_t>(r);
    f.c = static_cast<int16_t>(c);
    return std::nullopt;
}

// A fixed message with no fields; it lists the three large scales.
Message noOldNumberMessage() {
    return Message{"1：2000、1：1000 和 1：500 的图幅没有旧图号。", "提示", MessageIcon::Critical,
                   MessageButtons::Ok};
}

} // namespace gridvane

#include "tasks/sheet_lists.h"

#include "geodesy/angle_text.h"
#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace gridvane {

namespace {
Message cornerError(const char *text) {
    return Message{text, "", MessageIcon::Critical, MessageButtons::Ok};
}
// A corner whose whole degrees exceed 180 is refused, for the latitude as for the longitude.
// Compared on the value itself, so that NaN, infinities and values beyond any integer are
// refused as well instead of reaching the walk.
bool beyond180(double v) {
    return !(v < 181.0 * 3600.0);
}

// The 32-bit count estimate from two factors; clamped so that a wild input cannot overflow.
long long estimateOf(double rows, double columns) {
    double e = rows * columns;
    if (!(e < 2147483647.0))
        return 2147483647;
    return e < 0 ? 0 : static_cast<long long>(e);
}
} // namespace

std::optional<Message> checkLowerLeft(double ldL, double ldB) {
    if (ldL < 0 || ldB < 0)
        return cornerError("左下经纬度为负，请重新输入！");
    if (beyond180(ldL) || beyond180(ldB))
        return cornerError("左下经纬度错误，请重新输入！");
    return std::nullopt;
}

std::optional<Message> checkUpperRight(double ruL, double ruB) {
    if (ruL < 0 || ruB < 0)
        return cornerError("右上经纬度为负，请重新输入！");
    if (beyond180(ruL) || beyond180(ruB))
        return cornerError("右上经纬度错误，请重新输入！");
    return std::nullopt;
}

std::optional<Message> checkCornerOrder(double ldL, double ldB, double ruL, double ruB) {
    if (ruL < ldL)
        return cornerError("右边经度不能小于左边经度，请重新输入！");
    if (ruB < ldB)
        return cornerError("上边纬度不能小于下边纬度，请重新输入！");
    return std::nullopt;
}

std::optional<Message> checkRegion(double ldL, double ldB, double ruL, double ruB) {
    if (auto m = checkLowerLeft(ldL, ldB))
        return m;
    if (auto m = checkUpperRight(ruL, ruB))
        return m;
    return checkCornerOrder(ldL, ldB, ruL, ruB);
}

std::optional<Message> checkRegionOnGrid(double ldL, double ldB, double ruL, double ruB) {
    if (beyond180(std::fabs(ldL)) || beyond180(std::fabs(ldB)))
        return cornerError("左下经纬度错误，请重新输入！");
    if (beyond180(std::fabs(ruL)) || beyond180(std::fabs(ruB)))
        return cornerError("右上经纬度错误，请重新输入！");
    if (auto m = checkCornerOrder(ldL, ldB, ruL, ruB))
        return m;
    if (!boxOnSheetGrid(ldL / 3600, ldB / 3600, ruL / 3600, ruB / 3600))
        return cornerError((std::string("范围超出图幅网格（") + kGridText + "）").c_str());
    return std::nullopt;
}

SheetWalk regionWalk(double ldL, double ldB, double ruL, double ruB, int k) {
    SheetWalk w;
    w.k = k;
    w.ruL = ruL;
    w.ruB = ruB;
    // The first sheet: the arithmetic of LocateTH without its range checks.
    char row[kRowPart], column[kColumnPart], number[ScaleTable::kLongestNumber];
    if (rowPart(ldB, k, row) && columnPart(ldL, k, false, column)) {
        w.firstSheet.assign(number, joinSheetNumber(row, column, k, number));
    } else {
        w.firstSheet = "-1";
    }
    std::string th = w.firstSheet;
    if (!placeSheet(th, w.L0, w.B0)) {
        w.L0 = ldL;
        w.B0 = ldB;
    }
    const double dL = ScaleTable::lonSpan(k), dB = ScaleTable::latSpan(k);
    w.estimate = estimateOf(std::floor((ruB - w.B0) / dB) + 1, std::floor((ruL - w.L0) / dL) + 1);
    return w;
}

std::optional<SheetWalk> containedWalk(const std::string &newNumber, int t) {
    std::string th = newNumber;
    SheetWalk w;
    if (!placeSheet(th, w.L0, w.B0))
        return std::nullopt;
    char letter = th[3] >= 'a' && th[3] <= 'z' ? static_cast<char>(th[3] - 32) : th[3];
    int g = *ScaleTable::indexOfAnyLetter(letter);
    w.k = t;
    w.ruL = w.L0 + ScaleTable::lonSpan(g);
    w.ruB = w.B0 + ScaleTable::latSpan(g);
    w.estimate = estimateOf(std::floor((w.ruB - w.B0) / ScaleTable::latSpan(t)),
                            std::floor((w.ruL - w.L0) / ScaleTable::lonSpan(t)));
    w.firstSheet = LocateCornerTH(w.L0, w.B0, t);
    return w;
}

Message estimateQuestion(long long estimate) {
    return Message{"大约包含有：" + legacy::numberText(estimate) +
                       " 个图号，计算时间要很久，继续进行吗？",
                   "提示！", MessageIcon::None, MessageButtons::YesNo};
}

Message regionFileQuestion() {
    return Message{"输出数据量较大，是否直接保存到文件？", "重要提示！", MessageIcon::Question,
                   MessageButtons::YesNoCancel};
}

Message containedFileQuestion() {
    return Message{"输出数据量较大，在计算结果内显示不完整，超出部分会丢失，是否保存到文件？",
                   "重要提示！", MessageIcon::Question, MessageButtons::YesNoCancel};
}

Message fileWrittenMessage(long long count, const std::string &path) {
    return Message{"计算结束，共算出" + legacy::numberText(count) + "个图号！" + kCrLf + "在“" +
                       path + "”文件内。",
                   "", MessageIcon::None, MessageButtons::Ok};
}

SheetGrid::SheetGrid(const SheetWalk &w) : m_k(w.k) {
    const double dL = ScaleTable::lonSpan(m_k), dB = ScaleTable::latSpan(m_k);
    // Corners are reached by adding the span again and again, from the first sheet's corner,
    // as the list has always been formed; every caller sees the same corners.
    for (double L = w.L0;;) {
        Column c;
        c.L = L;
        c.ok = columnPart(L, m_k, true, c.part);
        m_columns.push_back(c);
        L += dL;
        if (!(L < w.ruL))
            break;
    }
    for (double B = w.B0;;) {
        Row r;
        r.B = B;
        r.ok = rowPart(B, m_k, r.part);
        m_rows.push_back(r);
        B += dB;
        if (!(B < w.ruB))
            break;
    }
}

std::string_view SheetGrid::newNumber(const Row &r, const Column &c,
                                      char buffer[ScaleTable::kLongestNumber]) const {
    if (!r.ok || !c.ok)
        return "-1";
    return std::string_view(buffer, joinSheetNumber(r.part, c.part, m_k, buffer));
}

std::string SheetGrid::number(long long index, bool oldNumbers) const {
    const long long width = static_cast<long long>(m_columns.size());
    const Row &r = m_rows[static_cast<size_t>(index / width)];
    const Column &c = m_columns[static_cast<size_t>(index % width)];
    char buffer[ScaleTable::kLongestNumber];
    std::string number(newNumber(r, c, buffer));
    if (!oldNumbers)
        return number;
    std::string old;
    ConvertTH(number, old);
    return old;
}

namespace {

int digitsOf(const char *p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// Whole rows of a walk as text, for sinks that take lines: the numbers of a row written one
// after another, each followed by the line end. A row is formed this way only where every sheet
// in it has a number the conversion accepts (a row of the grid, a column 1..60, row and column
// within the scale's limits): there the text is exactly what the sheets one by one would give.
class RowText {
public:
    RowText(const SheetGrid &grid, int k, bool oldNumbers, std::string_view lineEnd)
        : m_k(k), m_old(oldNumbers), m_end(lineEnd) {
        const int limit = ScaleTable::perMillion(k);
        m_columnsOk = true;
        const int digits = ScaleTable::digits(k);
        for (const SheetGrid::Column &c : grid.columns()) {
            const int zone = digitsOf(c.part, 2), column = digitsOf(c.part + 2, digits);
            m_zone.push_back(zone);
            m_column.push_back(column);
            m_columnsOk = m_columnsOk && c.ok && zone >= 1 && zone <= 60 && column >= 1 &&
                          column <= limit && (k != 1 || column == 1);
        }
        if (!m_old) {
            // Every line of a row differs from the template only in the row's four characters.
            char number[ScaleTable::kLongestNumber];
            const SheetGrid::Row blank{0, true, {' ', ' ', ' ', ' ', ' '}};
            for (const SheetGrid::Column &c : grid.columns()) {
                m_template.append(grid.newNumber(blank, c, number));
                m_template.append(m_end);
            }
        }
    }

    // The row's lines, or false when the row must go sheet by sheet.
    bool form(const SheetGrid::Row &row, std::string &text) const {
        if (!formsRow(row))
            return false;
        const char letter = row.part[0];
        const int r = digitsOf(row.part + 1, ScaleTable::digits(m_k));
        if (!m_old) {
            text = m_template;
            const size_t digits = static_cast<size_t>(ScaleTable::digits(m_k));
            const size_t stride = 4 + 2 * digits + m_end.size();
            for (size_t at = 0; at < text.size(); at += stride) {
                text[at] = letter;
                std::memcpy(&text[at + 4], row.part + 1, digits);
            }
            return true;
        }
        // Formed in place: the row's text is sized for the longest numbers, then cut.
        text.resize(m_zone.size() * (kLongestOldNumber + m_end.size()));
        char *p = text.data();
        for (size_t j = 0; j < m_zone.size(); ++j) {
            p += oldNumberInto(letter, m_zone[j], m_k, r, m_column[j], p);
            std::memcpy(p, m_end.data(), m_end.size());
            p += m_end.size();
        }
        text.resize(static_cast<size_t>(p - text.data()));
        return true;
    }

private:
    bool formsRow(const SheetGrid::Row &row) const {
        if (!m_columnsOk || !row.ok)
            return false;
        const char letter = row.part[0];
        const int r = digitsOf(row.part + 1, ScaleTable::digits(m_k));
        const int limit = ScaleTable::perMillion(m_k);
        return letter >= 'A' && letter <= 'Y' && r >= 1 && r <= limit && (m_k != 1 || r == 1);
    }

    int m_k;
    bool m_old;
    std::string_view m_end;
    bool m_columnsOk = true;
    std::vector<int> m_zone, m_column;
    std::string m_template;
};

} // namespace

long long walkSheets(const SheetWalk &w, const WalkOptions &options, SheetSink &sink) {
    // Rows and columns are formed once; their count is bounded by the rectangle's height and
    // width, not by the length of the list.
    const SheetGrid grid(w);
    const std::string_view lineEnd = sink.lineEnd();
    std::optional<RowText> rows;
    if (!lineEnd.empty())
        rows.emplace(grid, w.k, options.oldNumbers, lineEnd);
    const long long width = static_cast<long long>(grid.columns().size());
    long long n = 0;
    char number[ScaleTable::kLongestNumber];
    std::string th, old, text;
    for (const SheetGrid::Row &r : grid.rows()) {
        if (sink.failed())
            break;
        if (rows && rows->form(r, text)) {
            sink.lines(text, width);
            n += width;
            if (options.onProgress)
                options.onProgress(n);
            continue;
        }
        for (const SheetGrid::Column &c : grid.columns()) {
            std::string_view out = grid.newNumber(r, c, number);
            if (options.oldNumbers) {
                th.assign(out);
                if (auto msg = ConvertTH(th, old)) {
                    if (options.onRejection)
                        options.onRejection(*msg);
                }
                out = old;
            }
            ++n;
            sink.sheet(out, c.L, r.B);
            if (options.onProgress)
                options.onProgress(n);
            if (sink.failed())
                return n;
        }
    }
    return n;
}

ListLines::ListLines(const std::string &header, const SheetWalk &walk, bool oldNumbers)
    : m_grid(walk), m_old(oldNumbers) {
    text::LineSplitter split(header);
    std::string_view line;
    while (split.next(line))
        m_head.emplace_back(line);
    m_head.emplace_back(); // the empty line under the header
    m_count = countLine(m_grid.count());
}

long long ListLines::size() const {
    return static_cast<long long>(m_head.size()) + m_grid.count() + 2;
}

std::string ListLines::line(long long i) const {
    const long long head = static_cast<long long>(m_head.size());
    if (i < head)
        return m_head[static_cast<size_t>(i)];
    i -= head;
    if (i < m_grid.count())
        return m_grid.number(i, m_old);
    return i == m_grid.count() ? std::string() : m_count;
}

std::string regionHeader(double ldL, double ldB, double ruL, double ruB, int k) {
    return "经度：" + SecondsToDMS(ldL, 4) + " 与 " + SecondsToDMS(ruL, 4) + kCrLf + "纬度： " +
           SecondsToDMS(ldB, 4) + " 与 " + SecondsToDMS(ruB, 4) + kCrLf + "之间包含比例尺为 1：" +
           ScaleTable::denominatorText(k) + " 的图号有：" + kCrLf;
}

std::string containedHeader(const std::string &shownNumber, int t) {
    return "图号：" + shownNumber + kCrLf + "包含比例尺为 1：" + ScaleTable::denominatorText(t) +
           " 的图号有：" + kCrLf;
}

std::string countLine(long long n) {
    return "共：" + legacy::numberText(n) + " 幅。";
}

} // namespace gridvane

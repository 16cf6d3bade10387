// The region list (every sheet of a scale covering a rectangle) and the contained-sheets list
// (every sheet of a scale inside a sheet): the first sheet, the count estimate, the questions
// the pages ask, the walk over the sheets and the texts around the list.
//
// The walk streams: each sheet goes to a sink as it is formed, so a list of any length runs in
// constant memory. Rows run from south to north, sheets within a row from west to east; a sheet
// is listed when its south-west corner lies west of the right bound and south of the upper
// bound, with the first row and column in any case.
#pragma once

#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "support/message.h"
#include "support/text_file.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridvane {

struct SheetWalk {
    int k = 0;               // scale index of the listed sheets
    double L0 = 0, B0 = 0;   // south-west corner of the first sheet, seconds
    double ruL = 0, ruB = 0; // bounds, seconds
    long long estimate = 0;  // the count estimate shown in the question
    std::string firstSheet;  // new number of the first sheet
};

// Checks of the region page's corners, seconds, each with its own message (error icon).
std::optional<Message> checkLowerLeft(double ldL, double ldB);
std::optional<Message> checkUpperRight(double ruL, double ruB);
std::optional<Message> checkCornerOrder(double ldL, double ldB, double ruL, double ruB);
// All three, in that order.
std::optional<Message> checkRegion(double ldL, double ldB, double ruL, double ruB);
// A rectangle as the library's faces take it (seconds): corners the region page could read at
// all, in order, and on the sheet grid (which reaches west of 0° and stops at 88°N).
std::optional<Message> checkRegionOnGrid(double ldL, double ldB, double ruL, double ruB);

// The walk of the region page: from the sheet holding the lower-left corner; the estimate
// counts the rows and columns up to the upper-right corner, both plus one.
SheetWalk regionWalk(double ldL, double ldB, double ruL, double ruB, int k);

// The walk of the contained-sheets page for the sheet `newNumber` (ten characters) at scale t;
// the estimate has no added one (exact for a larger scale, 1 for the same, 0 for a smaller).
// Nothing when the number cannot be placed.
std::optional<SheetWalk> containedWalk(const std::string &newNumber, int t);

// Questions and thresholds of the two pages.
inline constexpr long long kRegionAskAbove = 3000;
inline constexpr long long kContainedAskAbove = 2000;
inline constexpr long long kRegionProgressAbove = 1000;
inline constexpr long long kContainedProgressAbove = 100;
// A list above this many sheets is offered for writing straight to a file.
inline long long fileOfferAbove(bool newNumbers) {
    return newNumbers ? 10000 : 8000;
}
Message estimateQuestion(long long estimate);
Message regionFileQuestion();
Message containedFileQuestion();
Message fileWrittenMessage(long long count, const std::string &path);

// Receives the sheets of a walk.
class SheetSink {
public:
    virtual ~SheetSink() = default;
    // number: new number, or the old one (or "-1") when old numbers are listed.
    // L, B: the sheet's south-west corner, seconds.
    virtual void sheet(std::string_view number, double L, double B) = 0;
    // A sink that writes each number as a line can say so by the line end it writes: the walk
    // then hands it whole rows of sheets at once, as `count` lines of "number<line end>" (the
    // numbers sheet() would get, in the same order), wherever no sheet of the row is refused.
    virtual std::string_view lineEnd() const { return {}; }
    virtual void lines(std::string_view text, long long count) {
        (void)text;
        (void)count;
    }
    // True once the sink cannot take more (its output failed): the walk stops there.
    virtual bool failed() const { return false; }
};

struct WalkOptions {
    bool oldNumbers = false;
    // Each sheet's conversion to its old number that is rejected (listed as "-1").
    std::function<void(const Message &)> onRejection;
    // Called with the count so far, after every sheet or every row of sheets.
    std::function<void(long long)> onProgress;
};

// Walks the sheets into the sink; returns their number (those given before the sink failed).
long long walkSheets(const SheetWalk &walk, const WalkOptions &options, SheetSink &sink);

// The sheets of a walk as a grid of rows (south to north) and columns (west to east), their
// halves formed once: memory in proportion to the rectangle's height plus width, and any sheet
// of the list at hand by its place, as the walk lists it.
class SheetGrid {
public:
    struct Column {
        double L;
        bool ok;
        char part[kColumnPart];
    };
    struct Row {
        double B;
        bool ok;
        char part[kRowPart];
    };
    explicit SheetGrid(const SheetWalk &walk);
    const std::vector<Column> &columns() const { return m_columns; }
    const std::vector<Row> &rows() const { return m_rows; }
    long long count() const {
        return static_cast<long long>(m_rows.size()) * static_cast<long long>(m_columns.size());
    }
    // The new number of a sheet ("-1" outside what can be written), formed in `buffer`.
    std::string_view newNumber(const Row &r, const Column &c,
                               char buffer[ScaleTable::kLongestNumber]) const;
    // The number the list shows at place `index` (0 .. count() - 1): new, or old ("-1" when it
    // has none).
    std::string number(long long index, bool oldNumbers) const;

private:
    int m_k;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

// The lines of the result view for a list, each formed when asked for: the header lines, an
// empty line, the sheets, an empty line and the count line (ViewTextSink's text, line by line).
class ListLines {
public:
    ListLines(const std::string &header, const SheetWalk &walk, bool oldNumbers);
    long long size() const;
    std::string line(long long index) const;

private:
    SheetGrid m_grid;
    bool m_old;
    std::vector<std::string> m_head;
    std::string m_count;
};

// Texts around the list. Every line ends in CR LF, except the count line.
std::string regionHeader(double ldL, double ldB, double ruL, double ruB, int k);
std::string containedHeader(const std::string &shownNumber, int t);
std::string countLine(long long n); // "共： 24 幅。"

// Collects the list as the result view shows it: the header, an empty line, the sheets, an
// empty line and the count line.
class ViewTextSink : public SheetSink {
public:
    explicit ViewTextSink(std::string header) : m_text(std::move(header)) { m_text += kCrLf; }
    void sheet(std::string_view number, double, double) override {
        m_text.append(number);
        m_text += kCrLf;
    }
    std::string_view lineEnd() const override { return kCrLf; }
    void lines(std::string_view text, long long) override { m_text.append(text); }
    std::string finish(long long n) { return m_text + kCrLf + countLine(n); }

private:
    std::string m_text;
};

// Writes the list straight to a file as the pages' file mode does: the header lines, the sheets,
// an empty line and the count line, every line ended by CR LF, in GBK. For the contained-sheets
// page the header names the given sheet by its new number.
class FileListSink : public SheetSink {
public:
    explicit FileListSink(text::TextWriter &writer) : m_writer(writer) {}
    void begin(const std::string &header) { m_writer.write(header); }
    void sheet(std::string_view number, double, double) override { m_writer.writeLine(number); }
    std::string_view lineEnd() const override { return kCrLf; }
    void lines(std::string_view text, long long) override { m_writer.writeBytes(text); }
    bool failed() const override { return m_writer.failed(); }
    void finish(long long n) {
        m_writer.writeLine("");
        m_writer.writeLine(countLine(n));
    }

private:
    text::TextWriter &m_writer;
};

} // namespace gridvane

// A read-only view of very many lines that are formed when they come into sight: what the pages
// show of a list too long for an editable text view. Memory follows what is on screen, not the
// length of the list. The text can be selected (mouse, Shift, Ctrl+A) and copied (Ctrl+C or the
// context menu) exactly as an editable view would give it: lines joined by line feeds.
#pragma once

#include <QAbstractScrollArea>
#include <QFontMetrics>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gridvane {

// The lines a LineView shows.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual long long lineCount() const = 0;
    virtual QString line(long long index) const = 0;
};

// The lines of a text held whole (UTF-8, lines ended by LF or CR LF), found once: what a long
// result that was formed as one text shows through a LineView.
class TextLines : public LineSource {
public:
    explicit TextLines(std::string text);
    long long lineCount() const override { return static_cast<long long>(m_starts.size()); }
    QString line(long long index) const override;
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
    std::vector<size_t> m_starts;
};

class LineView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LineView(QWidget *parent = nullptr);
    ~LineView() override;

    void setSource(std::shared_ptr<const LineSource> source);
    const LineSource *source() const { return m_source.get(); }
    long long lineCount() const { return m_source ? m_source->lineCount() : 0; }

    // A place in the text: line and character.
    struct Position {
        long long line = 0;
        int column = 0;
        bool operator<(const Position &o) const {
            return line < o.line || (line == o.line && column < o.column);
        }
        bool operator==(const Position &o) const { return line == o.line && column == o.column; }
    };
    void select(Position from, Position to);
    void selectAll();
    bool hasSelection() const { return !(m_anchor == m_cursor); }
    // The selected text, lines joined by "\n".
    QString selectedText() const;
    // Copies the selection to the clipboard.
    void copy();
    // Where TABs align, in pixels (as QTextEdit's tab stop distance; 80 unless set).
    void setTabStopDistance(qreal pixels);
    qreal tabStopDistance() const { return m_tabStop; }
    // The first line in sight.
    long long firstVisibleLine() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int lineHeight() const;
    int visibleLines() const;
    void updateScrollBars();
    Position positionAt(const QPoint &p) const;
    // The x of a column of a line from the line's start, TABs expanded.
    int xAt(const QFontMetrics &fm, const QString &line, int column) const;
    void drawRange(QPainter &p, const QFontMetrics &fm, int x0, int baseline, const QString &line,
                   int from, int to) const;

    std::shared_ptr<const LineSource> m_source;
    Position m_anchor, m_cursor;
    int m_widest = 0; // the widest line seen so far, pixels
    qreal m_tabStop = 80;
};

} // namespace gridvane

// A read-only view of very many lines that are formed when they come into sight: what the pages
// show of a list too long for an editable text view. Memory follows what is on screen, not the
// length of the list. The text can be selected (mouse, Shift, Ctrl+A) and copied (Ctrl+C or the
// context menu) exactly as an editable view would give it: lines joined by line feeds.
#pragma once

#include <QAbstractScrollArea>

#include <functional>
#include <memory>

namespace gridvane {

// The lines a LineView shows.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual long long lineCount() const = 0;
    virtual QString line(long long index) const = 0;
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
    // The first line in sight.
    long long firstVisibleLine() const;
    void scrollToLine(long long line);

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

    std::shared_ptr<const LineSource> m_source;
    Position m_anchor, m_cursor;
    int m_widest = 0; // the widest line seen so far, pixels
};

} // namespace gridvane

/*
 * Shows a long list of lines by asking the LineSource only for the lines in sight, each time the
 * view is painted. TextLines is one such source: it finds every line start in a whole UTF-8 text
 * once. The vertical scroll bar counts lines and the horizontal one counts pixels. The horizontal
 * range grows as wider lines are painted and recorded in m_widest. Selection is an anchor and a
 * cursor Position, put in order wherever they are used. Painting, hit testing and width measuring
 * all go through xAt, so TAB expansion agrees everywhere.
 */
#include "shell/controls/line_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace gridvane {

namespace {
constexpr int kMargin = 4; // pixels between the frame and the text
}

TextLines::TextLines(std::string text) : m_text(std::move(text)) {
    // Each line starts at 0 or just after an LF: "a\nb\n" gives starts {0, 2, 4}, three lines with
    // an empty last one.
    m_starts.push_back(0);
    for (size_t at = m_text.find('\n'); at != std::string::npos; at = m_text.find('\n', at + 1))
        m_starts.push_back(at + 1);
}

QString TextLines::line(long long index) const {
    // The index must lie in [0, lineCount()); it is not checked here.
    const size_t start = m_starts[static_cast<size_t>(index)];
    // A line ends at its LF, which is one before the next start, or at the end of the text for the
    // last line.
    size_t end = static_cast<size_t>(index) + 1 < m_starts.size()
                     ? m_starts[static_cast<size_t>(index) + 1] - 1
                     : m_text.size();
    // Only a CR followed by an LF is dropped. A CR that ends the whole text stays part of the last
    // line.
    if (end > start && m_text[end - 1] == '\r' && end < m_text.size())
        --end; // the CR of a CR LF
    return QString::fromUtf8(m_text.data() + start, static_cast<qsizetype>(end - start));
}

LineView::LineView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

LineView::~LineView() = default;

void LineView::setSource(std::shared_ptr<const LineSource> source) {
    m_source = std::move(source);
    // Old positions and widths describe the previous text, so the selection, the width and the
    // scroll position all start afresh.
    m_anchor = m_cursor = Position{};
    m_widest = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

int LineView::lineHeight() const {
    return fontMetrics().lineSpacing();
}

int LineView::visibleLines() const {
    // A 204-pixel viewport with 20-pixel lines holds (204 - 4) / 20 = 10 lines. The result is
    // never below 1, so a tiny viewport still counts one line.
    return std::max(1, (viewport()->height() - kMargin) / lineHeight());
}

long long LineView::firstVisibleLine() const {
    // The vertical scroll value is a line number, not a pixel offset.
    return verticalScrollBar()->value();
}

void LineView::updateScrollBars() {
    const long long lines = lineCount();
    const long long last = std::max<long long>(0, lines - visibleLines());
    // For 1000 lines and 10 in sight the range is 0 to 990, so the last line can sit at the
    // bottom. The value is capped at INT32_MAX because the scroll bar takes an int.
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<long long>(last, INT32_MAX)));
    verticalScrollBar()->setPageStep(visibleLines());
    verticalScrollBar()->setSingleStep(1);
    // A 500-pixel line in a 300-pixel viewport gives a range of 500 + 8 - 300 = 208.
    horizontalScrollBar()->setRange(0, std::max(0, m_widest + 2 * kMargin - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth());
}

void LineView::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// Painting reads both scroll values itself, so scrolling only needs a repaint.
void LineView::scrollContentsBy(int, int) {
    viewport()->update();
}

void LineView::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    if (!m_source)
        return;
    const QFontMetrics fm = fontMetrics();
    const int h = lineHeight();
    const int x0 = kMargin - horizontalScrollBar()->value();
    const long long first = firstVisibleLine();
    // One line more than fits is drawn, so a partly shown last row still appears.
    const long long last = std::min(lineCount(), first + visibleLines() + 1);
    // The selection is put in order, so it works whichever way it was dragged.
    const Position from = std::min(m_anchor, m_cursor), to = std::max(m_anchor, m_cursor);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlighted = palette().color(QPalette::HighlightedText);
    const QColor text = palette().color(QPalette::Text);
    int widest = m_widest;
    for (long long i = first; i < last; ++i) {
        const QString line = m_source->line(i);
        // Rows start half a margin below the top, one line height apart.
        const int y = kMargin / 2 + static_cast<int>(i - first) * h;
        widest = std::max(widest, xAt(fm, line, static_cast<int>(line.size())));
        if (hasSelection() && i >= from.line && i <= to.line) {
            // Selected columns are clamped to the line length.
            const int a = i == from.line ? std::min<int>(from.column, line.size()) : 0;
            const int b = i == to.line ? std::min<int>(to.column, line.size()) : line.size();
            const int left = xAt(fm, line, a);
            int right = xAt(fm, line, b);
            if (i != to.line)
                right += fm.averageCharWidth(); // the line break is selected too
            p.fillRect(QRect(x0 + left, y, right - left, h), highlight);
            p.setPen(text);
            drawRange(p, fm, x0, y + fm.ascent(), line, 0, a);
            p.setPen(highlighted);
            drawRange(p, fm, x0, y + fm.ascent(), line, a, b);
            p.setPen(text);
            drawRange(p, fm, x0, y + fm.ascent(), line, b, static_cast<int>(line.size()));
        } else {
            p.setPen(text);
            drawRange(p, fm, x0, y + fm.ascent(), line, 0, static_cast<int>(line.size()));
        }
    }
    // m_widest only grows, from lines that have been painted. The scroll bars are reset only when
    // it changes.
    if (widest != m_widest) {
        m_widest = widest;
        updateScrollBars();
    }
}

LineView::Position LineView::positionAt(const QPoint &pt) const {
    Position pos;
    if (!m_source || lineCount() == 0)
        return pos;
    // For y = 45, 20-pixel lines and a margin of 4, the row is (45 - 2) / 20 = 2 below the first
    // line in sight. Points beyond the text clamp to the last line.
    const long long row = firstVisibleLine() + std::max(0, pt.y() - kMargin / 2) / lineHeight();
    pos.line = std::clamp<long long>(row, 0, lineCount() - 1);
    const QString line = m_source->line(pos.line);
    const int x = pt.x() - kMargin + horizontalScrollBar()->value();
    const QFontMetrics fm = fontMetrics();
    int column = 0;
    // The column moves past a character while that character's midpoint lies left of x, so a click
    // on its right half lands after it.
    while (column < line.size() &&
           (xAt(fm, line, column) + xAt(fm, line, column + 1)) / 2 < x)
        ++column;
    pos.column = column;
    return pos;
}

void LineView::setTabStopDistance(qreal pixels) {
    // The floor of 1 keeps the division in xAt away from zero. Widths change with the tab stop, so
    // the recorded widest line is forgotten.
    m_tabStop = std::max<qreal>(1, pixels);
    m_widest = 0;
    viewport()->update();
}

int LineView::xAt(const QFontMetrics &fm, const QString &line, int column) const {
    // A TAB moves on to the next tab stop, as in the editable views.
    qreal x = 0;
    int start = 0;
    for (int tab = static_cast<int>(line.indexOf(QLatin1Char('\t')));
         tab >= 0 && tab < column; tab = static_cast<int>(line.indexOf(QLatin1Char('\t'), tab + 1))) {
        x += fm.horizontalAdvance(line.mid(start, tab - start));
        // Tabs jump to the next multiple of the tab stop: with stops of 80, text ending at 30 goes
        // to 80 and text ending at exactly 80 goes to 160.
        x = (std::floor(x / m_tabStop) + 1) * m_tabStop;
        start = tab + 1;
    }
    // Only the tabs before the column count; the text after the last of them is measured plainly.
    return static_cast<int>(x) + fm.horizontalAdvance(line.mid(start, column - start));
}

void LineView::drawRange(QPainter &p, const QFontMetrics &fm, int x0, int baseline,
                         const QString &line, int from, int to) const {
    int start = from;
    while (start < to) {
        // Each run between tabs is drawn at its own expanded x. The tabs themselves are never
        // drawn.
        int end = static_cast<int>(line.indexOf(QLatin1Char('\t'), start));
        if (end < 0 || end > to)
            end = to;
        if (end > start)
            p.drawText(x0 + xAt(fm, line, start), baseline, line.mid(start, end - start));
        // This skips the tab at end. When end is to, the loop stops.
        start = end + 1;
    }
}

void LineView::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    const Position pos = positionAt(e->pos());
    // Shift keeps the old anchor, so the click extends the selection.
    if (!(e->modifiers() & Qt::ShiftModifier))
        m_anchor = pos;
    m_cursor = pos;
    viewport()->update();
}

void LineView::mouseMoveEvent(QMouseEvent *e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    // Dragging past the top or bottom edge scrolls on.
    if (e->pos().y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (e->pos().y() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    m_cursor = positionAt(e->pos());
    viewport()->update();
}

void LineView::keyPressEvent(QKeyEvent *e) {
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QScrollBar *v = verticalScrollBar();
    switch (e->key()) {
    // The arrow and page keys scroll the view only; the cursor and selection stay where they are.
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_PageUp:
        v->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case Qt::Key_PageDown:
        v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_Home:
        v->setValue(v->minimum());
        return;
    case Qt::Key_End:
        v->setValue(v->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(e);
    }
}

void LineView::contextMenuEvent(QContextMenuEvent *e) {
    QMenu menu(this);
    QAction *copyAction = menu.addAction(QStringLiteral("复制(&C)"), this, &LineView::copy);
    // Copy is offered but disabled when nothing is selected.
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选(&A)"), this, &LineView::selectAll);
    menu.exec(e->globalPos());
}

void LineView::select(Position from, Position to) {
    m_anchor = from;
    m_cursor = to;
    viewport()->update();
}

void LineView::selectAll() {
    const long long n = lineCount();
    if (n == 0)
        return;
    // The selection runs to the end of the last line, so no line break is added after it.
    select(Position{0, 0}, Position{n - 1, static_cast<int>(m_source->line(n - 1).size())});
}

QString LineView::selectedText() const {
    if (!m_source || !hasSelection())
        return QString();
    const Position from = std::min(m_anchor, m_cursor), to = std::max(m_anchor, m_cursor);
    QString out;
    for (long long i = from.line; i <= to.line; ++i) {
        const QString line = m_source->line(i);
        const int a = i == from.line ? std::min<int>(from.column, line.size()) : 0;
        const int b = i == to.line ? std::min<int>(to.column, line.size()) : line.size();
        out += line.mid(a, b - a);
        // Lines are joined by LF with none after the last, so a selection ending at column 0 of a
        // line ends in "\n".
        if (i != to.line)
            out += QLatin1Char('\n');
    }
    return out;
}

void LineView::copy() {
    // An empty selection leaves the clipboard as it was.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

} // namespace gridvane

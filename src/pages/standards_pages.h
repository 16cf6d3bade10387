// Pages 6 and 7: the old and the new sheet-division standards, drawn by the program from the
// scale table so that they stay crisp at any size.
#pragma once

#include <QFont>
#include <QWidget>

#include <vector>

namespace gridvane {

class StandardsChart : public QWidget {
    Q_OBJECT
public:
    // newStandard: the new division (2 x 2 .. 192 x 192 sheets in a 1:1,000,000 sheet) with new
    // example numbers; otherwise the old division tree with old example numbers.
    StandardsChart(bool newStandard, QWidget *parent = nullptr);
    // The chart's own size in pixels (426 x 290); it is drawn scaled to the widget.
    static QSize naturalSize() { return QSize(426, 290); }

    // Every text drawn by the last paint: its box (in chart units), the text and the font it was
    // drawn in. A text never overflows its box: the font is made smaller until it fits.
    struct Caption {
        QRectF box;
        QString text;
        QFont font;
        int flags;
    };
    const std::vector<Caption> &captions() const { return m_captions; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    void drawTable(class QPainter &p, const QRectF &area);
    void drawOldTree(QPainter &p, const QRectF &area);
    void drawNewGrid(QPainter &p, const QRectF &area);
    void drawFitted(QPainter &p, const QRectF &box, int flags, const QString &text);
    bool m_new;
    std::vector<Caption> m_captions;
};

// "6°", "1°30′", "7′30″", "1′52.5″": a span in seconds as the charts write it.
QString spanText(double seconds);
// "1：100万", "1：2.5万", "1：5千".
QString shortScaleName(int k);

} // namespace gridvane

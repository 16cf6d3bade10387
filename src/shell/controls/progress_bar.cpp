/*
 * Draws a bar filled from the left to Value x 100 / Max + Min percent. Each setter of min, max or
 * value recomputes that percentage; the colour and text setters only schedule a paint.
 */
#include "shell/controls/progress_bar.h"

#include "support/legacy_numbers.h"

#include <QPainter>

namespace gridvane {

ProgressBar::ProgressBar(QWidget *parent) : QWidget(parent) {
    m_color = palette().color(QPalette::Highlight);
}

void ProgressBar::setMin(int v) {
    m_min = v;
    recompute();
}

void ProgressBar::setMax(int v) {
    m_max = v;
    recompute();
}

void ProgressBar::setValue(int v) {
    m_value = v;
    recompute();
}

void ProgressBar::setShowText(bool on) {
    m_showText = on;
    update();
}

void ProgressBar::setColor(const QColor &c) {
    m_color = c;
    update();
}

void ProgressBar::recompute() {
    // With Max 200, Value 50 and Min 0 this gives 25. A Max of zero leaves just Min, so there is
    // no division by zero.
    double p = m_max != 0 ? static_cast<double>(m_value) * 100.0 / m_max + m_min : m_min;
    double r = legacy::roundHalfEven(p);
    // Clamped into 0..100, so 150 draws a full bar and -3 an empty one.
    int percent = r > 100 ? 100 : r < 0 ? 0 : static_cast<int>(r);
    // Only a change of the rounded percentage repaints, and it does so at once.
    if (percent != m_percent) {
        m_percent = percent;
        repaint();
    }
}

void ProgressBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(QColor(127, 157, 185));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QRect inner = rect().adjusted(2, 2, -2, -2);
    // Integer scaling: an inner width of 96 at 25 % fills 24 pixels.
    inner.setWidth(inner.width() * m_percent / 100);
    p.fillRect(inner, m_color);
    if (m_showText) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_percent) + QStringLiteral(" %"));
    }
}

} // namespace gridvane

/*
 * Paints the check box with the style's own indicator and draws the caption beside it. A left
 * click or the space key arms the control through m_pressed, and the release toggles it and sends
 * clicked. Hover and focus only change how it is drawn. Leaving after a hover sends pointerLeft.
 */
#include "shell/controls/check_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

namespace gridvane {

namespace {
// The caption starts 240 twips (16 pixels) from the left edge; the box is 13 x 13 pixels.
constexpr int kCaptionLeft = 16;
constexpr int kBox = 13;
} // namespace

CheckBox::CheckBox(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption) {
    setMouseTracking(true);
    // Reached by Tab (a click does not take the focus from the field being typed in).
    setFocusPolicy(Qt::TabFocus);
}

void CheckBox::setValue(int v) {
    m_value = v;
    update();
}

void CheckBox::setCaption(const QString &c) {
    m_caption = c;
    updateGeometry();
    update();
}

QSize CheckBox::sizeHint() const {
    QFontMetrics fm(font());
    return QSize(kCaptionLeft + fm.horizontalAdvance(m_caption) + 4, qMax(kBox, fm.height()) + 4);
}

void CheckBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    // The box is centred vertically: a 21-pixel-high control puts it at y = (21 - 13) / 2 = 4.
    opt.rect = QRect(0, (height() - kBox) / 2, kBox, kBox);
    // Any check state that initFrom may have set is cleared first, so exactly one of the three
    // states reaches the style.
    opt.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    // Only 1 and 2 have their own look; 0 or any other value is painted as clear.
    opt.state |= m_value == 1   ? QStyle::State_On
                 : m_value == 2 ? QStyle::State_NoChange
                                : QStyle::State_Off;
    if (m_hover && isEnabled())
        opt.state |= QStyle::State_MouseOver;
    if (m_pressed)
        opt.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
    // A disabled caption uses a fixed grey rather than the palette's disabled colour.
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(161, 161, 146));
    const QRect captionRect(kCaptionLeft, 0, width() - kCaptionLeft, height());
    p.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame hugs the text actually drawn, widened by one pixel on each side, rather
        // than the whole caption area.
        focus.rect = p.boundingRect(captionRect, Qt::AlignLeft | Qt::AlignVCenter, m_caption)
                         .adjusted(-1, 0, 1, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void CheckBox::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void CheckBox::mouseReleaseEvent(QMouseEvent *e) {
    bool wasPressed = m_pressed;
    m_pressed = false;
    // A toggle needs both press and release on this control. Releasing outside the rectangle
    // cancels it, and update removes the sunken look either way.
    if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        toggle();
    update();
}

void CheckBox::toggle() {
    // 1 becomes 0, while 0, 2 or any other value becomes 1.
    m_value = m_value == 1 ? 0 : 1;
    update();
    emit clicked();
}

void CheckBox::keyPressEvent(QKeyEvent *e) {
    // Auto-repeat is ignored, so holding the space key arms the box once and toggles it once, on
    // release.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        m_pressed = true;
        update();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CheckBox::keyReleaseEvent(QKeyEvent *e) {
    // Without a matching press, which focus loss also cancels, a space release does nothing.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && m_pressed) {
        m_pressed = false;
        toggle();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void CheckBox::focusInEvent(QFocusEvent *e) {
    update();
    QWidget::focusInEvent(e);
}

void CheckBox::focusOutEvent(QFocusEvent *e) {
    // Losing focus disarms a held space key, so its later release cannot toggle a box that no
    // longer has focus.
    m_pressed = false;
    update();
    QWidget::focusOutEvent(e);
}

void CheckBox::enterEvent(QEnterEvent *) {
    m_hover = true;
    update();
}

void CheckBox::leaveEvent(QEvent *) {
    // pointerLeft is sent only after an enter, never twice for one hover.
    if (!m_hover)
        return;
    m_hover = false;
    update();
    emit pointerLeft();
}

} // namespace gridvane

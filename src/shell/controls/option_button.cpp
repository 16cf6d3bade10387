/*
 * Paints a radio button with the style's indicator and draws the caption beside it. Buttons belong
 * together when they share a parent and have equal m_group values. click() sets this button,
 * clears the others in its group and sends clicked. A mouse click needs both press and release on
 * the button. The space key sends keyPressed and clicked on press, then runs click() on release.
 */
#include "shell/controls/option_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace gridvane {

namespace {
constexpr int kCaptionLeft = 16;
constexpr int kCircle = 13;
} // namespace

OptionButton::OptionButton(const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption) {
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
}

void OptionButton::setValue(bool v) {
    m_value = v;
    update();
}

void OptionButton::setCaption(const QString &c) {
    m_caption = c;
    updateGeometry();
    update();
}

QSize OptionButton::sizeHint() const {
    QFontMetrics fm(font());
    return QSize(kCaptionLeft + fm.horizontalAdvance(m_caption) + 4,
                 qMax(kCircle, fm.height()) + 4);
}

void OptionButton::click() {
    // A button that is already chosen ignores the click and sends nothing.
    if (m_value)
        return;
    if (QWidget *container = parentWidget()) {
        // Only direct children of the same parent are searched, so a button in a nested widget is
        // never cleared.
        for (OptionButton *o :
             container->findChildren<OptionButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (o != this && o->m_group == m_group)
                o->setValue(false);
    }
    setValue(true);
    emit clicked();
}

void OptionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    // The circle is centred vertically, as the check box's box is.
    opt.rect = QRect(0, (height() - kCircle) / 2, kCircle, kCircle);
    opt.state &= ~(QStyle::State_On | QStyle::State_Off);
    opt.state |= m_value ? QStyle::State_On : QStyle::State_Off;
    if (m_hover && isEnabled())
        opt.state |= QStyle::State_MouseOver;
    if (m_pressed)
        opt.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &opt, &p, this);
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(161, 161, 146));
    p.drawText(QRect(kCaptionLeft, 0, width() - kCaptionLeft, height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    if (hasFocus()) {
        QStyleOptionFocusRect f;
        f.initFrom(this);
        // The focus frame spans the caption's advance plus 2 pixels on each side, inset 1 pixel
        // top and bottom.
        f.rect = QRect(kCaptionLeft - 2, 1, p.fontMetrics().horizontalAdvance(m_caption) + 4,
                       height() - 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, &p, this);
    }
}

void OptionButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void OptionButton::mouseReleaseEvent(QMouseEvent *e) {
    bool wasPressed = m_pressed;
    m_pressed = false;
    // The sunken look is cleared before click() runs and sends its signal.
    update();
    if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        click();
}

void OptionButton::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        // Pressing space on a button not yet chosen sends clicked here and again when the release
        // runs click(). On a chosen button only this one is sent.
        emit keyPressed(' ');
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(e);
}

void OptionButton::keyReleaseEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        click();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void OptionButton::enterEvent(QEnterEvent *) {
    m_hover = true;
    update();
}

void OptionButton::leaveEvent(QEvent *) {
    if (!m_hover)
        return;
    m_hover = false;
    update();
    // While the button is held, leaving sends no pointerLeft.
    if (!m_pressed)
        emit pointerLeft();
}

} // namespace gridvane

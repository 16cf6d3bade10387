#include "shell/controls/combo.h"

#include "shell/window_position.h"

#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

namespace gridvane {

Combo::Combo(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_arrow(new QToolButton(this)) {
    m_arrow->setArrowType(Qt::DownArrow);
    m_arrow->setFocusPolicy(Qt::NoFocus);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &Combo::changed);
    connect(m_arrow, &QToolButton::clicked, this, &Combo::showList);
    setFocusProxy(m_edit);
}

QSize Combo::sizeHint() const {
    return QSize(140, m_edit->sizeHint().height());
}

void Combo::resizeEvent(QResizeEvent *) {
    int h = height();
    m_edit->setGeometry(0, 0, width() - h, h);
    m_arrow->setGeometry(width() - h, 0, h, h);
}

void Combo::showText(const QString &text) {
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void Combo::AddItem(const QString &text) {
    if (text.isEmpty())
        return;
    m_items.append(text);
    m_index = static_cast<int>(m_items.size()) - 1;
    showText(text);
}

void Combo::Clear() {
    m_items.clear();
    m_index = -1;
}

void Combo::setListIndex(int index) {
    if (index < -1 || index >= m_items.size())
        return;
    m_index = index;
    if (index >= 0)
        showText(m_items.at(index));
}

QString Combo::text() const {
    return m_edit->text();
}

void Combo::setLocked(bool locked) {
    m_locked = locked;
    m_edit->setReadOnly(locked);
}

void Combo::setInputToolTip(const QString &tip) {
    setToolTip(tip);
    m_edit->setToolTip(tip);
}

void Combo::fillList(QMenu &menu) const {
    // A plain list: the current entry is the highlighted one, no entry carries a check box.
    menu.setMinimumWidth(width());
    for (int i = 0; i < m_items.size(); ++i) {
        QAction *a = menu.addAction(m_items.at(i));
        a->setData(i);
        if (i == m_index)
            menu.setActiveAction(a);
    }
}

void Combo::showList() {
    // Under the box, from where the window really stands.
    settleWindowPosition(this);
    QMenu menu(this);
    fillList(menu);
    // The list opens under the box, the chosen entry highlighted in it.
    if (QAction *chosen = menu.exec(mapToGlobal(QPoint(0, height()))))
        setListIndex(chosen->data().toInt());
}

bool Combo::keyPressed(QKeyEvent *key) {
    const bool alt = key->modifiers() & Qt::AltModifier;
    switch (key->key()) {
    case Qt::Key_F4:
        showList();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (alt)
            showList();
        else if (!m_items.isEmpty())
            setListIndex(std::clamp(m_index + (key->key() == Qt::Key_Down ? 1 : -1), 0,
                                    static_cast<int>(m_items.size()) - 1));
        return true;
    default:
        break;
    }
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Within a second of the last character the search goes on; after that it starts anew.
    // An entry that begins with the text is preferred to one that holds it further in ("5"
    // finds "1：5,000"); digit groups' commas do not count ("100000" finds "1：100,000").
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_typed = now - m_typedAt <= 1000 ? m_typed + typed : typed;
    m_typedAt = now;
    auto plain = [](QString s) { return s.remove(QLatin1Char(',')); };
    const QString wanted = plain(m_typed);
    int found = -1;
    for (int i = 0; i < m_items.size() && found < 0; ++i)
        if (plain(m_items.at(i)).startsWith(wanted, Qt::CaseInsensitive))
            found = i;
    for (int i = 0; i < m_items.size() && found < 0; ++i)
        if (plain(m_items.at(i)).contains(wanted, Qt::CaseInsensitive))
            found = i;
    if (found >= 0)
        setListIndex(found);
    return m_locked; // a locked list takes no typing of its own
}

bool Combo::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        keyPressed(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease) {
        emit clicked();
        if (m_locked)
            showList();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace gridvane

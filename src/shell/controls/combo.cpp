#include "shell/controls/combo.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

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
    QMenu menu(this);
    fillList(menu);
    if (QAction *chosen = menu.exec(mapToGlobal(QPoint(0, height())), menu.activeAction()))
        setListIndex(chosen->data().toInt());
}

bool Combo::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease) {
        emit clicked();
        if (m_locked)
            showList();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace gridvane

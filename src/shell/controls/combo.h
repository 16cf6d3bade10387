// The drop-down list of the pages: a text box showing the chosen entry and an arrow that opens
// the list. AddItem appends an entry and makes it the chosen one (its text shown, Change sent);
// setting ListIndex to a position outside the list changes nothing; -1 leaves no entry chosen
// but keeps the shown text. From the keyboard: Up and Down choose the entry above or below (as
// choosing it from the list does), Alt+Down, Alt+Up and F4 open the list, and typed characters
// choose the first entry that holds them (typing on within a second extends the search).
#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QMenu;
class QKeyEvent;

namespace gridvane {

class Combo : public QWidget {
    Q_OBJECT
public:
    explicit Combo(QWidget *parent = nullptr);

    void AddItem(const QString &text);
    void Clear();
    int listIndex() const { return m_index; }
    void setListIndex(int index);
    int listCount() const { return static_cast<int>(m_items.size()); }
    QString text() const;
    QString item(int index) const { return m_items.value(index); }
    void setLocked(bool locked);
    bool locked() const { return m_locked; }
    void setInputToolTip(const QString &tip);
    QLineEdit *textBox() const { return m_edit; }
    QSize sizeHint() const override;

    // Opens the list as a click on the arrow does.
    void showList();
    // The entries of the list as showList() offers them.
    void fillList(QMenu &menu) const;

signals:
    void clicked();
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void showText(const QString &text);
    bool keyPressed(QKeyEvent *key);
    QLineEdit *m_edit;
    QToolButton *m_arrow;
    QStringList m_items;
    int m_index = -1;
    bool m_locked = false;
    QString m_typed;        // the type-ahead search so far
    qint64 m_typedAt = 0;   // when its last character came, ms
};

} // namespace gridvane

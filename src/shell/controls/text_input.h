// The text input of the pages: an edit box inside a one-pixel border holding a one-line value.
// Every character typed reaches the text, except that Enter inserts nothing, Tab moves to the
// next field (a TAB that arrives by paste stays) and a line break that arrives by paste is
// dropped; Change is sent on every change of the text, typed or set by
// the program.
#pragma once

#include <QFrame>
#include <QPlainTextEdit>

namespace gridvane {

class TextInput : public QFrame {
    Q_OBJECT
public:
    explicit TextInput(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // 0 left, 1 right, 2 centred.
    void setAlignment(int alignment);
    int alignment() const { return m_alignment; }
    // Locked: the text can be selected but not edited.
    void setLocked(bool locked);
    bool locked() const { return m_locked; }
    void setBackColor(const QColor &c);
    QColor backColor() const { return m_back; }
    void setForeColor(const QColor &c);
    void setInputFont(const QFont &f);
    // The tooltip the page gives the whole control; the edit box shows it on hover.
    void setInputToolTip(const QString &tip);
    QPlainTextEdit *editBox() const { return m_edit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();
    // The character code typed; a page may change it or set it to 0 to drop it.
    void keyPressed(int &code);
    void focusGained();
    void focusLost();
    // Enter or Return in the field: the page presses its command for it.
    void enterPressed();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *e) override;

private:
    void applyColours();
    void textEdited();
    QPlainTextEdit *m_edit;
    int m_alignment = 0;
    bool m_locked = false;
    QColor m_back = Qt::white;
    QColor m_fore;
    QString m_tip;
};

} // namespace gridvane

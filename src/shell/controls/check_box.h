// The check box of the pages. Value 0 clear, 1 ticked, 2 greyed. A mouse click toggles it
// (1 becomes 0; 0 and 2 become 1) and sends Click; so does the space key once Tab has brought
// the focus to it, as with the system's own check boxes. Setting the value from the program
// sends nothing. When the pointer leaves the control after moving over it, pointerLeft is sent.
#pragma once

#include <QWidget>

namespace gridvane {

class CheckBox : public QWidget {
    Q_OBJECT
public:
    explicit CheckBox(const QString &caption = QString(), QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int v);
    QString caption() const { return m_caption; }
    void setCaption(const QString &c);
    QSize sizeHint() const override;

signals:
    void pointerLeft();
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void keyReleaseEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void toggle();

    int m_value = 0;
    QString m_caption;
    bool m_hover = false;
    bool m_pressed = false;
};

} // namespace gridvane

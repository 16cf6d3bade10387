// The option button of the pages. A click (mouse, or the release of the space key) on an
// unselected button clears every option button of the same container with the same Group value,
// selects this one and sends Click; on a selected one it does nothing. Pressing the space key
// sends a Click of its own first. Setting the value from the program stores it only: the other
// buttons keep theirs and nothing is sent.
#pragma once

#include <QWidget>

namespace gridvane {

class OptionButton : public QWidget {
    Q_OBJECT
public:
    explicit OptionButton(const QString &caption = QString(), QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool v);
    bool group() const { return m_group; }
    void setGroup(bool g) { m_group = g; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &c);
    QSize sizeHint() const override;

    // The user's click: selects the button as the mouse does.
    void click();

signals:
    void clicked();
    void keyPressed(int code);
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void keyReleaseEvent(QKeyEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool m_value = false;
    bool m_group = false;
    QString m_caption;
    bool m_hover = false;
    bool m_pressed = false;
};

} // namespace gridvane

// Page 8, the about page: a decorative picture, the about picture, the help button and the link
// to the maker's web page (our user guide), which lights up under the mouse.
#pragma once

#include <QLabel>
#include <QWidget>

class QPushButton;

namespace gridvane {

// A picture that reports double-clicks (to collapse the window), the mouse passing over it and
// clicks.
class Picture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void doubleClicked();
    void hovered();
    void clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { emit doubleClicked(); }
    void mouseMoveEvent(QMouseEvent *) override { emit hovered(); }
    void enterEvent(QEnterEvent *) override { emit hovered(); }
    void mouseReleaseEvent(QMouseEvent *) override { emit clicked(); }
};

class AboutPage : public QObject {
    Q_OBJECT
public:
    // Builds the page's pictures inside `frame`.
    explicit AboutPage(QWidget *frame);

    Picture *decoration() const { return m_decoration; }
    Picture *about() const { return m_about; }
    Picture *link() const { return m_link; }

    // Start-up: the about picture 5805 twips wide, the lit link at the plain one's height.
    void arrange();
    // A line under the pictures saying where the settings file is kept, when it is not beside
    // the program.
    void setSettingsNote(const QString &text);

signals:
    void linkActivated();
    void helpRequested();

private:
    Picture *m_decoration;
    Picture *m_about;
    Picture *m_link;
    Picture *m_linkLit;
    QPushButton *m_help;
    QLabel *m_note;
};

} // namespace gridvane

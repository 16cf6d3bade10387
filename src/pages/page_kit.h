// Small helpers the pages build their controls with: each control gets its objectName, caption
// and tooltip and is placed at pixel coordinates inside its frame.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <vector>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace gridvane {

class CheckBox;
class Combo;
class OptionButton;
class ProgressBar;
class TextInput;

namespace kit {

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &r);
// alignment: 0 left, 1 right, 2 centred.
TextInput *input(QWidget *parent, const char *name, const QRect &r, int alignment,
                 const QString &tip = QString());
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QRect &r);
OptionButton *option(QWidget *parent, const char *name, const QString &caption, const QRect &r);
CheckBox *check(QWidget *parent, const char *name, const QString &caption, const QRect &r);
Combo *list(QWidget *parent, const char *name, const QRect &r, const QString &tip);
QGroupBox *group(QWidget *parent, const char *name, const QString &title, const QRect &r);
ProgressBar *progress(QWidget *parent, const char *name, const QRect &r, const QColor &fill);

// An editable plain-text result view with a vertical scroll bar and its heading "计算结果" above
// it; `r` is the view's place, the heading stands in the 20 pixels over it.
QPlainTextEdit *resultView(QWidget *parent, const char *name, const char *headingName,
                           const QRect &r, const QString &tip);

// Light blue (red 192, green 192, blue 255) while the input has the focus, the window
// background colour otherwise.
void focusColours(TextInput *input);

// The scale list of the region and contained-sheets pages: emptied, then the eight entries from
// 1:5,000 to 1:1,000,000, each becoming the chosen one as it is added.
void fillScaleList(Combo *list);

// The keyboard's way through a page: Tab and Shift+Tab visit its fields (text inputs, lists,
// option buttons, check boxes) in reading order, top to bottom and each row left to right, then its buttons
// in the same order, then the result views, which pass Tab on instead of taking it as text;
// Enter, like Space, presses the focused button.
void keyboardOrder(QWidget *page);

// An explicit way through part of a page, where reading order would wander (a panel beside a
// field): each widget after the one before it; the page's other stops keep their order.
void tabChain(const std::vector<QWidget *> &widgets);

// Enter in any of the fields presses `command`, when it can be pressed (shown and enabled).
void enterPresses(const std::vector<TextInput *> &fields, QAbstractButton *command);

} // namespace kit
} // namespace gridvane

// Page 5: every sheet of a chosen scale inside one sheet.
#pragma once

#include "pages/list_run.h"

#include <QObject>

class QLabel;
class QPushButton;
class QTextEdit;

namespace gridvane {

class MainWindow;
class TextInput;
class OptionButton;
class Combo;
class ProgressBar;
class LineView;

class ContainedPage : public QObject {
    Q_OBJECT
public:
    explicit ContainedPage(MainWindow &window);
    void compute();

    TextInput *Text_05_In_TH;
    QPushButton *Cmd_05_新旧图号格式, *Cmd_05_计算, *Cmd_05_保存;
    // Opens the sheet on the survey-area page.
    QPushButton *Cmd_05_在图上显示;
    Combo *Cmb_05_BL;
    OptionButton *Option_05_1, *Option_05_2;
    QTextEdit *Text_05_View01;
    QLabel *Label_05_View, *Label_05_View_1;
    ProgressBar *ProgressBar_05_1;
    // In the view's place for a list longer than listParts.editableLines lines.
    LineView *Text_05_Lines;
    ListPageParts listParts;

private:
    MainWindow &m_window;
};

} // namespace gridvane

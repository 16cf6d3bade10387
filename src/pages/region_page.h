// Page 2: every sheet of one scale covering a rectangle of longitude and latitude.
#pragma once

#include "pages/list_run.h"

#include <QObject>

class QLabel;
class QPushButton;
class QTextEdit;

namespace gridvane {

class Dialogs;
class MainWindow;
class TextInput;
class OptionButton;
class Combo;
class ProgressBar;
class LineView;

// One corner of a rectangle typed in two boxes (longitude, latitude; degrees, minutes and
// seconds): "0" goes into an empty box, both are read and the corner checked, each failure shown
// in its message box. The seconds, or nothing when a message stopped it.
bool readCornerBoxes(Dialogs &dialogs, TextInput *lon, TextInput *lat, double &L, double &B,
                     bool lowerLeft);

class RegionPage : public QObject {
    Q_OBJECT
public:
    explicit RegionPage(MainWindow &window);
    void compute();

    TextInput *Text_02_ld_L, *Text_02_ld_B, *Text_02_ru_L, *Text_02_ru_B;
    Combo *Cmb_02_BL;
    OptionButton *Option_02_1, *Option_02_2;
    QPushButton *Cmd_02_计算, *Cmd_02_保存;
    QTextEdit *Text_02_View01;
    QLabel *Label_02_View, *Label_02_View_1;
    ProgressBar *ProgressBar_02_1;
    // In the view's place for a list longer than listParts.editableLines lines.
    LineView *Text_02_Lines;
    ListPageParts listParts;

    // The corners of the last Compute, seconds.
    double ld_L = 0, ld_B = 0, ru_L = 0, ru_B = 0;

    // Opens the rectangle on the survey-area page.
    QPushButton *Cmd_02_在图上显示;

private:
    MainWindow &m_window;
};

} // namespace gridvane

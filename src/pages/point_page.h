// Page 1: the sheets that hold a point at all eight scales.
#pragma once

#include <QObject>

class QPlainTextEdit;
class QPushButton;

namespace gridvane {

class MainWindow;
class TextInput;
class OptionButton;
class CheckBox;

class PointPage : public QObject {
    Q_OBJECT
public:
    explicit PointPage(MainWindow &window);

    void compute();

    TextInput *Text_01_L, *Text_01_B;
    OptionButton *Opt_01_Out_1, *Opt_01_Out_2, *Opt_01_Out_3;
    CheckBox *Check__01_Out1, *Check__01_Out2;
    QPushButton *Cmd_01_计算, *Cmd_01_保存;
    QPlainTextEdit *Text_01_View01;

    // The point of the last Compute, seconds.
    double Earth_L = 0, Earth_B = 0;

private:
    MainWindow &m_window;
};

} // namespace gridvane

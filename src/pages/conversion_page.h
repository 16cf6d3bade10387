// Page 4: new/old sheet-number conversion, one number or a whole file, and the format help.
#pragma once

#include "support/message.h"

#include <QObject>

class QPushButton;
class QTextEdit;
class QWidget;

namespace gridvane {

// Puts the view's tab stop beyond the widest first column (the text before a TAB) of `text`.
void fitTabStop(QTextEdit *view, const QString &text);

class MainWindow;
class TextInput;
class OptionButton;

// The format help shown by pages 4 and 5: one example sheet number per scale.
Message formatHelpMessage();

class ConversionPage : public QObject {
    Q_OBJECT
public:
    explicit ConversionPage(MainWindow &window);

    void convertOne();
    void browse();
    void startBatch();
    // SaveTHFile: converts the file, writes the output file, fills the view and reports.
    void SaveTHFile(const QString &SelectFile);

    OptionButton *Opt_04_TH_1, *Opt_04_TH_2, *Opt_04_Out_1, *Opt_04_Out_2;
    TextInput *Text_04_In_TH, *Text_04_Out_TH, *Text_04_TH_File;
    QPushButton *Cmd_04_单幅计算, *Cmd_04_新旧图号格式, *Cmd_04_文件选择, *Cmd_04_批图号计算;
    QWidget *Frame_04_3;
    QTextEdit *Text_04_Out_1;

private:
    MainWindow &m_window;
};

} // namespace gridvane

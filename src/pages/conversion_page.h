// Page 4: new/old sheet-number conversion, one number or a whole file, and the format help.
#pragma once

#include "support/message.h"

#include <QObject>

#include <memory>
#include <string_view>

class QFontMetricsF;
class QPushButton;
class QTextEdit;
class QWidget;

namespace gridvane {

// Where a comparison list's tab stop goes: beyond the widest first column (the text before a
// TAB) of the lines of `text` (UTF-8) in the font of `metrics`. Linear in the text.
qreal firstColumnTabStop(const QFontMetricsF &metrics, std::string_view text);
// Puts the view's tab stop there.
void fitTabStop(QTextEdit *view, const QString &text);

// A batch result longer than this many lines is shown by the read-only LineView in the
// editable view's place (the same text, selection and copy).
inline constexpr long long kEditableBatchLines = 100000;

class MainWindow;
class LineView;
class LineSource;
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
    LineView *Text_04_Lines; // in Text_04_Out_1's place for a long batch
    long long editableBatchLines = kEditableBatchLines;

private:
    // Shows a long batch's lines in the LineView, or (nullptr) the editable view again.
    void showBatchLines(std::shared_ptr<const LineSource> lines);
    MainWindow &m_window;
};

} // namespace gridvane

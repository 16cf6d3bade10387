/*
 * Builds page 5 in frame 5 and computes every sheet of a chosen scale that lies inside one typed
 * sheet number. The shared list controls come from buildListControls and are bundled into
 * listParts for runList. compute checks the input, reads it with ConvertTH, takes its new-number
 * form and hands the walk plus headers to runList. Edits and finished walks set the page's Changes
 * flag in the window state. The number, both output options and the scale are registered as page
 * settings under "Map_BL_Map".
 */
#include "pages/contained_page.h"

#include "numbering/convert.h"
#include "numbering/scale_table.h"
#include "pages/conversion_page.h"
#include "pages/list_run.h"
#include "pages/page_kit.h"
#include "shell/controls/combo.h"
#include "shell/controls/option_button.h"
#include "shell/controls/progress_bar.h"
#include "shell/controls/text_input.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/result_saver.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace gridvane {

ContainedPage::ContainedPage(MainWindow &window) : QObject(window.frame(5)), m_window(window) {
    QWidget *f = window.frame(5);
    kit::label(f, nullptr, QStringLiteral("输入图号："), QRect(10, 12, 76, 30));
    Text_05_In_TH = kit::input(f, "Text_05_In_TH", QRect(82, 10, 200, 32), 2);
    QFont big = Text_05_In_TH->font();
    big.setPixelSize(16);
    Text_05_In_TH->setInputFont(big);
    Cmd_05_新旧图号格式 = kit::button(f, "Cmd_05_新旧图号格式", QStringLiteral("图号格式(&H)"),
                                      QRect(160, 50, 122, 28));
    ListPageControls c = buildListControls(window, 5, 90, 20, QColor(10, 36, 106));
    Cmb_05_BL = c.scaleList;
    Option_05_1 = c.newNumbers;
    Option_05_2 = c.oldNumbers;
    Cmd_05_计算 = c.compute;
    Cmd_05_保存 = c.save;
    Text_05_View01 = c.view;
    Label_05_View = c.heading;
    Label_05_View_1 = c.progressHeading;
    ProgressBar_05_1 = c.bar;
    Text_05_Lines = c.lines;
    // runList receives these parts together rather than the individual members.
    listParts = c.parts();
    connect(Cmd_05_计算, &QPushButton::clicked, this, &ContainedPage::compute);
    Cmd_05_在图上显示 = kit::button(f, "Cmd_05_在图上显示", QStringLiteral("在图上显示"),
                                    QRect(20, 90 + 162, 206, 26));
    connect(Cmd_05_新旧图号格式, &QPushButton::clicked, this,
            [this] { m_window.dialogs().message(formatHelpMessage()); });
    connect(Text_05_In_TH, &TextInput::changed, this,
            [&window] { window.state().Changes(kContainedPage) = 1; });

    window.addPageSettings(
        PageSettings{kContainedPage,
                     "Map_BL_Map",
                     {textKey("图号", Text_05_In_TH, false), optionKey("输出新图号", Option_05_1),
                      optionKey("输出旧图号", Option_05_2), listKey("比例尺", Cmb_05_BL)}});
}

void ContainedPage::compute() {
    Dialogs &d = m_window.dialogs();
    QString typed = Text_05_In_TH->text();
    // Only the ends are trimmed before the empty check, so input made only of blanks gets the
    // "please enter" message.
    while (typed.startsWith(QLatin1Char(' ')))
        typed.remove(0, 1);
    while (typed.endsWith(QLatin1Char(' ')))
        typed.chop(1);
    if (typed.isEmpty()) {
        d.message(Message{"请输入图号！", "图号错误", MessageIcon::None, MessageButtons::Ok});
        return;
    }
    // Inner blanks and TABs go next, e.g. "K 49" becomes "K49".
    typed.remove(QLatin1Char(' '));
    typed.remove(QLatin1Char('\t'));
    // The scale is looked up before conversion but checked after it. An unreadable number is
    // therefore handled even when no scale is chosen.
    auto t = ScaleTable::indexOfListPosition(Cmb_05_BL->listIndex());
    std::string th = typed.toStdString(), result;
    if (auto msg = ConvertTH(th, result)) {
        // Reading errors are shown only while AskTH is set; otherwise the click ends silently.
        if (m_window.state().AskTH)
            d.message(*msg);
        return;
    }
    if (!t)
        return; // no scale chosen
    // The walk and the file header use the new form of the number, while the view header uses th
    // as it stands after ConvertTH.
    const std::string newNumber = newNumberAfterConvert(th, result);
    auto walk = containedWalk(newNumber, *t);
    if (!walk)
        return;
    ListJob job;
    job.walk = *walk;
    // The output option decides whether the list is written in new or old numbers.
    job.newNumbers = Option_05_1->value();
    job.viewHeader = containedHeader(th, *t);
    job.fileHeader = containedHeader(newNumber, *t);
    job.askAbove = kContainedAskAbove;
    job.progressAbove = kContainedProgressAbove;
    job.fileQuestion = containedFileQuestion();
    // The change flag is set only after the walk, not when computing is refused earlier.
    job.afterWalk = [this] { m_window.state().Changes(kContainedPage) = 1; };
    runList(m_window, listParts, job);
}

} // namespace gridvane

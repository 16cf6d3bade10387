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
    kit::label(f, nullptr, QStringLiteral("比例尺："), QRect(10, 90, 60, 24));
    Cmb_05_BL = kit::list(f, "Cmb_05_BL", QRect(70, 90, 140, 24), QStringLiteral("请选择比例尺"));
    QGroupBox *g =
        kit::group(f, "Frame_05_Out", QStringLiteral("输出选项"), QRect(10, 122, 220, 50));
    Option_05_1 =
        kit::option(g, "Option_05_1", QStringLiteral("输出新图号"), QRect(10, 22, 100, 20));
    Option_05_2 =
        kit::option(g, "Option_05_2", QStringLiteral("输出旧图号"), QRect(112, 22, 100, 20));
    Option_05_1->setValue(true);
    Cmd_05_计算 =
        kit::button(f, "Cmd_05_计算", QStringLiteral("计算（&B）"), QRect(20, 190, 96, 30));
    Cmd_05_保存 =
        kit::button(f, "Cmd_05_保存", QStringLiteral("保存（&S）"), QRect(130, 190, 96, 30));
    Cmd_05_保存->setEnabled(false);

    Label_05_View_1 =
        kit::label(f, "Label_05_View_1", QStringLiteral("计算进度"), QRect(300, 6, 80, 18));
    Label_05_View =
        kit::label(f, "Label_05_View", QStringLiteral("计算结果"), QRect(300, 6, 80, 18));
    Label_05_View->setAutoFillBackground(true);
    Label_05_View_1->hide();
    ProgressBar_05_1 =
        kit::progress(f, "ProgressBar_05_1", QRect(10, 240, 280, 20), QColor(10, 36, 106));
    ProgressBar_05_1->setShowText(true);
    Text_05_View01 = new QTextEdit(f);
    Text_05_View01->setObjectName(QStringLiteral("Text_05_View01"));
    Text_05_View01->setGeometry(300, 26, 276, 290);

    auto *saver = new ResultSaver(
        this, window.state(), kContainedPage, 20, Cmd_05_保存,
        [this] { return Text_05_View01->toPlainText(); }, [&window] { window.ChooseSaveFile(); },
        window.dialogs());
    connect(Text_05_View01, &QTextEdit::textChanged, saver, &ResultSaver::viewChanged);
    connect(Cmd_05_计算, &QPushButton::clicked, this, &ContainedPage::compute);
    connect(Cmd_05_新旧图号格式, &QPushButton::clicked, this,
            [this] { m_window.dialogs().message(formatHelpMessage()); });
    auto changed = [&window] { window.state().Changes(kContainedPage) = 1; };
    connect(Text_05_In_TH, &TextInput::changed, this, changed);
    connect(Cmb_05_BL, &Combo::changed, this, changed);
    for (OptionButton *o : {Option_05_1, Option_05_2})
        connect(o, &OptionButton::clicked, this, changed);

    window.hooks().hideProgressBars.push_back([this] { ProgressBar_05_1->hide(); });
    window.hooks().disableSaves.push_back([this] { Cmd_05_保存->setEnabled(false); });
    window.hooks().fillLists.push_back([this] { kit::fillScaleList(Cmb_05_BL); });
    window.addPageSettings(
        PageSettings{kContainedPage,
                     "Map_BL_Map",
                     {textKey("图号", Text_05_In_TH, false), optionKey("输出新图号", Option_05_1),
                      optionKey("输出旧图号", Option_05_2), listKey("比例尺", Cmb_05_BL)}});
}

void ContainedPage::compute() {
    Dialogs &d = m_window.dialogs();
    QString typed = Text_05_In_TH->text();
    while (typed.startsWith(QLatin1Char(' ')))
        typed.remove(0, 1);
    while (typed.endsWith(QLatin1Char(' ')))
        typed.chop(1);
    if (typed.isEmpty()) {
        d.message(Message{"请输入图号！", "图号错误", MessageIcon::None, MessageButtons::Ok});
        return;
    }
    typed.remove(QLatin1Char(' '));
    typed.remove(QLatin1Char('\t'));
    auto t = ScaleTable::indexOfListPosition(Cmb_05_BL->listIndex());
    std::string th = typed.toStdString(), result;
    if (auto msg = ConvertTH(th, result)) {
        if (m_window.state().AskTH)
            d.message(*msg);
        return;
    }
    if (!t)
        return; // no scale chosen
    const std::string newNumber = newNumberAfterConvert(th, result);
    auto walk = containedWalk(newNumber, *t);
    if (!walk)
        return;
    ListJob job;
    job.walk = *walk;
    job.newNumbers = Option_05_1->value();
    job.viewHeader = containedHeader(th, *t);
    job.fileHeader = containedHeader(newNumber, *t);
    job.askAbove = kContainedAskAbove;
    job.progressAbove = kContainedProgressAbove;
    job.fileQuestion = containedFileQuestion();
    job.afterWalk = [this] { m_window.state().Changes(kContainedPage) = 1; };
    ListPageParts parts{Text_05_View01, ProgressBar_05_1, Label_05_View, Label_05_View_1};
    runList(m_window, parts, job);
}

} // namespace gridvane

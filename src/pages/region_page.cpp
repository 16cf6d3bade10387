/*
 * Builds page 2 on the window's second frame: four corner boxes, the shared list controls, and a
 * button to show the rectangle on the map. The inputs are registered as settings under
 * "RegionMaps". compute reads the lower-left and then the upper-right corner through
 * readCornerBoxes and checks their order. It then resolves the scale from the list position and
 * hands a ListJob to runList. The page is marked changed only when runList reports success.
 */
#include "pages/region_page.h"

#include "geodesy/angle_text.h"
#include "numbering/scale_table.h"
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

namespace {
const QString kLonTip = QStringLiteral("例：116 12 37.251 或 1161237.251 或 116.1237251");
const QString kLatTip = QStringLiteral("例： 24 54 41.924 或 245441.924 或 24.5441924");
} // namespace

RegionPage::RegionPage(MainWindow &window) : QObject(window.frame(2)), m_window(window) {
    QWidget *f = window.frame(2);
    // The four arrays are parallel and ordered lon, lat, lon, lat, so an odd i selects the
    // latitude tip.
    const char *labels[4] = {"左下角经度：", "左下角纬度：", "右上角经度：", "右上角纬度："};
    TextInput **boxes[4] = {&Text_02_ld_L, &Text_02_ld_B, &Text_02_ru_L, &Text_02_ru_B};
    const char *names[4] = {"Text_02_ld_L", "Text_02_ld_B", "Text_02_ru_L", "Text_02_ru_B"};
    for (int i = 0; i < 4; ++i) {
        // The rows sit 30 apart: y = 10, 40, 70, 100.
        const int y = 10 + i * 30;
        kit::label(f, nullptr, QString::fromUtf8(labels[i]), QRect(10, y, 84, 24));
        *boxes[i] = kit::input(f, names[i], QRect(94, y, 140, 24), 2, i % 2 ? kLatTip : kLonTip);
        kit::label(f, nullptr, QStringLiteral("度 分 秒"), QRect(238, y, 56, 24));
        kit::focusColours(*boxes[i]);
    }
    ListPageControls c = buildListControls(window, 2, 132, 30, QColor(49, 106, 197));
    Cmb_02_BL = c.scaleList;
    Option_02_1 = c.newNumbers;
    Option_02_2 = c.oldNumbers;
    Cmd_02_计算 = c.compute;
    Cmd_02_保存 = c.save;
    Text_02_View01 = c.view;
    Label_02_View = c.heading;
    Label_02_View_1 = c.progressHeading;
    ProgressBar_02_1 = c.bar;
    Text_02_Lines = c.lines;
    // listParts keeps the shared controls together so that runList can drive them.
    listParts = c.parts();
    connect(Cmd_02_计算, &QPushButton::clicked, this, &RegionPage::compute);
    // The button sits at y = 132 + 162 = 294.
    Cmd_02_在图上显示 = kit::button(f, "Cmd_02_在图上显示", QStringLiteral("在图上显示"),
                                    QRect(20, 132 + 162, 206, 26));
    for (TextInput *t : {Text_02_ld_L, Text_02_ld_B, Text_02_ru_L, Text_02_ru_B})
        connect(t, &TextInput::changed, this,
                [&window] { window.state().Changes(kRegionPage) = 1; });

    window.addPageSettings(PageSettings{
        kRegionPage,
        "RegionMaps",
        {textKey("经度ld_L", Text_02_ld_L, true), textKey("纬度ld_B", Text_02_ld_B, true),
         textKey("经度ru_L", Text_02_ru_L, true), textKey("纬度ru_B", Text_02_ru_B, true),
         listKey("比例尺", Cmb_02_BL), optionKey("输出新图号", Option_02_1),
         optionKey("输出旧图号", Option_02_2)}});
}

// Both angles are read before either is judged. L and B are written only when both parse, so a
// rejected angle leaves the caller's corner untouched. A failed corner check happens after L and B
// are already updated.
bool readCornerBoxes(Dialogs &dialogs, TextInput *lon, TextInput *lat, double &L, double &B,
                     bool lowerLeft) {
    // The box is trimmed first, so one holding only spaces also gets "0".
    for (TextInput *t : {lon, lat})
        if (t->text().trimmed().isEmpty())
            t->setText(QStringLiteral("0"));
    std::optional<Message> mL, mB;
    double l = DMSToSeconds(lon->text().trimmed().toStdString(), mL);
    if (mL)
        dialogs.message(*mL);
    double b = DMSToSeconds(lat->text().trimmed().toStdString(), mB);
    if (mB)
        dialogs.message(*mB);
    if (l == kRejectedAngle || b == kRejectedAngle)
        return false;
    L = l;
    B = b;
    auto check = lowerLeft ? checkLowerLeft(L, B) : checkUpperRight(L, B);
    if (check) {
        dialogs.message(*check);
        return false;
    }
    return true;
}

void RegionPage::compute() {
    // If the lower-left corner fails, the upper-right boxes are not read and give no messages.
    if (!readCornerBoxes(m_window.dialogs(), Text_02_ld_L, Text_02_ld_B, ld_L, ld_B, true))
        return;
    if (!readCornerBoxes(m_window.dialogs(), Text_02_ru_L, Text_02_ru_B, ru_L, ru_B, false))
        return;
    // By this point both corners of the ld_ and ru_ members hold the new values, even if the order
    // check refuses them.
    if (auto m = checkCornerOrder(ld_L, ld_B, ru_L, ru_B)) {
        m_window.dialogs().message(*m);
        return;
    }
    // A list position with no scale ends compute silently.
    auto k = ScaleTable::indexOfListPosition(Cmb_02_BL->listIndex());
    if (!k)
        return; // no scale chosen
    ListJob job;
    job.walk = regionWalk(ld_L, ld_B, ru_L, ru_B, *k);
    job.newNumbers = Option_02_1->value();
    job.viewHeader = regionHeader(ld_L, ld_B, ru_L, ru_B, *k);
    // The saved file starts with the same header as the view.
    job.fileHeader = job.viewHeader;
    job.askAbove = kRegionAskAbove;
    job.progressAbove = kRegionProgressAbove;
    job.fileQuestion = regionFileQuestion();
    if (runList(m_window, listParts, job))
        m_window.state().Changes(kRegionPage) = 1;
}

} // namespace gridvane

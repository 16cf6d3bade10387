/*
 * Builds page 1 on the window's first frame and computes the sheets holding one point. The
 * constructor lays out the longitude and latitude boxes, the output options, the compute and save
 * buttons and the result view. It makes every edit mark the page as changed and registers the
 * inputs as settings under "PointMap". compute reads both angles and stops on any rejected or
 * refused point. Otherwise it keeps the point in Earth_L and Earth_B, locates its sheets and
 * writes the report in the chosen style into the view.
 */
#include "pages/point_page.h"

#include "geodesy/angle_text.h"
#include "pages/page_kit.h"
#include "shell/controls/check_box.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/result_saver.h"
#include "tasks/point_sheets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace gridvane {

namespace {
const QString kLonTip = QStringLiteral("例：116 12 37.251 或 1161237.251 或 116.1237251");
const QString kLatTip = QStringLiteral("例： 24 54 41.924 或 245441.924 或 24.5441924");
} // namespace

// The frame is the QObject parent, so the page is destroyed with the frame.
PointPage::PointPage(MainWindow &window) : QObject(window.frame(1)), m_window(window) {
    QWidget *f = window.frame(1);
    kit::label(f, "Label_01_L", QStringLiteral("经度："), QRect(12, 14, 40, 22));
    kit::label(f, "Label_01_B", QStringLiteral("纬度："), QRect(12, 44, 40, 22));
    kit::label(f, nullptr, QStringLiteral("度 分 秒"), QRect(224, 14, 56, 22));
    kit::label(f, nullptr, QStringLiteral("度 分 秒"), QRect(224, 44, 56, 22));
    Text_01_L = kit::input(f, "Text_01_L", QRect(52, 14, 168, 22), 2, kLonTip);
    Text_01_B = kit::input(f, "Text_01_B", QRect(52, 44, 168, 22), 2, kLatTip);
    kit::focusColours(Text_01_L);
    kit::focusColours(Text_01_B);

    QGroupBox *g =
        kit::group(f, "Frame_01_Out", QStringLiteral("输出选项"), QRect(12, 76, 262, 126));
    Opt_01_Out_1 = kit::option(g, "Opt_01_Out_1", QStringLiteral("输出新、旧对比图号"),
                               QRect(12, 22, 180, 20));
    Opt_01_Out_2 =
        kit::option(g, "Opt_01_Out_2", QStringLiteral("输出新图号"), QRect(12, 44, 180, 20));
    Opt_01_Out_3 =
        kit::option(g, "Opt_01_Out_3", QStringLiteral("输出旧图号"), QRect(12, 66, 180, 20));
    Check__01_Out1 =
        kit::check(g, "Check__01_Out1", QStringLiteral("显示比例尺"), QRect(12, 96, 110, 20));
    Check__01_Out2 =
        kit::check(g, "Check__01_Out2", QStringLiteral("显示空行"), QRect(132, 96, 110, 20));
    // Option 1 on by default makes compute pick SheetStyle::Pair until the user or loaded settings
    // choose otherwise.
    Opt_01_Out_1->setValue(true);
    Check__01_Out1->setValue(1);
    Check__01_Out2->setValue(1);

    Cmd_01_计算 =
        kit::button(f, "Cmd_01_计算", QStringLiteral("计算（&B）"), QRect(30, 220, 96, 30));
    Cmd_01_保存 =
        kit::button(f, "Cmd_01_保存", QStringLiteral("保存（&S）"), QRect(156, 220, 96, 30));
    // Save starts disabled; the disableSaves hook registered below turns it off again whenever the
    // window runs its hooks.
    Cmd_01_保存->setEnabled(false);

    Text_01_View01 = kit::resultView(f, "Text_01_View01", "Label_01_View", QRect(290, 26, 286, 290),
                                     QStringLiteral("计算经、纬度所在图号"));
    QPalette vp = Text_01_View01->palette();
    vp.setColor(QPalette::Base, QColor(224, 240, 255));
    Text_01_View01->setPalette(vp);

    window.attachSaver(kPointPage, 20, Cmd_01_保存, Text_01_View01);
    connect(Cmd_01_计算, &QPushButton::clicked, this, &PointPage::compute);

    // Any change to the angles, an option or a check box flags kPointPage as changed.
    auto changed = [&window] { window.state().Changes(kPointPage) = 1; };
    connect(Text_01_L, &TextInput::changed, this, changed);
    connect(Text_01_B, &TextInput::changed, this, changed);
    for (OptionButton *o : {Opt_01_Out_1, Opt_01_Out_2, Opt_01_Out_3})
        connect(o, &OptionButton::clicked, this, changed);
    for (CheckBox *c : {Check__01_Out1, Check__01_Out2})
        connect(c, &CheckBox::clicked, this, changed);

    window.hooks().disableSaves.push_back([this] { Cmd_01_保存->setEnabled(false); });
    // Only the longitude key sets lineReader; the latitude key keeps the default.
    SettingKey lon = textKey("经度L", Text_01_L, true);
    lon.lineReader = true;
    window.addPageSettings(PageSettings{
        kPointPage,
        "PointMap",
        {lon, textKey("纬度B", Text_01_B, true), optionKey("对比", Opt_01_Out_1),
         optionKey("新", Opt_01_Out_2), optionKey("旧", Opt_01_Out_3),
         checkKey("显示比例尺", Check__01_Out1), checkKey("显示空行", Check__01_Out2)}});
}

void PointPage::compute() {
    // An empty box gets a visible "0", so the point is read as 0 rather than parsed from nothing.
    if (Text_01_L->text().isEmpty())
        Text_01_L->setText(QStringLiteral("0"));
    if (Text_01_B->text().isEmpty())
        Text_01_B->setText(QStringLiteral("0"));
    // Both angles are read before either is judged: two bad angles give two messages.
    std::optional<Message> msgL, msgB;
    double L = DMSToSeconds(Text_01_L->text().trimmed().toStdString(), msgL);
    if (msgL)
        m_window.dialogs().message(*msgL);
    double B = DMSToSeconds(Text_01_B->text().trimmed().toStdString(), msgB);
    if (msgB)
        m_window.dialogs().message(*msgB);
    // Both messages have already been shown by this point, so a rejected angle just ends the
    // computation.
    if (L == kRejectedAngle || B == kRejectedAngle)
        return;
    // A refused point leaves Earth_L and Earth_B holding the last accepted point.
    if (auto refused = checkPoint(L, B)) {
        m_window.dialogs().message(*refused);
        return;
    }
    Earth_L = L;
    Earth_B = B;
    PointSheets sheets = locatePoint(L, B);
    // Conversion messages from locating the sheets are shown only when the window state's AskTH is
    // set.
    if (m_window.state().AskTH)
        for (const Message &m : sheets.conversionMessages)
            m_window.dialogs().message(m);
    // The first option that is on wins. If none is on, the style falls through to Old.
    SheetStyle style = Opt_01_Out_1->value()   ? SheetStyle::Pair
                       : Opt_01_Out_2->value() ? SheetStyle::New
                                               : SheetStyle::Old;
    std::string text =
        pointResultText(sheets, style, Check__01_Out1->value() == 1, Check__01_Out2->value() == 1);
    Text_01_View01->setPlainText(QString());
    // The report's CRLF line ends become "\n", the line break Qt's text widgets use.
    Text_01_View01->setPlainText(
        QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A successful compute also marks the page changed, besides the marks from edits.
    m_window.state().Changes(kPointPage) = 1;
}

} // namespace gridvane

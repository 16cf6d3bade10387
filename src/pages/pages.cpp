#include "pages/pages.h"

#include "pages/contained_page.h"
#include "pages/conversion_page.h"
#include "pages/page_kit.h"
#include "pages/parameters_page.h"
#include "pages/point_page.h"
#include "pages/region_page.h"
#include "pages/about_page.h"
#include "pages/standards_pages.h"
#include "pages/survey_area_page.h"
#include "shell/controls/combo.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include "shell/chrome.h"
#include "shell/help.h"
#include "shell/main_window.h"

#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

namespace gridvane {

namespace {
// Pages 6 to 8: the two division charts and the about page. A double-click on a picture
// collapses the window, as one on a page's background does.
void installPicturePages(MainWindow &window) {
    auto *oldChart = new StandardsChart(false, window.frame(6));
    oldChart->setObjectName(QStringLiteral("Picture_06"));
    auto *newChart = new StandardsChart(true, window.frame(7));
    newChart->setObjectName(QStringLiteral("Picture_07"));
    for (StandardsChart *c : {oldChart, newChart}) {
        QObject::connect(c, &StandardsChart::doubleClicked, &window, &MainWindow::collapse);
        c->setGeometry(chrome::tw(8775 - 6390) / 2, 2, chrome::tw(6390), chrome::tw(4350));
    }
    auto *about = new AboutPage(window.frame(8));
    for (Picture *p : {about->decoration(), about->about()})
        QObject::connect(p, &Picture::doubleClicked, &window, &MainWindow::collapse);
    QObject::connect(about, &AboutPage::linkActivated, &window, [&window] {
        window.HyperJump(QUrl::fromLocalFile(userGuidePage(window.dataDir())).toString());
    });
    QObject::connect(about, &AboutPage::helpRequested, &window, &MainWindow::showHelp);
    window.hooks().aboutPage.push_back([about, &window] {
        about->arrange();
        // Why the settings are kept there: an installed copy always keeps them there, a copy in
        // a folder of its own only when that folder cannot be written.
        SettingsFile &settings = window.settings();
        if (settings.inUserConfigFolder())
            about->setSettingsNote((settings.programFolderUnwritable()
                                        ? QStringLiteral("程序文件夹不能写入，设置文件保存在：")
                                        : QStringLiteral("设置文件保存在：")) +
                                   QDir::toNativeSeparators(settings.fixedPath()));
    });
}

// The survey-area page opens the region page's rectangle and the contained page's sheet, and
// hands a double-clicked sheet to the parameters page, typed in and computed.
void connectSurveyArea(MainWindow &window, const Pages &p) {
    SurveyAreaPage *area = p.surveyArea;
    RegionPage *region = p.region;
    QObject::connect(region->Cmd_02_在图上显示, &QPushButton::clicked, area, [area, region] {
        area->showRectangle(region->Text_02_ld_L->text(), region->Text_02_ld_B->text(),
                            region->Text_02_ru_L->text(), region->Text_02_ru_B->text(),
                            region->Cmb_02_BL->listIndex());
    });
    ContainedPage *contained = p.contained;
    QObject::connect(contained->Cmd_05_在图上显示, &QPushButton::clicked, area, [area, contained] {
        area->showSheet(contained->Text_05_In_TH->text(), contained->Cmb_05_BL->listIndex());
    });
    ParametersPage *parameters = p.parameters;
    QObject::connect(area, &SurveyAreaPage::sheetOpened, parameters,
                     [&window, parameters](const QString &number) {
                         window.tabStrip()->setCurrentIndex(2);
                         parameters->Text_03_In_TH->setText(number);
                         parameters->Cmd_03_计算->click();
                     });
}
} // namespace

// Where the reading order of fields, then buttons, would wander, the pages' ways through by
// Tab are given outright: a file's browse button follows its field, the batch panel's controls
// follow one another. Enter in a field presses the command it belongs to.
namespace {
void keyboardWays(const Pages &p) {
    ConversionPage *c = p.conversion;
    kit::tabChain({c->Opt_04_TH_1, c->Opt_04_TH_2, c->Text_04_In_TH, c->Cmd_04_单幅计算,
                   c->Text_04_Out_TH, c->Cmd_04_新旧图号格式, c->Text_04_TH_File,
                   c->Cmd_04_文件选择, c->Opt_04_Out_1, c->Opt_04_Out_2, c->Cmd_04_批图号计算});
    kit::enterPresses({c->Text_04_In_TH}, c->Cmd_04_单幅计算);
    kit::enterPresses({c->Text_04_TH_File}, c->Cmd_04_批图号计算);

    SurveyAreaPage *a = p.surveyArea;
    kit::tabChain({a->Option_09_1, a->Text_09_File, a->Cmd_09_浏览, a->Option_09_2,
                   a->Text_09_ld_L, a->Text_09_ld_B, a->Text_09_ru_L, a->Text_09_ru_B,
                   a->Cmb_09_BL, a->Cmb_09_Mode, a->Option_09_3, a->Option_09_4, a->Cmd_09_计算,
                   a->Cmd_09_保存, a->Cmd_09_导出, a->Cmd_09_放大});
    kit::enterPresses({a->Text_09_File, a->Text_09_ld_L, a->Text_09_ld_B, a->Text_09_ru_L,
                       a->Text_09_ru_B},
                      a->Cmd_09_计算);

    ParametersPage *m = p.parameters;
    kit::tabChain({m->Text_03_In_TH, m->Combo_03_1, m->Text1_3_ChangZhou, m->Text1_3_BianLv,
                   m->Cmd_03_Default, m->Option_03_1, m->Option_03_2, m->Cmd_03_计算});
    kit::enterPresses({m->Text_03_In_TH, m->Text1_3_ChangZhou, m->Text1_3_BianLv}, m->Cmd_03_计算);

    kit::enterPresses({p.point->Text_01_L, p.point->Text_01_B}, p.point->Cmd_01_计算);
    RegionPage *r = p.region;
    kit::enterPresses({r->Text_02_ld_L, r->Text_02_ld_B, r->Text_02_ru_L, r->Text_02_ru_B},
                      r->Cmd_02_计算);
    kit::enterPresses({p.contained->Text_05_In_TH}, p.contained->Cmd_05_计算);
}
} // namespace

Pages installPages(MainWindow &window) {
    installPicturePages(window);
    Pages p;
    p.point = new PointPage(window);
    p.region = new RegionPage(window);
    p.parameters = new ParametersPage(window);
    p.conversion = new ConversionPage(window);
    p.contained = new ContainedPage(window);
    p.surveyArea = new SurveyAreaPage(window);
    connectSurveyArea(window, p);
    for (int k = 1; k <= MainWindow::kPageCount; ++k)
        kit::keyboardOrder(window.frame(k));
    keyboardWays(p);
    return p;
}

} // namespace gridvane

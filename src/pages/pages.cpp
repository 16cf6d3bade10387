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
#include "shell/controls/text_input.h"
#include "shell/chrome.h"
#include "shell/help.h"
#include "shell/main_window.h"

#include <QDir>
#include <QPushButton>
#include <QTabBar>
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
    return p;
}

} // namespace gridvane

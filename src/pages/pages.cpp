#include "pages/pages.h"

#include "pages/contained_page.h"
#include "pages/conversion_page.h"
#include "pages/page_kit.h"
#include "pages/parameters_page.h"
#include "pages/point_page.h"
#include "pages/region_page.h"
#include "pages/about_page.h"
#include "pages/standards_pages.h"
#include "shell/chrome.h"
#include "shell/help.h"
#include "shell/main_window.h"

#include <QDir>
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
} // namespace

Pages installPages(MainWindow &window) {
    installPicturePages(window);
    Pages p;
    p.point = new PointPage(window);
    p.region = new RegionPage(window);
    p.parameters = new ParametersPage(window);
    p.conversion = new ConversionPage(window);
    p.contained = new ContainedPage(window);
    for (int k = 1; k <= 8; ++k)
        kit::keyboardOrder(window.frame(k));
    return p;
}

} // namespace gridvane

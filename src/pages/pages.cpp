#include "pages/pages.h"

#include "pages/contained_page.h"
#include "pages/conversion_page.h"
#include "pages/page_kit.h"
#include "pages/parameters_page.h"
#include "pages/point_page.h"
#include "pages/region_page.h"
#include "shell/main_window.h"

namespace gridvane {

Pages installPages(MainWindow &window) {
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

// The eight pages, built into the main window's frames before start-up: the five computation
// pages, the two division charts and the about page.
#pragma once

namespace gridvane {

class MainWindow;
class PointPage;
class RegionPage;
class ParametersPage;
class ConversionPage;
class ContainedPage;

struct Pages {
    PointPage *point;
    RegionPage *region;
    ParametersPage *parameters;
    ConversionPage *conversion;
    ContainedPage *contained;
};

// Builds the pages; the computation pages in the order of their settings sections (the order
// ReadIniFile reads them).
Pages installPages(MainWindow &window);

} // namespace gridvane

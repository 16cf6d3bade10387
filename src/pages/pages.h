// The pages, built into the main window's frames before start-up: the five computation pages,
// the two division charts, the about page and the survey-area page.
#pragma once

namespace gridvane {

class MainWindow;
class PointPage;
class RegionPage;
class ParametersPage;
class ConversionPage;
class ContainedPage;
class SurveyAreaPage;

struct Pages {
    PointPage *point;
    RegionPage *region;
    ParametersPage *parameters;
    ConversionPage *conversion;
    ContainedPage *contained;
    SurveyAreaPage *surveyArea;
};

// Builds the pages; the computation pages in the order of their settings sections (the order
// ReadIniFile reads them).
Pages installPages(MainWindow &window);

} // namespace gridvane

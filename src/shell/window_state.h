// The window-wide state the pages share: the page change flags, AskTH and DialogFile.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace gridvane {

// The computation pages in the order of their change flags and settings sections: the five of
// the first release, then the survey-area page.
enum PageId {
    kPointPage = 0,
    kRegionPage = 1,
    kParametersPage = 2,
    kConversionPage = 3,
    kContainedPage = 4,
    kSurveyAreaPage = 5
};
inline constexpr int kComputationPages = 6;

struct WindowState {
    // Changes_01 .. Changes_06: 1 when the page's inputs changed since start-up; the page's
    // settings section is written at closing only then.
    std::array<int16_t, kComputationPages> changes{};
    // Whether the conversion routine's rejections are shown in message boxes.
    bool AskTH = false;
    // The path chosen in the last save dialog, empty when that dialog was cancelled.
    QString DialogFile;

    int16_t &Changes(PageId page) { return changes[static_cast<size_t>(page)]; }
};

} // namespace gridvane

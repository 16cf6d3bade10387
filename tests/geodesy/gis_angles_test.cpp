// The angle forms of GIS work and the refusal of minutes and seconds of 60 or more.
#include "geodesy/gis_angles.h"

#include <gtest/gtest.h>

using namespace gridvane;

// Symbol forms read to d·3600 + m·60 + s, so 116°12′37.251″ is 417600 + 720 + 37.251. ASCII
// quotes, d/m/s letters and spaces between fields count the same.
TEST(GisAngles, SymbolAndSuffixForms) {
    const struct {
        const char *text;
        double seconds;
    } cases[] = {
        {"116.5d", 116.5 * 3600},
        {"116.5°", 116.5 * 3600},
        {"116°30′", 116 * 3600 + 30 * 60},
        {"116°12′37.251″", 116 * 3600 + 12 * 60 + 37.251},
        {"116°12'37.251\"", 116 * 3600 + 12 * 60 + 37.251},
        {"116d12m37.251s", 116 * 3600 + 12 * 60 + 37.251},
        {"116° 12′ 37.251″", 116 * 3600 + 12 * 60 + 37.251},
        {"-0.5d", -0.5 * 3600},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(hasAngleSymbols(c.text)) << c.text;
        std::optional<Message> msg;
        auto v = readSymbolAngle(c.text, msg);
        ASSERT_TRUE(v) << c.text;
        EXPECT_DOUBLE_EQ(*v, c.seconds) << c.text;
    }
    // Forms without symbols are not taken by this reader.
    for (const char *plain : {"116.5", "116 12 37.251", "1161237.251", "116:12:37.251"})
        EXPECT_FALSE(hasAngleSymbols(plain)) << plain;
    std::optional<Message> msg;
    // Minutes of 75 or seconds of 60 are refused with a message naming that field.
    EXPECT_FALSE(readSymbolAngle("116°75′", msg));
    ASSERT_TRUE(msg);
    EXPECT_NE(msg->text.find("分"), std::string::npos);
    EXPECT_FALSE(readSymbolAngle("116°12′60″", msg));
    EXPECT_NE(msg->text.find("秒"), std::string::npos);
    EXPECT_FALSE(readSymbolAngle("116°x", msg));
    EXPECT_NE(msg->text.find("不能识别的角度"), std::string::npos);
}

// Plain forms pack minutes and seconds into digits. In 116.1275 the minutes are 12 and the seconds
// 75; 1161260.5 reads 116, 12, 60.5; and 0.6 reads as 60 minutes.
TEST(GisAngles, MinutesAndSecondsOf60OrMoreInTheWindowForms) {
    const struct {
        const char *text;
        const char *field; // "" when accepted
    } cases[] = {
        {"116.75", "分"},    {"116.1275", "秒"},    {"116.5959", ""},     {"116:75:00", "分"},
        {"116 12 60", "秒"}, {"116 12 59.999", ""}, {"1167500", "分"},    {"1161260.5", "秒"},
        {"1161259.5", ""},   {"-116.75", "分"},     {"24 54 41.924", ""}, {"0.6", "分"},
    };
    for (const auto &c : cases) {
        auto msg = minutesOrSecondsOver59(c.text);
        if (*c.field == '\0') {
            EXPECT_FALSE(msg) << c.text;
        } else {
            ASSERT_TRUE(msg) << c.text;
            EXPECT_NE(msg->text.find(std::string("角度的") + c.field), std::string::npos) << c.text;
        }
    }
}

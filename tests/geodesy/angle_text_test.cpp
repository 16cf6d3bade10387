/*
 * Checks that DMSToSeconds reads packed DDDMMSS, fields split by blanks, tabs or colons, and
 * DDD.MMSS into signed arc seconds, and answers bad text with kRejectedAngle and a Message. It
 * also checks SecondsToDMS and 角度转换3, which write seconds back with n decimals, LooseDMSToSeconds,
 * which gives a value for any text, and RoundToStr.
 */
#include "geodesy/angle_text.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gridvane;

namespace {
// kFieldCount answers a wrong count of fields, kShort the value 360.
const std::string kFieldCount =
    "角度格式不正确！应当是：（DDDMMSS.* 或 DDD MM SS.* 或 DDD.MMSS）。\r\n\r\n"
    "例：1282356.7\u3000213218.5 或者 128 23 56.7\u300021 32 18.5";
const std::string kShort = "输入的角度格式不正确，应当是：（DDDMMSS.* 或 DDD MM SS.* 或 DDD.MMSS）";
} // namespace

// In DDD.MMSS the fraction is minutes, seconds, then their decimals: "116.1237251" is 116×3600 +
// 12×60 + 37.251 = 418357.251; a short fraction is padded on the right, so "116.1" is 10 minutes,
// and packed "12345" is 1°23′45″ = 5025.
TEST(DMSToSeconds, AcceptedForms) {
    const struct {
        const char *text;
        double seconds;
    } cases[] = {
        {"116 12 37.251", 418357.251},
        {"1161237.251", 418357.251},
        {"116.1237251", 418357.251},
        {"116:12:37.251", 418357.251},
        {"116\t12\t37.251", 418357.251},
        {"  116 12 37.251  ", 418357.251},
        {"359.5959", 359 * 3600 + 59 * 60 + 59.0},
        {"12345", 5025},
        {"116.07", 418020},
        {"116.1", 116 * 3600 + 600.0},
        {"116.123", 116 * 3600 + 720 + 30.0},
        {"116 75 0", 116 * 3600 + 75 * 60.0},
        {"-116 12 37", -418357},
        {"-116.1237", -418357},
        {"-1161237", -418357},
        {"24 54 41.924", 89681.924},
        {"", 0},
        {"    ", 0},
        {"0", 0},
    };
    for (const auto &c : cases) {
        std::optional<Message> msg;
        EXPECT_NEAR(DMSToSeconds(c.text, msg), c.seconds, 1e-6) << c.text;
        EXPECT_FALSE(msg) << c.text;
    }
}

TEST(DMSToSeconds, RejectionsGiveMinus999AndTheirMessage) {
    const struct {
        const char *text;
        std::string message;
        const char *title;
        MessageIcon icon;
    } cases[] = {
        {"116  12 37", kFieldCount, "", MessageIcon::None},
        {"116 12", kFieldCount, "", MessageIcon::None},
        {"116 12 37 5", kFieldCount, "", MessageIcon::None},
        {"360", kShort, "", MessageIcon::None},
        {"1237.5", "", "提示", MessageIcon::Exclamation},
        {"116 x 37", "", "提示", MessageIcon::Exclamation},
        {"116 12\t", "", "提示", MessageIcon::Exclamation},
        {"abc", "", "提示", MessageIcon::Exclamation},
        {"1:2:3:4:5:6:7:8:9:10:11:12", "", "提示", MessageIcon::Exclamation},
        {"-", "", "提示", MessageIcon::Exclamation},
    };
    for (const auto &c : cases) {
        std::optional<Message> msg;
        // Every rejection gives kRejectedAngle and an Ok button; the fixed texts have no title,
        // the numbered error text has a title and the exclamation icon.
        EXPECT_EQ(DMSToSeconds(c.text, msg), kRejectedAngle) << c.text;
        ASSERT_TRUE(msg) << c.text;
        EXPECT_EQ(msg->title, c.title) << c.text;
        EXPECT_EQ(msg->icon, c.icon) << c.text;
        EXPECT_EQ(msg->buttons, MessageButtons::Ok);
        if (!c.message.empty()) {
            EXPECT_EQ(msg->text, c.message) << c.text;
        } else {
            // "发生" + number + "号错误！" + "（" + description + "）"
            EXPECT_EQ(msg->text.rfind("发生", 0), 0u) << msg->text;
            EXPECT_NE(msg->text.find("号错误！（"), std::string::npos) << msg->text;
            EXPECT_EQ(msg->text.substr(msg->text.size() - 3), "）");
        }
    }
}

// The numbered error text differs between a field that is not a number, an empty field between
// tabs, and too many fields.
TEST(DMSToSeconds, FailureMessagesTellTheKindsApart) {
    auto textOf = [](const char *t) {
        std::optional<Message> m;
        DMSToSeconds(t, m);
        return m ? m->text : std::string();
    };
    std::string notNumber = textOf("116 x 37"), empty = textOf("116\t\t37"),
                tooMany = textOf("1 2 3 4 5 6 7 8 9 10 11 12");
    EXPECT_NE(notNumber, empty);
    EXPECT_NE(notNumber, tooMany);
    EXPECT_NE(empty, tooMany);
}

TEST(DMSToSeconds, ArbitraryTextEndsInAValueOrARejection) {
    std::vector<std::string> inputs = {std::string(100000, '9'),
                                       std::string(10000, ' ') + "1",
                                       std::string(10000, ':'),
                                       std::string("\xFF\xC0\x80", 3),
                                       "１１６ １２ ３７",
                                       "1e5",
                                       "--5",
                                       "+-",
                                       ".",
                                       "1..2"};
    for (const auto &in : inputs) {
        std::optional<Message> msg;
        double v = DMSToSeconds(in, msg);
        // For each input a message comes exactly when the value is kRejectedAngle.
        EXPECT_EQ(msg.has_value(), v == kRejectedAngle) << in.substr(0, 20);
    }
}

// Minutes and seconds are padded to two digits and n sets the seconds' decimals, none for 0; a
// negative angle keeps its minus sign even at 0 degrees or when it rounds to zero.
TEST(SecondsToDMS, Examples) {
    const struct {
        double seconds;
        int n;
        const char *text;
    } cases[] = {
        {418357.251, 4, "116 12 37.2510"},
        {421200, 3, "117 00 00.000"},
        {-754.2346, 3, "-0 12 34.235"},
        {-754.2345, 3, "-0 12 34.234"},
        {0.05, 3, "0 00 00.050"},
        {0, 3, "0 00 00.000"},
        {37.6, 0, "0 00 38"},
        {-0.0004, 3, "-0 00 00.000"},
        {89681.924, 4, "24 54 41.9240"},
        {2314.175, 3, "0 38 34.175"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SecondsToDMS(c.seconds, c.n), c.text) << c.seconds;
}

TEST(SecondsToDMS, WithoutSignAndNonFinite) {
    std::string t;
    // 角度转换3 writes the same text into t without the sign; a NaN or a huge value still yields some
    // text.
    角度转换3(-754.2346, t, 3);
    EXPECT_EQ(t, "0 12 34.235");
    EXPECT_FALSE(SecondsToDMS(std::nan(""), 3).empty());
    EXPECT_FALSE(SecondsToDMS(1e300, 3).empty());
}

TEST(LooseDMSToSeconds, NeverFails) {
    const struct {
        const char *text;
        double seconds;
    } cases[] = {
        {"116°12′37.251″", 418357.251},
        {"116 12 37.251 99", 418357.251},
        {"12.3.4", 12.3 * 3600},
        {"", 0},
        {"abc", 0},
        {"-116 12 37", -418357},
        {"  116", 116 * 3600.0},
    };
    for (const auto &c : cases) {
        // v starts at -1 to show that each case writes it; degree marks act as separators, a
        // fourth field is ignored, "12.3.4" is 12.3 degrees, and no number gives 0.
        double v = -1;
        LooseDMSToSeconds(c.text, v);
        EXPECT_NEAR(v, c.seconds, 1e-6) << c.text;
    }
}

TEST(RoundToStr, Examples) {
    // Non-negative results begin with a blank where the sign would go and trailing zeros are
    // dropped; halves are rounded upward here, 2.5 to 3 and -1.5 to -1.
    EXPECT_EQ(RoundToStr(1.2345, 2), " 1.23");
    EXPECT_EQ(RoundToStr(1.235, 2), " 1.24");
    EXPECT_EQ(RoundToStr(-1.5, 0), "-1");
    EXPECT_EQ(RoundToStr(2.5, 0), " 3");
    EXPECT_EQ(RoundToStr(298.2570, 4), " 298.257");
}

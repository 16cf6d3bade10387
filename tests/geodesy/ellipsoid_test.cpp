/*
 * Checks entries 0 to 18 of EllipsoidTable: at and find map index and exact name both ways, each
 * semi-major axis and flattening 1/k matches its row, and entry 18 is a user-defined slot with no
 * values to compare. It also checks the text forms of flattening and axis, reading them back, and
 * the quantities EllipsoidShape derives from a and f.
 */
#include "geodesy/ellipsoid.h"

#include <gtest/gtest.h>

using namespace gridvane;

TEST(EllipsoidTable, NamesAndValuesAsTabled) {
    const struct {
        const char *name;
        double a, k;
    } rows[19] = {
        {"WGS-84大地坐标系", 6378137, 298.257223563},
        {"1954年北京坐标系", 6378245, 298.3},
        {"1980西安坐标系", 6378140, 298.257},
        {"2000年北京坐标系", 6378137, 298.257222101},
        {"1800德兰布尔椭球", 6375653, 334},
        {"1830埃弗端斯椭球", 6377276, 330.8},
        {"1841贝塞尔椭球", 6377397, 299.152},
        {"1866克拉克椭球", 6378206, 294.978},
        {"1910海福特椭球", 6378388, 297},
        {"1940克拉索夫斯基椭球", 6378245, 298.3},
        {"1965凡氏椭球", 6378169, 298.25},
        {"1967年大地坐标系", 6378160, 298.247},
        {"1973史密松天文台SAO -Ⅲ", 6378140, 298.256},
        {"1975IUGG十六届大会推荐值", 6378140, 298.257},
        {"1979IUGG十七届大会推荐值", 6378137, 298.257223563},
        {"1983IUGG十八届大会推荐值", 6378136, 298.257},
        {"DX-2地心坐标系", 6378140, 298.257},
        {"ITRF 96系", 6378137, 298.257222101},
        {"新的椭球参数[自定义]", 0, 0},
    };
    for (int i = 0; i < 19; ++i) {
        const EllipsoidEntry &e = EllipsoidTable::at(i);
        EXPECT_STREQ(e.name, rows[i].name);
        EXPECT_EQ(EllipsoidTable::find(rows[i].name), i);
        if (i == 18) {
            EXPECT_TRUE(e.userDefined);
            continue;
        }
        EXPECT_EQ(e.a, rows[i].a);
        // flattening() must equal 1.0 / k exactly, not merely come near it.
        EXPECT_EQ(e.flattening(), 1.0 / rows[i].k);
    }
    // The blank and the Roman numeral Ⅲ (U+2162) of entry 12.
    EXPECT_EQ(std::string(EllipsoidTable::at(12).name).find(" -\xE2\x85\xA2"), 25u);
    // find compares the name exactly, so without the blank before the dash nothing is found.
    EXPECT_FALSE(EllipsoidTable::find("1973史密松天文台SAO-Ⅲ"));
}

TEST(EllipsoidTable, TextForms) {
    // Flattening text has up to 15 significant digits with trailing zeros dropped and an E-03
    // exponent; readValue trims blanks and gives no value for text that is no number.
    EXPECT_EQ(EllipsoidTable::flatteningText(1 / 298.257), "3.35281317789691E-03");
    EXPECT_EQ(EllipsoidTable::flatteningText(1 / 298.3), "3.35232986925913E-03");
    EXPECT_EQ(EllipsoidTable::flatteningText(0.0025), "2.5E-03");
    EXPECT_EQ(EllipsoidTable::axisText(6378245), "6378245");
    EXPECT_EQ(EllipsoidTable::readValue("3.35281317789691E-03"), 0.00335281317789691);
    EXPECT_EQ(EllipsoidTable::readValue(" 6378140 "), 6378140);
    EXPECT_FALSE(EllipsoidTable::readValue("abc"));
    EXPECT_FALSE(EllipsoidTable::readValue(""));
    for (int i = 0; i < 18; ++i) {
        double f = EllipsoidTable::at(i).flattening();
        std::string t = EllipsoidTable::flatteningText(f);
        EXPECT_EQ(t.substr(t.size() - 4), "E-03");
        EXPECT_NEAR(*EllipsoidTable::readValue(t), f, 1e-17);
    }
}

TEST(EllipsoidShape, DerivedQuantities) {
    EllipsoidShape s = EllipsoidShape::of(6378245, 1 / 298.3);
    // The expected values follow from f: e2 = f(2 − f), ep2 = e2 / (1 − e2), b = a(1 − f) and c =
    // a² / b.
    EXPECT_NEAR(s.e2, 0.006693421622966, 1e-15);
    EXPECT_NEAR(s.ep2, 0.006738525414683, 1e-15);
    EXPECT_NEAR(s.b, 6356863.018773047, 1e-6);
    EXPECT_NEAR(s.c, 6399698.901782711, 1e-6);
    EXPECT_NEAR(s.e * s.e, s.e2, 1e-16);
    EXPECT_NEAR(s.k, s.a * (1 - s.e2), 1e-6);
}

/*
 * Checks UtilityController's formatting, parsing and vector helpers against fixed inputs, mostly
 * by walking a small table of cases. The helpers are static and the tests share no fixture, so
 * they can run in any order. The date test is the one that touches process-wide state: it changes
 * the TZ variable and has to put it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "framework/util/UtilityController.h"

using Korvane::Selvo::UtilityController;

TEST(UtilityFormatting, DisplayDuration) {
    struct Case {
        long long seconds;
        const char* type;
        const char* text;
    };
    // 3725 seconds is 1 h, 2 min and 5 s. Types other than "full" drop the seconds without
    // rounding: 40000 is 11:06:40 and still reads 11:06.
    const Case cases[] = {
        {3725, "short", "01:02"},    {3725, "full", "01:02:05"}, {40000, "", "11:06"},
        {40000, "full", "11:06:40"}, {59, "full", "00:00:59"},   {0, "full", "00:00:00"},
        {36000, "x", "10:00"},       {599, "full", "00:09:59"},  {600, "full", "00:10:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilityController::DisplayDuration(c.seconds, c.type), c.text) << c.seconds;
}

TEST(UtilityFormatting, OrdinalSuffix) {
    struct Case {
        int i;
        const char* text;
    };
    // 11, 12, 13, 111 and 112 take "th" despite their last digit, while 21 and 101 do not.
    // Negative numbers get "th" too, so -1 is not "-1st".
    const Case cases[] = {{1, "1st"},     {2, "2nd"},   {3, "3rd"},     {4, "4th"},
                          {11, "11th"},   {12, "12th"}, {13, "13th"},   {21, "21st"},
                          {22, "22nd"},   {23, "23rd"}, {101, "101st"}, {111, "111th"},
                          {112, "112th"}, {0, "0th"},   {-1, "-1th"},   {-3, "-3th"}};
    for (const auto& c : cases) EXPECT_EQ(UtilityController::OrdinalSuffix(c.i), c.text);
}

TEST(UtilityFormatting, HexToRgbAndPrimes) {
    auto rgb = UtilityController::HexToRGB("FF8000");
    ASSERT_TRUE(rgb);
    EXPECT_EQ(*rgb, (std::array<std::int32_t, 3>{255, 128, 0}));
    EXPECT_EQ(*UtilityController::HexToRGB("0a0b0c"), (std::array<std::int32_t, 3>{10, 11, 12}));
    EXPECT_FALSE(UtilityController::HexToRGB("zz"));
    EXPECT_FALSE(UtilityController::HexToRGB("#FF8000"));
    EXPECT_FALSE(UtilityController::HexToRGB(""));

    for (int p : {2, 3, 5, 7, 11, 97, 7919}) EXPECT_TRUE(UtilityController::IsPrime(p)) << p;
    // 9, 25 and 121 are squares of primes, which a divisor search that stops just short of the
    // square root would let through.
    for (int n : {-7, 0, 1, 4, 9, 25, 121, 7917}) EXPECT_FALSE(UtilityController::IsPrime(n)) << n;
}

TEST(UtilityFormatting, RotateVector2UsesOnlyTheLength) {
    struct Case {
        float angle, x, y;
    };
    // The input (0, 2) has length 2, and the result is (2 sin a, -2 cos a). Angle 0 therefore
    // points down to (0, -2) and 90 gives (2, 0).
    const Case cases[] = {{0, 0, -2},   {90, 2, 0},   {180, 0, 2},
                          {270, -2, 0}, {-90, -2, 0}, {45, 1.41421f, -1.41421f}};
    for (const auto& c : cases) {
        auto v = UtilityController::RotateVector2({0.0f, 2.0f}, c.angle);
        EXPECT_NEAR(v[0], c.x, 1e-4f) << c.angle;
        EXPECT_NEAR(v[1], c.y, 1e-4f) << c.angle;
    }
}

TEST(UtilityFormatting, ToDateTimeUsesTheLocalZone) {
    const char* saved = std::getenv("TZ");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    std::string previous = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    auto utc = UtilityController::ToDateTime(1700000000.25);
    EXPECT_EQ(utc.ToString("dd/MM/yy"), "14/11/23");
    EXPECT_EQ(utc.ToString("MMM dd, HH:mm ET"), "Nov 14, 22:13 ET");
    EXPECT_EQ(utc.Second, 20);
    EXPECT_EQ(utc.Millisecond, 250);

    // POSIX zone rules, so no zone database is needed.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    // 14 November falls after the switch back on the first Sunday of that month, so the offset is
    // five hours: 22:13 becomes 17:13.
    auto ny = UtilityController::ToDateTime(1700000000);
    EXPECT_EQ(ny.ToString("MMM dd, HH:mm ET"), "Nov 14, 17:13 ET");
    EXPECT_EQ(ny.ToString("dd/MM/yy"), "14/11/23");

    // POSIX offsets count westward, so -9 means nine hours ahead of UTC and the date moves to the
    // 15th.
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(UtilityController::ToDateTime(1700000000).ToString("dd/MM/yy HH:mm"),
              "15/11/23 07:13");

    // An unset TZ and an empty one mean different zones, so the two are restored differently.
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(UtilityFormatting, InterfaceTypeOnThisDesktopIsUnknown) {
    EXPECT_EQ(UtilityController::CalcInterfaceType(), "Unknown");
}

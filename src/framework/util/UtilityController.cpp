/*
 * Holds the non-template half of the helpers: random draws, and conversions of times, numbers,
 * colours and vectors. The draws share one generator, so Seed affects whatever is drawn after it,
 * including the header's list and weight choices. The real-valued draw scales its bounds to
 * integers, uses the integer draw and scales back. The conversions keep no state between calls.
 */
#include "framework/util/UtilityController.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include <fmt/format.h>

namespace Korvane::Selvo {

namespace {

// Float to int32 with out-of-range values held at the limits (a plain cast would be
// undefined for them).
std::int32_t ToInt32Saturated(float value) {
    if (std::isnan(value)) return 0;
    // As a float this literal rounds up to 2147483648, so the test catches the first value that no
    // longer fits.
    if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::mt19937& UtilityController::randomController() {
    // Built on the first call and returned by reference, so each draw advances the same sequence.
    static std::mt19937 generator{
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return generator;
}

void UtilityController::Seed(std::uint32_t seed) {
    randomController().seed(seed);
}

std::int32_t UtilityController::ChooseRandom(std::int32_t min, std::int32_t max) {
    // The distribution requires min <= max; this return also leaves the generator untouched.
    if (max <= min) return min;
    std::uniform_int_distribution<std::int32_t> draw(min, max);
    return draw(randomController());
}

float UtilityController::ChooseRandom(float min, float max) {
    // The scale is 2^30 / max. For 0 to 10 the integer draw runs from 0 to 2^30, and dividing by
    // the scale brings it back to 0 to 10.
    const float scale = 2147483648.0f / (max + max);
    // A max of 0 makes the scale infinite. ChooseWeightedKey gets here when its weights total 0;
    // the 0 returned then selects the first entry.
    if (!std::isfinite(scale)) return 0.0f;
    const std::int32_t lo = ToInt32Saturated(std::nearbyint(min * scale));
    const std::int32_t hi = ToInt32Saturated(std::nearbyint(max * scale));
    const std::int32_t k = ChooseRandom(lo, hi);
    return static_cast<float>(k) / scale;
}

DateTime UtilityController::ToDateTime(double unixTimeStamp) {
    // Rounding down keeps the milliseconds non-negative before 1970 too: -0.25 splits into second
    // -1 and 750 ms.
    const double whole = std::floor(unixTimeStamp);
    const auto seconds = static_cast<std::time_t>(whole);
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTime result;
    result.Year = local.tm_year + 1900;
    result.Month = local.tm_mon + 1;
    result.Day = local.tm_mday;
    result.Hour = local.tm_hour;
    result.Minute = local.tm_min;
    result.Second = local.tm_sec;
    result.Millisecond = static_cast<std::int32_t>((unixTimeStamp - whole) * 1000.0);
    return result;
}

std::string UtilityController::DisplayDuration(std::int64_t duration, std::string_view type) {
    const std::int64_t h = duration / 3600;
    const std::int64_t rest = duration - 3600 * h;
    const std::int64_t m = rest / 60;
    const std::int64_t s = rest - 60 * m;
    std::string text;
    // 35999 is 9:59:59, the last duration with a one-digit hour; 599 below does the same for
    // minutes. With "full", 3725 gives "01:02:05".
    if (duration <= 35999) text += "0";
    text += fmt::format("{}:", h);
    if (rest <= 599) text += "0";
    text += fmt::format("{}", m);
    if (type == "full") {
        text += ":";
        if (s < 10) text += "0";
        text += fmt::format("{}", s);
    }
    return text;
}

std::string UtilityController::OrdinalSuffix(std::int32_t i) {
    const char* suffix = "th";
    // The second test keeps 11 and 111 on "th", while 21 gets "st"; 12 and 13 are treated likewise
    // below.
    if (i % 10 == 1 && i % 100 != 11)
        suffix = "st";
    else if (i % 10 == 2 && i % 100 != 12)
        suffix = "nd";
    else if (i % 10 == 3 && i % 100 != 13)
        suffix = "rd";
    return fmt::format("{}{}", i, suffix);
}

std::optional<std::array<std::int32_t, 3>> UtilityController::HexToRGB(std::string_view hex) {
    std::uint32_t value = 0;
    const char* begin = hex.data();
    const char* end = hex.data() + hex.size();
    auto [ptr, ec] = std::from_chars(begin, end, value, 16);
    // The whole text must be hex digits that fit in 32 bits, so a leading "#" or "0x" gives
    // nothing. "FF8000" gives 255, 128, 0.
    if (hex.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return std::array<std::int32_t, 3>{static_cast<std::int32_t>((value >> 16) & 0xFF),
                                       static_cast<std::int32_t>((value >> 8) & 0xFF),
                                       static_cast<std::int32_t>(value & 0xFF)};
}

bool UtilityController::IsPrime(std::int32_t number) {
    if (number < 2) return false;
    if (number == 2) return true;
    if (number % 2 == 0) return false;
    // A composite number has a divisor no larger than its square root, so the search can stop
    // there.
    const auto limit =
        static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(number))));
    for (std::int64_t d = 3; d <= limit; d += 2) {
        if (number % d == 0) return false;
    }
    return true;
}

std::array<float, 2> UtilityController::RotateVector2(std::array<float, 2> vector, float angle) {
    // Only the length of the input matters, not its direction. The signs are set by the ranges
    // below, which cover angles from -360 to 360: 0 gives (0, -length) and 90 points along
    // positive x.
    const float length = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1]);
    const float t = angle * 6.2831855f / 360.0f;
    float x = length * std::fabs(std::sin(t));
    float y = length * std::fabs(std::cos(t));
    if ((angle > -180.0f && angle < 0.0f) || (angle > 180.0f && angle < 360.0f)) x = -x;
    if ((angle > -90.0f && angle < 90.0f) || angle < -270.0f || angle > 270.0f) y = -y;
    return {x, y};
}

std::string UtilityController::CalcInterfaceType() {
#if defined(__ANDROID__)
    // The branch is fixed at compile time; a desktop Apple build ends up at "Unknown".
    return "Android";
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return "iPhone";
#elif defined(__EMSCRIPTEN__)
    return "WebGL";
#elif defined(_WIN32)
    return "Windows";
#else
    return "Unknown";
#endif
}

}  // namespace Korvane::Selvo

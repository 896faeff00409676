#pragma once

#include <cstdint>

namespace platform::sdl {

// A well-mixed fraction in [0, 1) from two numbers, for seeded variation that
// stays put from frame to frame (tile shades, sparks, a figure's dissolve).
// `salt` keeps the streams of different users apart, so that the same seed
// does not shade a tile and place a spark alike.
inline float Hash01(uint32_t a, uint32_t b, uint32_t salt) {
    uint32_t h = a * 0x9E3779B1u ^ (b + salt) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return float(h & 0xFFFFFFu) / float(0x1000000);
}

// The salts of the world's effects and surfaces and of the monster figure.
inline constexpr uint32_t kWorldSalt = 0x632BE5ABu;
inline constexpr uint32_t kFigureSalt = 0x7F4A7C15u;

}  // namespace platform::sdl

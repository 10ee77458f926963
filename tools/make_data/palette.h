#pragma once

#include <cstdint>

// The colours shared by every picture: a sunny park course.
namespace palette {
constexpr std::uint32_t outline = 0x1B4424;      // dark green ink of outlines
constexpr std::uint32_t grass_light = 0x8ED357;
constexpr std::uint32_t grass = 0x5DB443;
constexpr std::uint32_t grass_dark = 0x3B8A34;
constexpr std::uint32_t felt = 0x2F8A3E;         // putting green / button green
constexpr std::uint32_t felt_light = 0x63C46B;
constexpr std::uint32_t sky_top = 0x4FB3EA;
constexpr std::uint32_t sky_low = 0xCDEEFF;
constexpr std::uint32_t sun = 0xFFE066;
constexpr std::uint32_t gold = 0xF6C431;
constexpr std::uint32_t gold_dark = 0xC9891B;
constexpr std::uint32_t orange = 0xE8822A;
constexpr std::uint32_t orange_dark = 0xB65A14;
constexpr std::uint32_t flag_red = 0xE5413B;
constexpr std::uint32_t wood = 0x9C6A3C;
constexpr std::uint32_t wood_dark = 0x6B4424;
constexpr std::uint32_t cream = 0xFFF8E6;
constexpr std::uint32_t paper = 0xFFFBF0;
constexpr std::uint32_t board = 0x1E4D2B;       // dark green board behind white text
constexpr std::uint32_t board_dark = 0x143820;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t ball = 0xFAFAF5;
} // namespace palette

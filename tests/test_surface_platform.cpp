/*
 * Checks that map_colour_for_format packs 0x123456 as the table expects for each format number
 * from 1 to 10, and that copy_from from a bgrx32 surface into an rgb565 one converts each pixel
 * with the format 3 mapping.
 */
#include <gtest/gtest.h>

#include "f_surface.h"

TEST(surface_platform, map_colour_for_every_format)
{
    struct {
        int format;
        std::uint32_t pixel;
    } cases[] = {
        {1, (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x56 >> 3)},
        {2, (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x56 >> 3)},
        {3, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3)},
        {4, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3)},
        {5, 0x123456}, {7, 0x123456}, {9, 0x123456},
        {6, 0x563412}, {8, 0x563412}, {10, 0x563412},
    };
    for (auto& c : cases)
        EXPECT_EQ(map_colour_for_format(c.format, 0x123456), c.pixel) << c.format;
}

TEST(surface_platform, converting_copy_truncates_to_the_top_bits)
{
    f_surface source(nullptr, 3, 2, format_bgrx32);
    f_surface target(nullptr, 3, 2, format_rgb565);
    int pitch;
    std::uint8_t* p = source.lock(&pitch);
    reinterpret_cast<std::uint32_t*>(p)[1] = 0xFF00FF;
    source.unlock();
    target.copy_from(&source);
    std::uint8_t* q = target.lock(&pitch);
    // Pixel 1 of the first row: 0xFF00FF packs in 5-6-5 as 31 << 11 | 0 << 5 | 31 = 0xF81F, the
    // top bits of each channel; pixel 0 was never written and must read 0.
    EXPECT_EQ(reinterpret_cast<std::uint16_t*>(q)[1], map_colour_for_format(3, 0xFF00FF));
    EXPECT_EQ(reinterpret_cast<std::uint16_t*>(q)[0], 0);
    target.unlock();
}

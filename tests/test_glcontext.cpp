/*
 * Checks that a picture drawn through an f_glcontext gets copied into its f_surface at full size,
 * the right way up and in the surface's pixel format. It also checks that two contexts keep their
 * own framebuffers. pixel_at reads one pixel back from the surface as a plain RGB value.
 * draw_markers uses scissored clears to put single-pixel colour markers at known corners.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "f_glcontext.h"
#include "f_surface.h"

namespace {

// Locks the surface to get its pitch and pointer, then assembles the pixel's bytes least
// significant first. It unlocks before turning the raw value back into RGB with the format's own
// unmapping.
std::uint32_t pixel_at(f_surface* s, int x, int y)
{
    int pitch = 0;
    const std::uint8_t* p = s->lock(&pitch) + static_cast<std::ptrdiff_t>(y) * pitch;
    int bytes = bytes_per_pixel(s->format());
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(p[x * bytes + i]) << (8 * i);
    s->unlock();
    return unmap_colour_for_format(s->format(), v);
}

// Clears to blue, then one red pixel at the viewport's top-left and one green pixel at its
// bottom-right.
void draw_markers(int width, int height)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so row height - 1 is the top row. The tests expect this red
    // marker at surface pixel (0, 0), so the copy must flip the rows.
    glScissor(0, height - 1, 1, 1);
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(width - 1, 0, 1, 1);
    glClearColor(0, 1, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

TEST(glcontext, the_picture_reaches_the_surface_upright_in_every_display_format)
{
    int before = f_surface_platform::primary_format();
    for (int format : {format_bgrx32, format_rgb565, format_bgr24, format_rgbx32}) {
        f_surface_platform::set_primary_format(format);
        f_glcontext context(nullptr, 212, 212);
        f_surface* s = context.surface();
        ASSERT_EQ(s->format(), format);
        ASSERT_EQ(s->width(), 212);
        ASSERT_EQ(s->height(), 212);
        draw_markers(212, 212);
        context.copy_to_surface();
        // A colour is expected to survive a round trip through the format (map then unmap), which
        // allows for lossy formats such as rgb565.
        EXPECT_EQ(pixel_at(s, 0, 0), unmap_colour_for_format(format, map_colour_for_format(format, 0xFF0000))) << format;
        EXPECT_EQ(pixel_at(s, 1, 0), unmap_colour_for_format(format, map_colour_for_format(format, 0x0000FF))) << format;
        EXPECT_EQ(pixel_at(s, 0, 1), unmap_colour_for_format(format, map_colour_for_format(format, 0x0000FF))) << format;
        // All 212 columns arrive: the last one holds the bottom-right marker.
        EXPECT_EQ(pixel_at(s, 211, 211), unmap_colour_for_format(format, map_colour_for_format(format, 0x00FF00))) << format;
    }
    f_surface_platform::set_primary_format(before);
}

TEST(glcontext, contexts_keep_their_own_pictures)
{
    f_glcontext wide(nullptr, 31, 7);
    f_glcontext tall(nullptr, 5, 40);
    wide.make_current();
    draw_markers(31, 7);
    tall.make_current();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    wide.make_current();
    wide.copy_to_surface();
    tall.make_current();
    tall.copy_to_surface();
    EXPECT_EQ(pixel_at(wide.surface(), 0, 0), 0xFF0000u);
    EXPECT_EQ(pixel_at(wide.surface(), 30, 6), 0x00FF00u);
    EXPECT_EQ(pixel_at(wide.surface(), 15, 3), 0x0000FFu);
    EXPECT_EQ(pixel_at(tall.surface(), 4, 39), 0xFFFFFFu);
}

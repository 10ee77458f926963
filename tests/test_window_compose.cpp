/*
 * Checks the compositor pixel by pixel: after each frame the display's back surface must match a
 * reference made by running the matching surface kernel (blit, tint or blend) over a saved copy of
 * the screen. SetUp fills the screen with seeded random pixels, keeps a copy in before and runs
 * one frame. picture() makes a shown window with random keyed content, a random alpha map and a
 * fixed fade colour, and expected() rebuilds the screen that window should give. The tests cover
 * each mode at several transparencies, transparency taken from parents, clipping to an invalidated
 * part and to the screen, a surface smaller than its window, and a hidden parent.
 */
#include "toolkit_fixture.h"

#include <random>

namespace {

// Every pixel of a surface, masked to the bits the format uses.
std::vector<std::uint32_t> pixels_of(f_surface* s)
{
    int pitch;
    int bytes = bytes_per_pixel(s->format());
    // 2-byte formats use 16 bits, and the rest are compared on 24 bits.
    std::uint32_t mask = bytes == 2 ? 0xFFFFu : 0xFFFFFFu;
    std::uint8_t* base = s->lock(&pitch);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s->height(); ++y)
        for (int x = 0; x < s->width(); ++x) {
            std::uint8_t* p = base + y * pitch + x * bytes;
            std::uint32_t v = 0;
            // Builds the value from the bytes in order, with byte i shifted left by 8 * i.
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
            out.push_back(v & mask);
        }
    s->unlock();
    return out;
}

// Random pixels, about one in five of them the colour key.
void scribble(f_surface* s, std::mt19937& random, std::uint32_t key)
{
    for (int y = 0; y < s->height(); ++y)
        for (int x = 0; x < s->width(); ++x) {
            // About one pixel in five becomes the key; other colours have every channel in
            // 0x10..0x7F, so they can never equal magenta.
            std::uint32_t rgb = random() % 5 == 0 ? 0xFF00FF : (random() & 0x7F7F7F) | 0x101010;
            // Key pixels get the key value unmapped; the rest are mapped into the surface's
            // format.
            std::uint32_t v = rgb == 0xFF00FF ? key : map_colour_for_format(s->format(), rgb);
            s->fill(x, y, 1, 1, v);
        }
}

} // namespace

class window_compose : public toolkit_test {
protected:
    void SetUp() override
    {
        toolkit_test::SetUp();
        back = display->back_surface();
        key = display->map_colour(0xFF00FF);
        // On the screen the key value is mapped black, not magenta.
        scribble(back, random, display->map_colour(0x000000));
        before = new f_surface(display, width, height);
        // before keeps the starting screen; the tests restore it and build their references from
        // it.
        before->blit(back, 0, 0, 0, 0, width, height);
        tick();
    }

    void TearDown() override
    {
        delete before;
        toolkit_test::TearDown();
    }

    // A shown window with a random keyed picture and a random alpha map.
    f_window* picture(f_window* parent, int x, int y, int w, int h, int mode, int transparency)
    {
        f_window* win = new f_window(parent, x, y, w, h, mode, transparency);
        win->create_surface();
        win->surface()->set_colour_key(key);
        scribble(win->surface(), random, key);
        // One entry per window pixel, each 0..256.
        alpha.resize(static_cast<std::size_t>(w * h));
        for (auto& a : alpha)
            a = static_cast<std::int16_t>(random() % 257);
        win->set_alpha_map(alpha.data());
        // Must match the fade colour that expected() uses for tinting.
        win->set_fade_colour(0x336699);
        win->set_visible(true);
        return win;
    }

    // The screen as it was, with the kernel of the mode applied to the window's rectangle.
    std::vector<std::uint32_t> expected(f_window* win, int sx, int sy, int mode, int t, int cx = 0, int cy = 0,
                                        int cw = -1, int ch = -1)
    {
        f_surface want(display, width, height);
        want.blit(before, 0, 0, 0, 0, width, height);
        f_surface* src = win->surface();
        // -1 for cw or ch means the whole window width or height.
        int w = cw < 0 ? win->width() : cw;
        int h = ch < 0 ? win->height() : ch;
        std::uint32_t fade = display->map_colour(0x336699);
        // The destination is the window's screen position plus the clip offset.
        int dx = sx + cx, dy = sy + cy;
        switch (mode) {
        case mode_opaque:
            if (t == 0)
                want.blit(src, dx, dy, cx, cy, w, h);
            else
                want.tint(src, dx, dy, cx, cy, w, h, t, fade);
            break;
        case mode_keyed:
            if (t == 0)
                want.blit_keyed(src, dx, dy, cx, cy, w, h);
            else
                want.tint_keyed(src, dx, dy, cx, cy, w, h, t, fade);
            break;
        // Translucent at 256 draws nothing, so the reference stays the saved screen.
        case mode_translucent:
            if (t == 0)
                want.blit_keyed(src, dx, dy, cx, cy, w, h);
            else if (t < 256)
                want.blend_keyed(src, dx, dy, cx, cy, w, h, t);
            break;
        // Alpha-mapped windows also draw nothing at 256.
        default:
            if (t < 256)
                want.blend_alpha_map(src, dx, dy, cx, cy, w, h, t, alpha.data());
            break;
        }
        return pixels_of(&want);
    }

    // A fixed seed makes the random screen and pictures the same on every run.
    std::mt19937 random{77};
    f_surface* back = nullptr;
    f_surface* before = nullptr;
    std::uint32_t key = 0;
    std::vector<std::int16_t> alpha;
};

TEST_F(window_compose, each_draw_mode_at_each_transparency_uses_its_kernel)
{
    for (int mode : {mode_opaque, mode_keyed, mode_translucent, mode_alpha_mapped})
        for (int t : {0, 128, 256}) {
            // Restores the screen before each window, so each case starts from the same pixels.
            back->blit(before, 0, 0, 0, 0, width, height);
            f_window* win = picture(root, 20, 30, 48, 36, mode, t);
            tick();
            EXPECT_EQ(pixels_of(back), expected(win, 20, 30, mode, t)) << "mode " << mode << " t " << t;
            delete win;
            // The window is removed and a frame is run before the next case.
            tick();
        }
}

TEST_F(window_compose, transparency_of_the_parents_combines_with_the_window_own)
{
    // 128 inside 128 is 192; a parent without a surface only passes its transparency on.
    for (int mode : {mode_opaque, mode_translucent, mode_alpha_mapped}) {
        back->blit(before, 0, 0, 0, 0, width, height);
        f_window* parent = new f_window(root, 10, 12, 100, 80, mode_opaque, 128);
        parent->set_visible(true);
        f_window* win = picture(parent, 5, 6, 40, 30, mode, 128);
        tick();
        // The window sits at 10 + 5, 12 + 6 = (15,18) on screen.
        EXPECT_EQ(pixels_of(back), expected(win, 15, 18, mode, 192)) << "mode " << mode;
        delete parent;
        tick();
    }
}

TEST_F(window_compose, only_the_invalidated_part_inside_the_screen_is_drawn)
{
    // The window is partly off screen: it starts at column 140 and row -10.
    f_window* win = picture(root, 140, -10, 40, 30, mode_opaque, 0);
    // Drawn once while shown; now put the old screen back and redraw a part of it.
    tick();
    back->blit(before, 0, 0, 0, 0, width, height);
    // The region covers screen columns 145..174 and rows 2..5; clipping to the screen keeps
    // columns 145..159, so 15 columns of the source.
    win->invalidate(5, 12, 30, 4);
    tick();
    // Screen columns 145..159 and rows 2..5: source columns 5..19, rows 12..15.
    EXPECT_EQ(pixels_of(back), expected(win, 140, -10, mode_opaque, 0, 5, 12, 15, 4));

    // A window whose surface is smaller than itself draws only what the surface holds.
    back->blit(before, 0, 0, 0, 0, width, height);
    // The window is 30 x 30 but its surface is only 10 x 10: just the top-left 10 x 10 turns
    // green, and the rest keeps the old screen.
    f_surface small(display, 10, 10);
    small.fill(0, 0, 10, 10, display->map_colour(0x00FF00));
    f_window* frame = new f_window(root, 0, 0, 30, 30, mode_opaque, 0);
    frame->set_surface(&small);
    frame->set_visible(true);
    tick();
    auto got = pixels_of(back);
    auto old = pixels_of(before);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Row-major index into the full-screen pixel list.
            std::size_t i = static_cast<std::size_t>(y * width + x);
            if (x < 10 && y < 10)
                EXPECT_EQ(got[i], display->map_colour(0x00FF00));
            else
                EXPECT_EQ(got[i], old[i]);
        }
    delete frame;
}

TEST_F(window_compose, hidden_windows_and_their_children_are_not_drawn)
{
    // The parent is never made visible, so its shown child is not drawn, even after the whole
    // screen is invalidated.
    f_window* parent = new f_window(root, 0, 0, 100, 100, mode_opaque, 0);
    f_window* win = picture(parent, 10, 10, 20, 20, mode_opaque, 0);
    (void)win;
    tick();
    root->invalidate(0, 0, width, height);
    tick();
    EXPECT_EQ(pixels_of(back), pixels_of(before));
}

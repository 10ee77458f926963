#include "toolkit_fixture.h"

#include <random>

#include "f_dirty_list.h"

namespace {

struct rect {
    int x, y, w, h;
};

std::vector<rect> listed(const f_dirty_list& list)
{
    std::vector<rect> out;
    const auto& l = list.rectangles();
    for (const f_object_listable* e = l.first(); e != l.end(); e = l.next_of(e)) {
        auto* r = static_cast<const f_dirty_list::rectangle*>(e);
        out.push_back({r->x, r->y, r->width, r->height});
    }
    return out;
}

bool disjoint(const rect& a, const rect& b)
{
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

} // namespace

TEST(dirty_list, overlapping_rectangles_are_cut_into_disjoint_pieces)
{
    f_dirty_list list;
    list.add(10, 10, 20, 20);
    list.add(15, 15, 5, 5); // inside: nothing new
    EXPECT_EQ(listed(list).size(), 1u);

    // A cross over the square: the band above, the pieces left and right, the band below.
    list.add(0, 0, 40, 40);
    auto r = listed(list);
    ASSERT_EQ(r.size(), 1u); // it covers the square, which is dropped
    EXPECT_EQ(r[0].w, 40);

    // The band above (full width), the pieces beside it in the shared rows, the band below.
    struct {
        rect added;
        std::vector<rect> pieces;
    } cases[] = {
        {{0, 5, 25, 30}, {{0, 5, 25, 5}, {0, 10, 10, 20}, {0, 30, 25, 5}}},
        {{15, 0, 30, 15}, {{15, 0, 30, 10}, {30, 10, 15, 5}}},
        {{0, 15, 40, 10}, {{0, 15, 10, 10}, {30, 15, 10, 10}}},
        {{20, 20, 20, 20}, {{30, 20, 10, 10}, {20, 30, 20, 10}}},
    };
    for (auto& c : cases) {
        f_dirty_list cut;
        cut.add(10, 10, 20, 20);
        cut.add(c.added.x, c.added.y, c.added.w, c.added.h);
        auto p = listed(cut);
        ASSERT_EQ(p.size(), c.pieces.size() + 1);
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const rect& want = c.pieces[i];
            EXPECT_EQ((std::vector<int>{p[i + 1].x, p[i + 1].y, p[i + 1].w, p[i + 1].h}),
                      (std::vector<int>{want.x, want.y, want.w, want.h}));
        }
    }

    // Touching edges are no overlap.
    f_dirty_list touch;
    touch.add(0, 0, 10, 10);
    touch.add(10, 0, 10, 10);
    EXPECT_EQ(listed(touch).size(), 2u);
    touch.add(0, 0, 0, 10);
    EXPECT_EQ(listed(touch).size(), 2u);
}

using dirty_frames = toolkit_test;

// Random invalidations on the screen: the list stays disjoint, its union is exactly the union
// of the invalidated rectangles clipped to the screen, and one frame composes each pixel once.
TEST_F(dirty_frames, random_invalidations_stay_disjoint_and_compose_each_pixel_once)
{
    std::mt19937 random(1234);
    f_surface* back = display->back_surface();
    ASSERT_NE(back, nullptr);
    // A white full-screen window blended at half transparency over a black screen: a pixel
    // composed twice would come out lighter than one composed once.
    f_window* veil = new f_window(root, 0, 0, width, height, mode_translucent, 128);
    veil->create_surface();
    veil->surface()->set_colour_key(display->map_colour(0xFF00FF));
    veil->surface()->fill(0, 0, width, height, display->map_colour(0xFFFFFF));
    veil->set_state(state_normal);
    veil->set_visible(true);
    // Invalidations also come through a window deeper in the tree, converted to the screen.
    f_window* frame = new f_window(veil, 13, 7, 50, 50, mode_opaque, 0);
    f_window* inner = new f_window(frame, -4, 9, 30, 30, mode_opaque, 0);
    frame->set_visible(true);
    inner->set_visible(true);
    tick();

    f_surface once(display, 1, 1);
    once.fill(0, 0, 1, 1, display->map_colour(0));
    once.blend_keyed(veil->surface(), 0, 0, 0, 0, 1, 1, 128);
    int pitch;
    std::uint32_t black = display->map_colour(0);
    auto pixel_of = [](f_surface* s, int x, int y) {
        int pitch;
        std::uint8_t* p = s->lock(&pitch) + y * pitch + x * bytes_per_pixel(s->format());
        std::uint32_t v = 0;
        for (int i = 0; i < bytes_per_pixel(s->format()); ++i)
            v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
        s->unlock();
        return v & (bytes_per_pixel(s->format()) == 2 ? 0xFFFFu : 0xFFFFFFu);
    };
    std::uint32_t composed_once = pixel_of(&once, 0, 0);
    ASSERT_NE(composed_once, black);

    for (int round = 0; round < 300; ++round) {
        back->fill(0, 0, width, height, black);
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(width * height), 0);
        int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            int x = static_cast<int>(random() % (width + 40)) - 20;
            int y = static_cast<int>(random() % (height + 40)) - 20;
            int w = static_cast<int>(random() % 70);
            int h = static_cast<int>(random() % 70);
            if (random() % 2 == 0) {
                veil->invalidate(x, y, w, h);
            } else {
                inner->invalidate(x - 9, y - 16, w, h);
            }
            for (int yy = std::max(y, 0); yy < std::min(y + h, height); ++yy)
                for (int xx = std::max(x, 0); xx < std::min(x + w, width); ++xx)
                    expected[static_cast<std::size_t>(yy * width + xx)] = 1;
        }
        auto r = listed(f_window::dirty_rectangles());
        std::vector<std::uint8_t> covered(expected.size(), 0);
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_GT(r[i].w, 0);
            EXPECT_GT(r[i].h, 0);
            for (std::size_t j = i + 1; j < r.size(); ++j)
                ASSERT_TRUE(disjoint(r[i], r[j])) << "round " << round;
            for (int yy = r[i].y; yy < r[i].y + r[i].h; ++yy)
                for (int xx = r[i].x; xx < r[i].x + r[i].w; ++xx) {
                    ASSERT_TRUE(xx >= 0 && yy >= 0 && xx < width && yy < height);
                    covered[static_cast<std::size_t>(yy * width + xx)] = 1;
                }
        }
        ASSERT_EQ(covered, expected) << "round " << round;

        display->presented.clear();
        tick();
        EXPECT_EQ(display->presented.size(), r.size());
        for (int yy = 0; yy < height; ++yy)
            for (int xx = 0; xx < width; ++xx) {
                std::uint32_t want = expected[static_cast<std::size_t>(yy * width + xx)] ? composed_once : black;
                ASSERT_EQ(pixel_of(back, xx, yy), want) << "round " << round << " at " << xx << "," << yy;
            }
    }
    (void)pitch;
}

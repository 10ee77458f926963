/*
 * Tests the hole view: tee-mat painting, cell animation, which walls hide the ball, how failed
 * views behave, where the character stands, what carries over between holes, and repainting during
 * animation. hole_view_test::write_data must run before a hole reads its map. It writes synthetic
 * tile sheets, tee mats, 3ds models and map files into a temporary folder and makes that folder
 * current, because the maps name their files by relative path. Each test then builds a g_hole,
 * calls read_map and create_view, and reads pixels from the map, ball or character window
 * surfaces. TearDown deletes g_hole's models, restores the directory and removes the folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "f_scene_3ds.h"
#include "f_surface.h"
#include "g_hole.h"
#include "model3ds_shapes.h"
#include "model3ds_writer.h"
#include "png_writer.h"
#include "toolkit_fixture.h"

namespace {

namespace fs = std::filesystem;

// One colour for each 72-pixel column of the tee mat picture; at aim 0 the tests look for column
// 2's colour.
const std::uint32_t tee_colours[4] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000};
// No floor can produce this colour, since every floor has blue 60, so a pixel of it can only come
// from the post.
const std::uint32_t post_colour = 0xF0F0F0;

// Where the post of block (2, 0) stands in its block: columns 150 to 159, rows 40 to 149.
bool in_post(int bx, int by)
{
    // The ranges are half-open, so the post is 10 columns wide and 110 rows tall and rises from
    // the floor diamond into the rows above it.
    return bx >= 150 && bx < 160 && by >= 40 && by < 150;
}

// A tile sheet of 16 x 3 blocks whose floor diamonds are painted in a colour of their block;
// block (2, 0) also has a post rising from its floor into the cell behind. Every pixel of
// block (1, 0) carries own_code, all others code 0.
std::string tile_sheet(int columns, int own_code)
{
    png_picture p;
    // Blocks are 212 pixels square and columns sets the sheet's width in blocks: narrow.png gets
    // 4, sheet.png 16.
    p.width = 212 * columns;
    p.height = 212 * 3;
    p.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    p.samples.assign(static_cast<std::size_t>(p.width) * p.height * 4, 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int c = x / 212, k = y / 212, bx = x % 212, by = y % 212;
            // The floor diamond is centred at (106, 159) with half-width 106 and half-height 53;
            // for example (0, 159) and (106, 106) lie exactly on its edge and count as floor.
            bool floor = std::abs(bx - 106) * 53 + std::abs(by - 159) * 106 <= 106 * 53;
            std::uint8_t* s = &p.samples[(static_cast<std::size_t>(y) * p.width + x) * 4];
            // The post is tested first, so where it overlaps the floor it wins.
            if (c == 2 && k == 0 && in_post(bx, by)) {
                s[0] = static_cast<std::uint8_t>(post_colour >> 16);
                s[1] = static_cast<std::uint8_t>(post_colour >> 8);
                s[2] = static_cast<std::uint8_t>(post_colour);
            } else if (floor && (x != 0 || y != 0)) {
                // Each block's floor gets a colour from its column c and row k, e.g. block (1, 0)
                // is (50, 100, 60) and block (0, 2) is (40, 180, 60).
                s[0] = static_cast<std::uint8_t>(40 + 10 * c);
                s[1] = static_cast<std::uint8_t>(100 + 40 * k);
                s[2] = 60;
            } else {
                // Everything outside the floor, the top-left pixel included, is magenta.
                s[0] = 255;
                s[1] = 0;
                s[2] = 255;
            }
            // The fourth channel carries the surface code, not opacity; only block (1, 0), which
            // the tee cell shows, carries own_code.
            s[3] = (c == 1 && k == 0) ? static_cast<std::uint8_t>(own_code) : 0;
        }
    }
    return encode_png(p);
}

std::string tee_mats()
{
    png_picture p;
    p.width = 288;
    p.height = 36;
    p.colour_type = PNG_COLOR_TYPE_RGB;
    p.samples.assign(static_cast<std::size_t>(p.width) * p.height * 3, 0);
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 288; ++x) {
            // x / 72 picks the mat column: x = 150 falls in column 2, the one aim 0 uses; only the
            // top-left pixel is magenta.
            std::uint32_t rgb = (x == 0 && y == 0) ? 0xFF00FF : tee_colours[x / 72];
            std::uint8_t* s = &p.samples[(static_cast<std::size_t>(y) * 288 + x) * 3];
            s[0] = static_cast<std::uint8_t>(rgb >> 16);
            s[1] = static_cast<std::uint8_t>(rgb >> 8);
            s[2] = static_cast<std::uint8_t>(rgb);
        }
    }
    return encode_png(p);
}

// Wraps one mesh in a scene of its own and returns the bytes of the written 3ds file.
std::string model(const model3ds::mesh& mesh)
{
    model3ds::scene s;
    s.meshes.push_back(mesh);
    return model3ds::write(s);
}

// One cell for hole_map to override: its column, its row and the three-character code written for
// it.
struct map_cell {
    int column, row;
    const char* code;
};

// A 10 x 10 hole teed off at (5, 5), which shows block (1, 0), with the given cells; by default
// cells (1, 1) and (8, 8) are animated. All other cells show block (0, 0).
std::string hole_map(const char* sheet, std::vector<map_cell> cells = {{1, 1, "02a"}, {8, 8, "02a"}},
                     const char* tee = "00b")
{
    // The tee is appended last and the loop below keeps the last match, so the tee's code wins
    // over any listed cell at (5, 5).
    cells.push_back({5, 5, tee});
    // After the header come ten rows of ten space-separated codes, row j outer and column i inner.
    std::string text = std::string("3\n") + sheet + "\n10\n5,5,270\n2,2,50,0\n";
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            const char* c = "00a";
            for (auto& m : cells)
                if (m.column == i && m.row == j)
                    c = m.code;
            text += std::string(c) + " ";
        }
        text += "\n";
    }
    return text;
}

class hole_view_test : public toolkit_test {
protected:
    void write_data(int own_code)
    {
        // The process id keeps apart the folders of test processes that run at the same time.
        folder = fs::temp_directory_path() / ("brindlemoor_hole_view_" + std::to_string(getpid()));
        fs::create_directories(folder);
        auto put = [&](const char* name, const std::string& bytes) {
            std::ofstream(folder / name, std::ios::binary) << bytes;
        };
        put("sheet.png", tile_sheet(16, own_code));
        put("narrow.png", tile_sheet(4, own_code));
        put("bases.png", tee_mats());
        model3ds::mesh ball = model3ds::sphere("ball", 40, 24, 32);
        // Vertices are flat coordinate triples, so stepping by 3 from index 2 adds 40 to every
        // vertex's third coordinate.
        for (std::size_t i = 2; i < ball.vertices.size(); i += 3)
            ball.vertices[i] += 40;
        put("ball.3ds", model(ball));
        put("boy.3ds", model(model3ds::box("boy", -20, -20, 0, 20, 20, 300)));
        put("arrow.3ds", model(model3ds::box("arrow", -150, -5, 0, 0, 5, 5)));
        put("hole.txt", hole_map("sheet.png"));
        // narrow.png has only 4 block columns, and the test expects create_view to refuse this map
        // with 107.
        put("narrow.txt", hole_map("narrow.png"));
        // No missing.png is ever written, so create_view fails with 104.
        put("missing.txt", hole_map("missing.png"));
        // The tee cell lies behind the animated cell (6, 6), and the post of (6, 7) in front of
        // it rises over the animated cell's floor.
        put("front.txt", hole_map("sheet.png", {{6, 6, "02a"}, {6, 7, "00c"}}));
        // The tee one level up.
        put("raised.txt", hole_map("sheet.png", {}, "10b"));
        // The previous directory is kept so TearDown can return to it before the folder is
        // removed.
        previous = fs::current_path();
        fs::current_path(folder);
    }

    void TearDown() override
    {
        // Models are reached through g_hole's static calls and outlive each hole, so they are
        // deleted here before the next test starts.
        g_hole::delete_models();
        toolkit_test::TearDown();
        // previous stays empty when a test never called write_data.
        if (!previous.empty())
            fs::current_path(previous);
        // The error_code overload reports failure in error instead of throwing, so a folder that
        // cannot be removed does not break teardown.
        std::error_code error;
        fs::remove_all(folder, error);
    }

    // Locks the surface for each read and joins at most the three lowest bytes, least significant
    // first, so the fourth byte of a 4-byte format is ignored.
    static std::uint32_t pixel(f_surface* s, int x, int y)
    {
        int pitch;
        const std::uint8_t* p = s->lock(&pitch) + static_cast<long long>(y) * pitch;
        int bytes = bytes_per_pixel(s->format());
        std::uint32_t v = 0;
        for (int i = 0; i < std::min(bytes, 3); ++i)
            v |= static_cast<std::uint32_t>(p[x * bytes + i]) << (8 * i);
        s->unlock();
        return v;
    }

    // All pixels of a surface, row by row.
    static std::vector<std::uint32_t> picture(f_surface* s)
    {
        std::vector<std::uint32_t> all;
        int pitch;
        const std::uint8_t* p = s->lock(&pitch);
        int bytes = bytes_per_pixel(s->format());
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x)
                all.push_back(surface_read_pixel(p + static_cast<long long>(y) * pitch + x * bytes, bytes));
        s->unlock();
        return all;
    }

    // Pixels of the ball window's visible rectangle that are not transparent.
    static int ball_pixels_shown(f_surface* s)
    {
        int count = 0;
        // Only the colour bits are compared with the key: 16 for 2-byte formats, 24 otherwise.
        std::uint32_t mask = bytes_per_pixel(s->format()) == 2 ? 0xFFFF : 0xFFFFFF;
        // Scans the half-open rectangle from (ball_left, ball_top) to (ball_right, ball_bottom);
        // pixel locks the surface once for every pixel.
        for (int y = ball_top; y < ball_bottom; ++y)
            for (int x = ball_left; x < ball_right; ++x)
                count += (pixel(s, x, y) & mask) != (s->colour_key() & mask);
        return count;
    }

    fs::path folder, previous;
};

// The upper part of the character's picture: rows above the ball and the arrow.
struct figure {
    int pixels = 0;
    double centre_x = 0;
    // top stays -1 when no row holds a figure pixel.
    int top = -1;
};

figure upper_figure(f_surface* s)
{
    figure f;
    long long sum = 0;
    int pitch;
    const std::uint8_t* p = s->lock(&pitch);
    int bytes = bytes_per_pixel(s->format());
    std::uint32_t mask = bytes == 2 ? 0xFFFF : 0xFFFFFF;
    // Only rows 0 to 79 are looked at.
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < s->width(); ++x) {
            if ((surface_read_pixel(p + static_cast<long long>(y) * pitch + x * bytes, bytes) & mask) ==
                (s->colour_key() & mask))
                continue;
            if (f.top < 0)
                f.top = y;
            ++f.pixels;
            sum += x;
        }
    }
    s->unlock();
    // centre_x stays 0 when no pixel was found, rather than dividing by zero.
    if (f.pixels > 0)
        f.centre_x = static_cast<double>(sum) / f.pixels;
    return f;
}

} // namespace

TEST(hole_view_rules, model_angle_and_tee_mat_column)
{
    struct {
        int aim;
        double angle;
    } angles[] = {{45, 45}, {135, 135}, {225, 225}, {315, 315}, {0, 350}, {90, 100}, {180, 170}, {270, 280}};
    for (auto& c : angles)
        EXPECT_NEAR(g_hole::model_angle(c.aim), c.angle, 1e-9) << c.aim;
    struct {
        int aim, column;
    } columns[] = {{0, 2}, {1, 1}, {90, 1}, {180, 0}, {270, 3}};
    for (auto& c : columns)
        EXPECT_EQ(g_hole::tee_mat_column(c.aim), c.column) << c.aim;
}

TEST_F(hole_view_test, paints_the_tee_mat_and_animates_cells)
{
    write_data(0);
    g_hole hole(display, 0, ball_normal);
    ASSERT_EQ(hole.read_map("hole.txt"), 0);
    ASSERT_EQ(hole.create_view(), 0);
    // Aim 0: the tee mat comes from column 2 of the tee mats.
    int X = 106 * (5 - 5) - hole.origin_x(), Y = 53 * (5 + 5);
    f_surface* map = hole.map_window()->surface();
    EXPECT_EQ(pixel(map, X + 70 + 36, Y + 35 + 18), display->map_colour(tee_colours[2]));
    EXPECT_EQ(cell_frame(hole.cell(1, 1)), 0);

    // One tick event carrying 37*20 in its last field moves both animated cells from frame 0 to
    // frame 7 together.
    f_window::dispatch({event_tick, 0, 0, 37 * 20});
    EXPECT_EQ(cell_frame(hole.cell(1, 1)), 7);
    EXPECT_EQ(cell_frame(hole.cell(8, 8)), 7);
}

TEST_F(hole_view_test, the_tee_mat_of_a_raised_tee_lies_under_the_ball)
{
    write_data(0);
    g_hole hole(display, 0, ball_normal);
    ASSERT_EQ(hole.read_map("raised.txt"), 0);
    ASSERT_EQ(hole.create_view(), 0);
    int X = 106 * (5 - 5) - hole.origin_x(), Y = 53 * (5 + 5);
    // A raised tee is drawn 53 rows higher, so the mat colour must show 53 rows above the
    // ground-level spot and not at that spot.
    constexpr int level = 53;
    f_surface* map = hole.map_window()->surface();
    std::uint32_t mat = display->map_colour(tee_colours[2]);
    EXPECT_EQ(pixel(map, X + 70 + 36, Y + 35 + 18 - level), mat);
    EXPECT_NE(pixel(map, X + 70 + 36, Y + 35 + 18), mat);
}

TEST_F(hole_view_test, front_walls_of_the_own_cell_hide_the_ball_and_back_walls_do_not)
{
    struct {
        int code;
        bool hidden;
    } cases[] = {{255, true}, {165, false}, {32, true}, {73, true}};
    for (auto& c : cases) {
        write_data(c.code);
        g_hole hole(display, 0, ball_normal);
        ASSERT_EQ(hole.read_map("hole.txt"), 0);
        ASSERT_EQ(hole.create_view(), 0);
        hole.start_shot();
        int shown = ball_pixels_shown(hole.ball_window()->surface());
        if (c.hidden)
            EXPECT_EQ(shown, 0) << c.code;
        else
            EXPECT_GT(shown, 150) << c.code;
        // write_data records the current directory as previous, so the folder is left here;
        // otherwise the next round would record the folder itself and TearDown would return into a
        // removed directory.
        fs::current_path(previous);
    }
}

TEST_F(hole_view_test, a_view_that_fails_leaves_no_view_and_harmless_ticks)
{
    struct {
        const char* map;
        int result;
    } cases[] = {{"narrow.txt", 107}, {"missing.txt", 104}};
    write_data(0);
    for (auto& c : cases) {
        g_hole hole(display, 0, ball_normal);
        ASSERT_EQ(hole.read_map(c.map), 0);
        // Each broken map gives its own code and leaves no map window.
        EXPECT_EQ(hole.create_view(), c.result) << c.map;
        EXPECT_EQ(hole.map_window(), nullptr) << c.map;
        // Aiming, ticking and fading out must still run with no view.
        hole.set_aim(90);
        tick();
        tick();
        hole.fade_out();
    }
}

TEST_F(hole_view_test, the_character_stands_beside_the_ball_at_a_right_angle_to_the_aim)
{
    write_data(0);
    g_hole hole(display, 0, ball_normal);
    ASSERT_EQ(hole.read_map("hole.txt"), 0);
    ASSERT_EQ(hole.create_view(), 0);
    // Aim 0 runs down-right on screen, so the character stands up-right of the ball (farther
    // away, so its head is higher); the others follow a quarter turn each. The ball's axis is
    // column 106; a character standing on it would show its head at one row for every aim.
    struct {
        int aim;
        bool right, far;
    } cases[] = {{0, true, true}, {90, true, false}, {180, false, false}, {270, false, true}};
    figure seen[4];
    for (int k = 0; k < 4; ++k) {
        hole.set_aim(cases[k].aim);
        tick();
        seen[k] = upper_figure(hole.character_window()->surface());
        ASSERT_GT(seen[k].pixels, 100) << cases[k].aim;
        if (cases[k].right)
            EXPECT_GT(seen[k].centre_x, 106 + 8) << cases[k].aim;
        else
            EXPECT_LT(seen[k].centre_x, 106 - 8) << cases[k].aim;
    }
    for (int far = 0; far < 4; ++far) {
        for (int near = 0; near < 4; ++near) {
            // For every far and near pair, the far aim's top row must lie more than 12 rows above
            // the near aim's.
            if (cases[far].far && !cases[near].far) {
                EXPECT_LT(seen[far].top + 12, seen[near].top) << cases[far].aim << " " << cases[near].aim;
            }
        }
    }
}

TEST_F(hole_view_test, after_a_holed_ball_the_next_hole_shows_the_ball_as_the_first_did)
{
    write_data(64); // the tee cell is all cup
    std::vector<std::uint32_t> aiming, rolling;
    int footprint[4];
    {
        g_hole hole(display, 0, ball_normal);
        ASSERT_EQ(hole.read_map("hole.txt"), 0);
        ASSERT_EQ(hole.create_view(), 0);
        // Pictures of the first hole are taken before the shot and at its start, to compare with
        // the second hole's.
        aiming = picture(hole.character_window()->surface());
        // With power 0 the test expects the ball, starting on the all-cup tee cell, to be holed
        // within 40 ticks, with the shared ball model sunk to z = -57.
        hole.set_power(0);
        hole.start_shot();
        rolling = picture(hole.ball_window()->surface());
        std::copy(hole.ball().footprint, hole.ball().footprint + 4, footprint);
        for (int t = 0; t < 40; ++t)
            tick();
        ASSERT_TRUE(hole.holed());
        ASSERT_EQ(g_hole::ball_model()->translation().z, -57.0f);
    }
    // The first hole is gone by now; the sunk ball model must not change this hole's pictures or
    // its ball footprint.
    g_hole hole(display, 0, ball_normal);
    ASSERT_EQ(hole.read_map("hole.txt"), 0);
    ASSERT_EQ(hole.create_view(), 0);
    EXPECT_TRUE(picture(hole.character_window()->surface()) == aiming);
    hole.start_shot();
    EXPECT_TRUE(picture(hole.ball_window()->surface()) == rolling);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(hole.ball().footprint[k], footprint[k]) << k;
}

TEST_F(hole_view_test, an_animation_frame_keeps_the_tee_mat_behind_and_the_walls_in_front)
{
    write_data(0);
    g_hole hole(display, 0, ball_normal);
    ASSERT_EQ(hole.read_map("front.txt"), 0);
    ASSERT_EQ(hole.create_view(), 0);
    f_surface* map = hole.map_window()->surface();
    int tee_x = 106 * (5 - 5) - hole.origin_x(), tee_y = 53 * (5 + 5);
    // Block pixel (155, 106) of the post stands over the floor of the animated cell.
    ASSERT_TRUE(in_post(155, 106));
    // Block pixel (155, 106) of cell (6, 7), placed the same way as the tee: this is where the
    // post rises over cell (6, 6)'s floor.
    int post_x = 106 * (6 - 7) - hole.origin_x() + 155, post_y = 53 * (6 + 7) - 106 + 106;
    // Aim 0: the tee mat comes from column 2.
    std::uint32_t mat = display->map_colour(tee_colours[2]), post = display->map_colour(post_colour);
    ASSERT_EQ(pixel(map, tee_x + 106, tee_y + 53), mat);
    ASSERT_EQ(pixel(map, post_x, post_y), post);
    // The centre of cell (6, 6)'s floor diamond, block pixel (106, 159).
    int floor_x = 106 * (6 - 6) - hole.origin_x() + 106, floor_y = 53 * (6 + 6) + 53;
    std::uint32_t frame_0 = pixel(map, floor_x, floor_y);

    // After tick(100) cell (6, 6) is at frame 1; its floor must change while the tee mat behind it
    // and the post in front stay as they were.
    tick(100);
    ASSERT_EQ(cell_frame(hole.cell(6, 6)), 1);
    EXPECT_NE(pixel(map, floor_x, floor_y), frame_0);
    EXPECT_EQ(pixel(map, tee_x + 106, tee_y + 53), mat);
    EXPECT_EQ(pixel(map, post_x, post_y), post);
    // The whole picture matches a painting of the map as it is now.
    f_surface whole(display, map->width(), map->height());
    hole.paint_map(&whole);
    EXPECT_TRUE(picture(map) == picture(&whole));
}

/*
 * Tests the 3D sprite renderer by writing 3DS scenes with the model writer, loading them back
 * through a temporary file, rendering them into the sprite's 212×212 surface and inspecting
 * pixels. drawn_pixels reads each pixel at the surface's byte depth and treats anything other than
 * the colour key as drawn. project recomputes the sprite's fixed camera, eye at (606, 606, 857)
 * looking at the origin with a 45° field, so tests can predict where a 3D point appears.
 * keep_picture saves a PNG for a person to look at when a test fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "f_glrender_platform.h"
#include "f_scene_3ds.h"
#include "f_surface.h"
#include "g_3dsprite.h"
#include "model3ds_shapes.h"
#include "model3ds_writer.h"
#include "picture_png.h"
#include "png_writer.h"

namespace {

// Loads a scene written by the 3DS writer through a temporary file.
void load_scene(f_scene_3ds& scene, const model3ds::scene& source)
{
    // The name carries the process id so concurrent test processes do not share the file;
    // ASSERT_EQ returns early on failure, which leaves the file in place.
    auto path = std::filesystem::temp_directory_path() / ("brindlemoor_sprite_" + std::to_string(getpid()) + ".3ds");
    // The temporary stream is flushed and closed at the end of this statement, before load reads
    // the file.
    std::ofstream(path, std::ios::binary) << model3ds::write(source);
    ASSERT_EQ(scene.load(path.c_str()), 0);
    std::filesystem::remove(path);
}

model3ds::scene sphere_scene(float radius)
{
    model3ds::scene s;
    model3ds::mesh ball = model3ds::sphere("ball", radius, 24, 32);
    // Standing on the origin.
    for (std::size_t i = 2; i < ball.vertices.size(); i += 3)
        ball.vertices[i] += radius;
    s.meshes.push_back(ball);
    return s;
}

// The drawn (not keyed) pixels of the sprite's picture.
struct coverage {
    // Bounds start inverted so the first drawn pixel sets all four; with nothing drawn they stay
    // inverted and count is 0.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    std::vector<bool> drawn;
};

coverage drawn_pixels(f_surface* s)
{
    coverage c;
    int pitch = 0;
    const std::uint8_t* p = s->lock(&pitch);
    int bytes = bytes_per_pixel(s->format());
    // Only colour bytes are compared: two bytes for 16-bit surfaces, otherwise the low three, so a
    // fourth byte is ignored.
    std::uint32_t mask = bytes == 2 ? 0xFFFF : 0xFFFFFF;
    c.drawn.assign(static_cast<std::size_t>(s->width() * s->height()), false);
    for (int y = 0; y < s->height(); ++y) {
        for (int x = 0; x < s->width(); ++x) {
            std::uint32_t v = 0;
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<std::uint32_t>(p[y * pitch + x * bytes + i]) << (8 * i);
            if ((v & mask) == (s->colour_key() & mask))
                continue;
            c.drawn[static_cast<std::size_t>(y * s->width() + x)] = true;
            ++c.count;
            c.left = std::min(c.left, x);
            c.right = std::max(c.right, x);
            c.top = std::min(c.top, y);
            c.bottom = std::max(c.bottom, y);
        }
    }
    s->unlock();
    return c;
}

// Where the sprite's fixed camera shows a point of the look-at frame: (column, row from the top).
void project(double x, double y, double z, double* column, double* row)
{
    const double ex = 606, ey = 606, ez = 857;
    double fx = -ex, fy = -ey, fz = -ez;
    // Normalised forward direction, from the eye toward the origin.
    double fl = std::sqrt(fx * fx + fy * fy + fz * fz);
    fx /= fl, fy /= fl, fz /= fl;
    // side = forward x up(0, 0, 1), then the true up = side x forward.
    double sx = fy, sy = -fx, sz = 0;
    double sl = std::sqrt(sx * sx + sy * sy);
    sx /= sl, sy /= sl;
    // The true up is side × forward, perpendicular to both, so the three axes form an orthonormal
    // frame.
    double ux = sy * fz - sz * fy, uy = sz * fx - sx * fz, uz = sx * fy - sy * fx;
    double dx = x - ex, dy = y - ey, dz = z - ez;
    // Distance along the view direction; dividing by it below gives perspective.
    double depth = dx * fx + dy * fy + dz * fz;
    // 1/tan(22.5°) ≈ 2.414: a point at the edge of a 45° field maps to ±1.
    double focal = 1.0 / std::tan(22.5 * 3.14159265358979 / 180);
    double nx = focal * (dx * sx + dy * sy + dz * sz) / depth;
    // nx and ny run from -1 to 1 across the view; the lines below map them to 0…size, with rows
    // flipped because they grow downward. The origin lies on the view axis, so nx = ny = 0 and it
    // lands at the centre, (106, 106) for a 212-pixel sprite.
    double ny = focal * (dx * ux + dy * uy + dz * uz) / depth;
    *column = (nx + 1) * 0.5 * g_3dsprite::size;
    *row = g_3dsprite::size - (ny + 1) * 0.5 * g_3dsprite::size;
}

// Writes the picture beside the test program when the test failed, or always when
// BRINDLEMOOR_KEEP_PICTURES is set, so that a person can look at it.
void keep_picture(f_surface* s, const char* name)
{
    // HasFailure covers failures already recorded in the current test, so the picture is written
    // after the checks.
    if (!::testing::Test::HasFailure() && std::getenv("BRINDLEMOOR_KEEP_PICTURES") == nullptr)
        return;
    std::string path = std::string(BRINDLEMOOR_BUILD_DIR) + "/" + name;
    if (write_surface_png(s, path))
        std::printf("picture written to %s\n", path.c_str());
}

} // namespace

TEST(sprite3d, an_empty_sprite_is_all_magenta)
{
    g_3dsprite sprite(nullptr);
    f_surface* s = sprite.image_surface();
    EXPECT_EQ(s->width(), 212);
    EXPECT_EQ(s->height(), 212);
    // The key is magenta mapped into the surface's own pixel format, which is the value
    // drawn_pixels compares against.
    EXPECT_EQ(s->colour_key(), map_colour_for_format(s->format(), 0xFF00FF));
    sprite.render();
    // With no objects added, render leaves every pixel at the key.
    EXPECT_EQ(drawn_pixels(s).count, 0);
    keep_picture(s, "sprite_empty.png");
}

TEST(sprite3d, a_lit_sphere_of_radius_40_fits_the_ball_window)
{
    f_scene_3ds ball;
    load_scene(ball, sphere_scene(40));
    g_3dsprite sprite(nullptr);
    sprite.add_object(&ball);
    // prepare returns 0 when the scene's images load.
    ASSERT_EQ(sprite.prepare(), 0);
    sprite.render();
    f_surface* s = sprite.image_surface();
    coverage c = drawn_pixels(s);
    EXPECT_GE(c.left, 88);
    EXPECT_LE(c.right, 123);
    EXPECT_GE(c.top, 89);
    EXPECT_LE(c.bottom, 112);
    EXPECT_GT(c.count, 200);
    // Lit: shades from dark to bright white-grey.
    int darkest = 255, brightest = 0;
    for (int y = c.top; y <= c.bottom; ++y) {
        for (int x = c.left; x <= c.right; ++x) {
            // 212 is the surface width; drawn is indexed row by row.
            if (!c.drawn[static_cast<std::size_t>(y * 212 + x)])
                continue;
            int pitch;
            const std::uint8_t* p = s->lock(&pitch);
            std::uint32_t v = 0;
            int bytes = bytes_per_pixel(s->format());
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<std::uint32_t>(p[y * pitch + x * bytes + i]) << (8 * i);
            s->unlock();
            std::uint32_t rgb = unmap_colour_for_format(s->format(), v);
            int g = (rgb >> 8) & 0xFF;
            // Red equal to green checks that the shade is grey; green then stands for the
            // brightness.
            EXPECT_EQ((rgb >> 16) & 0xFF, static_cast<std::uint32_t>(g));
            darkest = std::min(darkest, g);
            brightest = std::max(brightest, g);
        }
    }
    EXPECT_GT(brightest, 200);
    EXPECT_LT(darkest, 120);
    keep_picture(s, "sprite_sphere.png");
    sprite.remove_object(&ball);
}

TEST(sprite3d, the_clip_flag_cuts_everything_below_z_15)
{
    f_scene_3ds ball;
    load_scene(ball, sphere_scene(40));
    // The sphere stands on the origin, spanning z 0…80 with its centre at 40; moved down 57 it
    // spans -57…23 with its centre at -17. At z = 15 the cut is 32 from the centre, so the ring
    // radius is sqrt(40² − 32²) = 24.
    ball.set_translation({0, 0, -57});
    g_3dsprite sprite(nullptr);
    sprite.add_object(&ball);
    sprite.render();
    coverage whole = drawn_pixels(sprite.image_surface());
    sprite.flags = g_3dsprite::clip_flag;
    sprite.render();
    coverage cut = drawn_pixels(sprite.image_surface());
    keep_picture(sprite.image_surface(), "sprite_clipped.png");

    // Only the cap from z = 15 to z = 23 stays: a ring of radius 24 at z = 15.
    double lowest = 0, highest = 1e9, column, row;
    // Rows grow downward, so the largest row over the ring, sampled every degree, is the lowest
    // point the cap can reach on screen.
    for (int a = 0; a < 360; ++a) {
        double t = a * 3.14159265358979 / 180;
        project(24 * std::cos(t), 24 * std::sin(t), 15, &column, &row);
        lowest = std::max(lowest, row);
    }
    project(0, 0, 23, &column, &highest);
    EXPECT_GT(cut.count, 20);
    EXPECT_LT(cut.count, whole.count / 2);
    // One row of slack for rasterisation.
    EXPECT_LE(cut.bottom, lowest + 1);
    // The unclipped sphere reaches well below the ring, so the check above is not met trivially.
    EXPECT_GT(whole.bottom, lowest + 5);
    // Clipping may only remove pixels, never add new ones.
    for (std::size_t i = 0; i < cut.drawn.size(); ++i) {
        if (cut.drawn[i]) {
            EXPECT_TRUE(whole.drawn[i]) << i;
        }
    }
    // Clearing the flag draws the whole model again.
    sprite.flags = 0;
    sprite.render();
    EXPECT_EQ(drawn_pixels(sprite.image_surface()).count, whole.count);
    sprite.remove_object(&ball);
}

TEST(sprite3d, faces_with_materials_0_1_0_draw_in_three_runs)
{
    model3ds::scene s;
    s.materials.push_back({"zero"});
    s.materials.push_back({"one"});
    model3ds::mesh strip;
    strip.name = "strip";
    // Five vertices and three triangles; the groups give faces 0 and 2 material "zero" and face 1
    // material "one".
    strip.vertices = {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0, 20, 10, 0};
    strip.faces = {0, 1, 2, 1, 3, 2, 1, 4, 3};
    strip.groups.push_back({"zero", {0, 2}});
    strip.groups.push_back({"one", {1}});
    s.meshes.push_back(strip);
    f_scene_3ds scene;
    load_scene(scene, s);
    g_3dsprite sprite(nullptr);
    sprite.add_object(&scene);
    // Counters are reset so only this render's calls are counted.
    f_glrender_platform::reset_statistics();
    sprite.render();
    const auto& counters = f_glrender_platform::counters();
    // Faces are drawn in order, so the materials change zero → one → zero and give three runs, not
    // two.
    EXPECT_EQ(counters.draw_calls, 3);
    ASSERT_EQ(counters.texture_binds, 3);
    int base = scene.texture_base();
    // Each material's texture name follows texture_base in material order: "zero" is base and
    // "one" is base + 1.
    EXPECT_EQ(counters.bound_names[0], base);
    EXPECT_EQ(counters.bound_names[1], base + 1);
    EXPECT_EQ(counters.bound_names[2], base);
    sprite.remove_object(&scene);
}

TEST(sprite3d, scenes_move_between_sprites_and_are_drawn_in_each)
{
    f_scene_3ds ball;
    load_scene(ball, sphere_scene(40));
    g_3dsprite first(nullptr), second(nullptr);
    first.add_object(&ball);
    first.render();
    int drawn = drawn_pixels(first.image_surface()).count;
    first.remove_object(&ball);
    second.add_object(&ball);
    second.render();
    // After removal the first sprite draws nothing, while the second draws the same pixel count.
    first.render();
    EXPECT_EQ(drawn_pixels(second.image_surface()).count, drawn);
    EXPECT_EQ(drawn_pixels(first.image_surface()).count, 0);
    EXPECT_EQ(second.objects().count(), 1);
    second.remove_object(&ball);
}

TEST(sprite3d, removing_a_scene_the_sprite_does_not_hold_is_an_assertion)
{
    // The threadsafe style re-runs the test program for the death test, so the child starts from a
    // fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes when the block exits with code 0 and its standard error matches "g_3dsprite".
    EXPECT_EXIT(
        {
            f_scene_3ds stray;
            g_3dsprite sprite(nullptr);
            sprite.remove_object(&stray);
        },
        ::testing::ExitedWithCode(0), "g_3dsprite");
}

namespace {

// Writes an RGB PNG whose rows are the given colours, each row of one colour.
void write_striped_png(const std::string& path, int width, const std::vector<std::uint32_t>& rows)
{
    // samples holds the RGB bytes of each pixel, row after row.
    png_picture p;
    p.width = width;
    p.height = static_cast<int>(rows.size());
    for (std::uint32_t colour : rows) {
        for (int x = 0; x < width; ++x) {
            p.samples.push_back(static_cast<std::uint8_t>(colour >> 16));
            p.samples.push_back(static_cast<std::uint8_t>(colour >> 8));
            p.samples.push_back(static_cast<std::uint8_t>(colour));
        }
    }
    std::ofstream(path, std::ios::binary) << encode_png(p);
}

// Runs a test in a fresh temporary folder as the current directory.
struct in_temporary_folder {
    // Members are initialised before the constructor body, so previous is captured before the
    // directory changes.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brindlemoor_sprite_dir_" + std::to_string(getpid()));
    in_temporary_folder()
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~in_temporary_folder()
    {
        // The old directory is restored before removal, so the process is not left inside the
        // deleted folder.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
};

} // namespace

TEST(sprite3d, textures_are_loaded_in_lower_case_and_turned_upside_down)
{
    in_temporary_folder folder;
    // Odd height: the blue last row is left out; red ends at the texture's top (v = 1).
    write_striped_png("stripes.png", 4, {0xFF0000, 0x00FF00, 0x0000FF});

    model3ds::scene s;
    // A texture_percent of 0 with a missing file must not fail prepare, as the ASSERT below
    // requires.
    s.materials.push_back({"unused", "MISSING.PNG"});
    s.materials.back().texture_percent = 0;
    // The file on disk is "stripes.png", so this loads only if the name is lower-cased.
    s.materials.push_back({"striped", "Stripes.PNG"});
    model3ds::mesh ground;
    ground.name = "ground";
    // A 120×120 square in the z = 0 plane; its corners carry texture coordinates 0…1, so v = (y +
    // 60) / 120.
    ground.vertices = {-60, -60, 0, 60, -60, 0, 60, 60, 0, -60, 60, 0};
    ground.texture_coordinates = {0, 0, 1, 0, 1, 1, 0, 1};
    ground.faces = {0, 1, 2, 0, 2, 3};
    ground.groups.push_back({"striped", {0, 1}});
    s.meshes.push_back(ground);
    f_scene_3ds scene;
    load_scene(scene, s);

    g_3dsprite sprite(nullptr);
    sprite.add_object(&scene);
    ASSERT_EQ(sprite.prepare(), 0);
    sprite.render();
    f_surface* surface = sprite.image_surface();
    int red = 0, green = 0, blue = 0;
    int pitch = 0;
    const std::uint8_t* p = surface->lock(&pitch);
    int bytes = bytes_per_pixel(surface->format());
    for (int y = 0; y < surface->height(); ++y) {
        for (int x = 0; x < surface->width(); ++x) {
            std::uint32_t v = 0;
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<std::uint32_t>(p[y * pitch + x * bytes + i]) << (8 * i);
            std::uint32_t rgb = unmap_colour_for_format(surface->format(), v);
            int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>(rgb & 0xFF);
            if (rgb == 0xFF00FF)
                continue;
            // A pixel counts for a channel only when it clearly dominates; for example (200, 40,
            // 30) counts as red.
            red += r > 2 * g + 20 && r > 2 * b + 20;
            green += g > 2 * r + 20 && g > 2 * b + 20;
            blue += b > 2 * r + 20 && b > 2 * g + 20;
        }
    }
    surface->unlock();
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    // No blue at all shows the third row of the odd-height picture is not used.
    EXPECT_EQ(blue, 0);
    // The texture's rows lie along y: green around v = 0.25, red around v = 0.75.
    double column, row_red, row_green;
    int pixel_red = 0, pixel_green = 0;
    {
        const std::uint8_t* q = surface->lock(&pitch);
        auto at = [&](double x, double y) {
            std::uint32_t v = 0;
            int px = static_cast<int>(x), py = static_cast<int>(y);
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<std::uint32_t>(q[py * pitch + px * bytes + i]) << (8 * i);
            return unmap_colour_for_format(surface->format(), v);
        };
        // y = 30 gives v = (30 + 60) / 120 = 0.75, where red should be; y = -30 gives v = 0.25,
        // where green should be.
        project(0, 30, 0, &column, &row_red);
        pixel_red = static_cast<int>(at(column, row_red));
        project(0, -30, 0, &column, &row_green);
        pixel_green = static_cast<int>(at(column, row_green));
        surface->unlock();
    }
    EXPECT_GT((pixel_red >> 16) & 0xFF, 2 * ((pixel_red >> 8) & 0xFF)) << std::hex << pixel_red;
    EXPECT_GT((pixel_green >> 8) & 0xFF, 2 * ((pixel_green >> 16) & 0xFF)) << std::hex << pixel_green;
    keep_picture(surface, "sprite_textured.png");
    sprite.remove_object(&scene);
}

TEST(sprite3d, prepare_returns_the_first_image_load_code)
{
    in_temporary_folder folder;
    model3ds::scene s;
    s.materials.push_back({"missing", "nothere.png"});
    s.meshes.push_back(model3ds::box("box", 0, 0, 0, 10, 10, 10));
    f_scene_3ds scene;
    load_scene(scene, s);
    g_3dsprite sprite(nullptr);
    sprite.add_object(&scene);
    // 104 is the code the test expects for a file that does not exist.
    EXPECT_EQ(sprite.prepare(), 104);
    // The file is created in the temporary folder, so the second prepare finds it but cannot
    // decode it.
    std::ofstream("nothere.png") << "not a picture";
    EXPECT_EQ(sprite.prepare(), 107);
    sprite.remove_object(&scene);
}

TEST(sprite3d, a_box_with_six_smoothing_groups_shows_three_distinct_sides)
{
    model3ds::scene s;
    s.meshes.push_back(model3ds::box("box", 0, 0, 0, 60, 60, 60));
    f_scene_3ds box;
    load_scene(box, s);
    g_3dsprite sprite(nullptr);
    sprite.add_object(&box);
    sprite.render();
    f_surface* surface = sprite.image_surface();
    // Centred, the box spans -30 ... 30 in x and y and 0 ... 60 in z; the camera sees its top
    // and its +x and +y sides.
    const double centres[3][3] = {{0, 0, 60}, {30, 0, 30}, {0, 30, 30}};
    // The green channel is the brightness measure for each of the three faces.
    int grey[3];
    int pitch = 0;
    const std::uint8_t* p = surface->lock(&pitch);
    int bytes = bytes_per_pixel(surface->format());
    for (int k = 0; k < 3; ++k) {
        double column, row;
        project(centres[k][0], centres[k][1], centres[k][2], &column, &row);
        // Truncation picks the pixel containing the projected centre of the face.
        int x = static_cast<int>(column), y = static_cast<int>(row);
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint32_t>(p[y * pitch + x * bytes + i]) << (8 * i);
        std::uint32_t rgb = unmap_colour_for_format(surface->format(), v);
        EXPECT_NE(rgb, 0xFF00FFu) << k;
        grey[k] = static_cast<int>((rgb >> 8) & 0xFF);
    }
    surface->unlock();
    // Each visible face must differ from the others by more than 8 grey levels, so each face keeps
    // its own normal instead of sharing shading across the box's edges.
    EXPECT_GT(std::abs(grey[0] - grey[1]), 8);
    EXPECT_GT(std::abs(grey[0] - grey[2]), 8);
    EXPECT_GT(std::abs(grey[1] - grey[2]), 8);
    keep_picture(surface, "sprite_box.png");
    sprite.remove_object(&box);
}

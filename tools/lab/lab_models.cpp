/*
 * Renders the ball alone and then each golfer with ball and arrow at all 360 aims, collecting the
 * box of non-key pixels over every aim. picture_extent turns one rendered picture into a box
 * through g_hole::picture_mask, extent::add merges boxes, and turn sets the rotations for an aim.
 * Every 45th aim of each golfer is copied into a contact sheet, one row per golfer, written as a
 * PNG when a path is given. The result is 0 only when each box passes its fit test.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "f_scene_3ds.h"
#include "f_surface.h"
#include "g_3dsprite.h"
#include "g_hole.h"
#include "lab.h"

namespace {

constexpr int window_height = 159;
constexpr int sheet_aims = 8;

// The box of the pixels of a rendered picture that are not its colour key.
struct extent {
    // The starting values form an empty box: any pixel added shrinks left and top and grows right
    // and bottom past them.
    int left = sprite_size, top = sprite_size, right = -1, bottom = -1;
    void add(const extent& e)
    {
        left = std::min(left, e.left);
        top = std::min(top, e.top);
        right = std::max(right, e.right);
        bottom = std::max(bottom, e.bottom);
    }
};

extent picture_extent(f_surface* picture)
{
    std::vector<std::uint8_t> mask(sprite_size * sprite_size);
    g_hole::picture_mask(picture, mask.data());
    extent e;
    for (int y = 0; y < sprite_size; ++y) {
        for (int x = 0; x < sprite_size; ++x) {
            // The mask is row-major, so pixel (x, y) sits at y * sprite_size + x.
            if (!mask[static_cast<std::size_t>(y * sprite_size + x)])
                continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    }
    return e;
}

// The models turned for an aim as the hole view turns them.
void turn(f_scene_3ds& character, f_scene_3ds& ball, f_scene_3ds& arrow, int aim)
{
    double r = g_hole::model_angle(aim);
    // Golfer and arrow take the opposite turn offset by 270: a model angle of 90 gives 180, and 0
    // gives 270; adding 360 keeps fmod's argument positive for r up to 630.
    double b = std::fmod(270 - r + 360, 360);
    ball.set_rotation(f_vec3(0, 0, static_cast<float>(r)));
    arrow.set_rotation(f_vec3(0, 0, static_cast<float>(b)));
    character.set_rotation(f_vec3(0, 0, static_cast<float>(b)));
    character.set_translation(f_vec3(0, -80, 0));
}

int load(f_scene_3ds& scene, const char* name)
{
    int result = scene.load(name);
    if (result != 0)
        std::printf("error: %s: result %d\n", name, result);
    return result;
}

void print_extent(const char* what, const f_scene& scene, const extent& e)
{
    int triangles = 0;
    for (int i = 0; i < scene.mesh_count(); ++i)
        triangles += scene.mesh(i).face_count();
    std::printf("%s: %d triangles, columns %d..%d rows %d..%d at every aim\n", what, triangles, e.left, e.right,
                e.top, e.bottom);
}

} // namespace

int lab_models(const std::string& out)
{
    f_scene_3ds ball, arrow;
    if (load(ball, "ball.3ds") != 0 || load(arrow, "arrow.3ds") != 0)
        return 1;
    const char* names[2] = {"boy.3ds", "girl.3ds"};
    // Eight sprite-wide columns by two rows of window_height, filled with one colour before any
    // picture is copied in.
    f_surface sheet(nullptr, sheet_aims * sprite_size, 2 * window_height);
    sheet.fill(0, 0, sheet.width(), sheet.height(), map_colour_for_format(sheet.format(), 0x5DB443));
    bool fits = true;

    // The ball alone, as the rolling ball's sprite draws it, at every aim.
    {
        g_3dsprite sprite(nullptr);
        sprite.add_object(&ball);
        if (sprite.prepare() != 0)
            return 1;
        extent all;
        for (int aim = 0; aim < 360; ++aim) {
            ball.set_rotation(f_vec3(0, 0, static_cast<float>(g_hole::model_angle(aim))));
            sprite.render();
            all.add(picture_extent(sprite.image_surface()));
        }
        // The same ball scene joins each golfer's sprite below, and is taken out of this one
        // first.
        sprite.remove_object(&ball);
        print_extent("ball.3ds", ball, all);
        // The ball's box must lie within ball_left..ball_right and ball_top..ball_bottom, with the
        // right and bottom ends exclusive.
        fits = fits && all.left >= ball_left && all.right < ball_right && all.top >= ball_top && all.bottom < ball_bottom;
    }

    for (int who = 0; who < 2; ++who) {
        f_scene_3ds character;
        if (load(character, names[who]) != 0)
            return 1;
        g_3dsprite sprite(nullptr);
        sprite.add_object(&character);
        sprite.add_object(&ball);
        sprite.add_object(&arrow);
        if (sprite.prepare() != 0)
            return 1;
        extent all;
        for (int aim = 0; aim < 360; ++aim) {
            turn(character, ball, arrow, aim);
            sprite.render();
            all.add(picture_extent(sprite.image_surface()));
            // 360 / sheet_aims is 45, so aims 0, 45, ..., 315 fill columns 0 to 7; aim 90 lands in
            // column 2.
            if (aim % (360 / sheet_aims) == 0) {
                int column = aim / (360 / sheet_aims);
                f_surface* picture = sprite.image_surface();
                sheet.blit_keyed(picture, column * sprite_size, who * window_height, 0, 0, sprite_size, window_height);
            }
        }
        sprite.remove_object(&arrow);
        sprite.remove_object(&ball);
        sprite.remove_object(&character);
        print_extent(names[who], character, all);
        // A golfer must keep a one-pixel margin on every side and end above row window_height, the
        // height copied to the sheet.
        fits = fits && all.top > 0 && all.bottom < window_height && all.left > 0 && all.right < sprite_size - 1;
    }
    if (!out.empty() && !lab_write_png(out, &sheet)) {
        std::printf("error: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("aims on the sheet: 0 to 315 in steps of 45, boy above, girl below\n");
    std::printf("fits: %s\n", fits ? "yes" : "no");
    return fits ? 0 : 1;
}

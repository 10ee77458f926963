/*
 * Checks the generated 3D models loaded from the built data package. Each scene must load with at
 * most 2000 triangles, stand on the ground, and name lower-case PNG textures of even height
 * without an alpha map. The ball alone, and the golfer with ball and arrow, are then rendered at
 * each of 360 aims, and g_hole::picture_mask confirms the drawn pixels stay inside the windows the
 * game reads. SetUpTestSuite adds the package once before all tests, so model and texture names
 * resolve through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "f_image_png.h"
#include "f_resource_package.h"
#include "f_scene_3ds.h"
#include "f_surface.h"
#include "g_3dsprite.h"
#include "g_hole.h"

// The generated models, loaded from the build's data.gpk and drawn the way the hole view
// draws them.
namespace {

class data_models : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string package = std::string(BRINDLEMOOR_BUILD_DIR) + "/data.gpk";
        ASSERT_EQ(add_package(package.c_str()), result_ok);
    }
};

struct extent {
    // The extent starts inverted, so the first drawn pixel sets all four edges; an empty mask
    // leaves right below left and pixels at 0.
    int left = sprite_size, top = sprite_size, right = -1, bottom = -1, pixels = 0;
};

extent drawn(g_3dsprite& sprite)
{
    // One byte per pixel, row by row, non-zero where the render drew something.
    std::vector<std::uint8_t> mask(sprite_size * sprite_size);
    g_hole::picture_mask(sprite.image_surface(), mask.data());
    extent e;
    for (int y = 0; y < sprite_size; ++y) {
        for (int x = 0; x < sprite_size; ++x) {
            if (!mask[static_cast<std::size_t>(y * sprite_size + x)])
                continue;
            ++e.pixels;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    }
    return e;
}

int triangles(const f_scene& scene)
{
    int count = 0;
    for (int i = 0; i < scene.mesh_count(); ++i)
        count += scene.mesh(i).face_count();
    return count;
}

} // namespace

TEST_F(data_models, every_model_loads_with_lower_case_textures_of_even_height)
{
    for (const char* name : {"ball.3ds", "arrow.3ds", "boy.3ds", "girl.3ds"}) {
        f_scene_3ds scene;
        ASSERT_EQ(scene.load(name), 0) << name;
        EXPECT_GT(triangles(scene), 0) << name;
        EXPECT_LE(triangles(scene), 2000) << name;
        // Standing on the ground, about the size the camera is set up for.
        EXPECT_NEAR(scene.bounds_min().z, 0.0f, 0.5f) << name;
        EXPECT_LT(scene.bounds_max().z, 420.0f) << name;
        ASSERT_GE(scene.material_count(), 1) << name;
        for (int m = 0; m < scene.material_count(); ++m) {
            const f_material_map& map = scene.material(m).map(0);
            std::string texture = map.file_name;
            ASSERT_FALSE(texture.empty()) << name;
            // Texture names may be at most 19 characters long.
            EXPECT_LE(texture.size(), 19u) << name;
            EXPECT_TRUE(std::none_of(texture.begin(), texture.end(), [](char c) { return std::isupper(c); }))
                << texture;
            f_image_png picture(nullptr, format_bgr24);
            ASSERT_EQ(picture.load(texture.c_str()), 0) << texture;
            EXPECT_EQ(picture.height() % 2, 0) << texture;
            EXPECT_EQ(picture.alpha_map(), nullptr) << texture << " is RGB";
        }
    }
}

TEST_F(data_models, pictures_fit_their_windows_at_every_aim)
{
    f_scene_3ds ball, arrow;
    ASSERT_EQ(ball.load("ball.3ds"), 0);
    ASSERT_EQ(arrow.load("arrow.3ds"), 0);
    {
        // The rolling ball: its picture is its collision shape and must lie in the part of
        // the render the simulation reads.
        g_3dsprite sprite(nullptr);
        sprite.add_object(&ball);
        ASSERT_EQ(sprite.prepare(), 0);
        for (int aim = 0; aim < 360; ++aim) {
            // model_angle turns the aim into the model's rotation about the vertical axis.
            ball.set_rotation(f_vec3(0, 0, static_cast<float>(g_hole::model_angle(aim))));
            sprite.render();
            extent e = drawn(sprite);
            ASSERT_GE(e.left, ball_left) << aim;
            ASSERT_LT(e.right, ball_right) << aim;
            ASSERT_GE(e.top, ball_top) << aim;
            ASSERT_LT(e.bottom, ball_bottom) << aim;
            // The ball must be 17 to 20 pixels wide at every aim.
            ASSERT_GE(e.right - e.left + 1, 17) << aim;
            ASSERT_LE(e.right - e.left + 1, 20) << aim;
        }
        sprite.remove_object(&ball);
    }
    for (const char* name : {"boy.3ds", "girl.3ds"}) {
        // The golfer with ball and arrow while aiming, in a window of the render's top 159 rows.
        f_scene_3ds character;
        ASSERT_EQ(character.load(name), 0);
        g_3dsprite sprite(nullptr);
        sprite.add_object(&character);
        sprite.add_object(&ball);
        sprite.add_object(&arrow);
        ASSERT_EQ(sprite.prepare(), 0);
        // The golfer stands 80 units along negative y from the ball.
        character.set_translation(f_vec3(0, -80, 0));
        for (int aim = 0; aim < 360; ++aim) {
            // b = (270 - r) mod 360, with 360 added so fmod never sees a negative value; for
            // example r = 300 gives 330. The ball turns by r, the arrow and golfer by b.
            double r = g_hole::model_angle(aim), b = std::fmod(270 - r + 360, 360);
            ball.set_rotation(f_vec3(0, 0, static_cast<float>(r)));
            arrow.set_rotation(f_vec3(0, 0, static_cast<float>(b)));
            character.set_rotation(f_vec3(0, 0, static_cast<float>(b)));
            sprite.render();
            extent e = drawn(sprite);
            // The strict bounds keep at least one free pixel at the top, left and right, and a
            // height above 60 rows shows the golfer was drawn.
            ASSERT_GT(e.top, 0) << name << " aim " << aim;
            ASSERT_LT(e.bottom, 159) << name << " aim " << aim;
            ASSERT_GT(e.left, 0) << name << " aim " << aim;
            ASSERT_LT(e.right, sprite_size - 1) << name << " aim " << aim;
            ASSERT_GT(e.bottom - e.top, 60) << name << " aim " << aim;
        }
        // Objects are removed in the reverse order of adding, before the scenes go out of scope.
        sprite.remove_object(&arrow);
        sprite.remove_object(&ball);
        sprite.remove_object(&character);
    }
}

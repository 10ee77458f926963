/*
 * Loads the build's data package through the game's own readers rather than parsing it directly.
 * The suite registers data.gpk once with add_package and lists its member names by walking the TAR
 * headers. Tests then load members by name alone. Each PNG is loaded at 32 and 16 bits, the font
 * at three sizes and drawn, and each effect through the sound layer on MikMod's silent driver.
 */
#include <gtest/gtest.h>
#include <mikmod.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "f_font.h"
#include "f_image_png.h"
#include "f_resource_package.h"
#include "f_sound.h"
#include "f_sound_platform.h"
#include "f_surface.h"

namespace {

// The names of the members of the build's data.gpk, in package order.
std::vector<std::string> member_names(const std::string& path)
{
    // Unlike a map, this keeps package order and any repeated names.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    std::size_t at = 0;
    // Stops at a header whose first byte is zero, which an all-zero end block always has.
    while (at + 512 <= archive.size() && archive[at] != 0) {
        names.emplace_back(&archive[at], strnlen(&archive[at], 100));
        std::size_t size = std::strtoul(std::string(&archive[at + 124], 12).c_str(), nullptr, 8);
        // Skips the header and the data padded to whole blocks, e.g. 700 bytes of data advances
        // 512 + 1024.
        at += 512 + (size + 511) / 512 * 512;
    }
    return names;
}

bool ends_with(const std::string& s, const char* tail)
{
    std::size_t n = std::strlen(tail);
    // The length check comes first so size() - n cannot wrap around for short strings.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

class data_readers : public testing::Test {
protected:
    // Runs once before the suite's tests, so every test finds the package registered and the names
    // listed.
    static void SetUpTestSuite()
    {
        package_ = std::string(BRINDLEMOOR_BUILD_DIR) + "/data.gpk";
        names_ = member_names(package_);
        ASSERT_EQ(add_package(package_.c_str()), result_ok);
    }

    static inline std::string package_;
    static inline std::vector<std::string> names_;
};

// Pixels of an image's surface equal to its colour key.
long key_pixels(f_image& image)
{
    // Reads each pixel's bytes into the low end of a zeroed word. At 4 bytes the unused top byte
    // is masked before comparing with the surface's colour key.
    f_surface* s = image.surface();
    int pitch = 0;
    const std::uint8_t* p = s->lock(&pitch);
    int bytes = bytes_per_pixel(s->format());
    long count = 0;
    for (int y = 0; y < s->height(); ++y) {
        for (int x = 0; x < s->width(); ++x) {
            std::uint32_t v = 0;
            std::memcpy(&v, p + y * pitch + x * bytes, bytes);
            if (bytes == 4)
                v &= 0xFFFFFF;
            count += v == s->colour_key();
        }
    }
    // Unlocks only after the scan, since p points into the locked surface.
    s->unlock();
    return count;
}

} // namespace

TEST_F(data_readers, every_picture_loads_through_the_game_reader)
{
    int pictures = 0;
    for (const std::string& name : names_) {
        if (!ends_with(name, ".png"))
            continue;
        ++pictures;
        // The same file is loaded at 32 and 16 bits so sizes and key coverage can be compared.
        f_image_png wide(nullptr, format_bgrx32);
        ASSERT_EQ(wide.load(name.c_str()), result_ok) << name;
        f_image_png narrow(nullptr, format_rgb565);
        ASSERT_EQ(narrow.load(name.c_str()), result_ok) << name;
        EXPECT_EQ(narrow.width(), wide.width()) << name;
        EXPECT_EQ(narrow.height(), wide.height()) << name;
        // The icon and the tile sheets (whose alpha bytes are surface codes) keep their alpha.
        bool with_alpha = name == "icon.png" || name.rfind("hole", 0) == 0;
        EXPECT_EQ(wide.alpha_map() != nullptr, with_alpha) << name;
        // A picture counts as keyed when its surface's key is magenta mapped to the 32-bit format.
        bool keyed = wide.surface()->colour_key() == map_colour_for_format(format_bgrx32, 0xFF00FF);
        if (keyed) {
            // At 16 bits no picture pixel falls onto the key.
            EXPECT_EQ(narrow.surface()->colour_key(), map_colour_for_format(format_rgb565, 0xFF00FF)) << name;
            // Equal counts show no colour collapsed onto the key at 16 bits and no key pixel was
            // lost.
            EXPECT_EQ(key_pixels(narrow), key_pixels(wide)) << name;
        }
    }
    // Eleven is the number of screen pictures the screens use.
    EXPECT_GE(pictures, 11);
}

TEST_F(data_readers, the_font_loads_at_the_game_sizes_and_draws)
{
    f_font font(nullptr);
    ASSERT_EQ(font.load("SFMincedMeat.ttf"), result_ok);
    // For each size, the line height must fall in [pixels, 2*pixels), and "Practice hole" (13
    // characters) must be wider than 3 and narrower than 13 times the size.
    for (int pixels : {52, 24, 14}) {
        ASSERT_EQ(font.set_pixel_size(pixels), result_ok);
        int height = 0, width = 0;
        EXPECT_EQ(font.line_height(&height), result_ok);
        EXPECT_GE(height, pixels);
        EXPECT_LT(height, 2 * pixels);
        EXPECT_EQ(font.measure("Practice hole", &width), result_ok);
        EXPECT_GT(width, 3 * pixels);
        EXPECT_LT(width, 13 * pixels);

        // The text of the widest button fits the wide button with room to spare.
        if (pixels == 14) {
            EXPECT_EQ(font.measure("Random course", &width), result_ok);
            // 240 is the wide button's width, which leaves 40 pixels of margin.
            EXPECT_LT(width, 240 - 40);
        }

        f_surface surface(nullptr, width, height, format_rgb565);
        surface.set_colour_key(map_colour_for_format(format_rgb565, 0xFF00FF));
        surface.clear();
        // Entries start at -1, and only those draw_text sets to 0-254 are counted, so the text
        // must cover over a tenth of the area.
        std::vector<std::int16_t> alpha(static_cast<std::size_t>(width) * height, -1);
        font.draw_text(&surface, alpha.data(), 0, 0, 0xFFFFFF, "Practice hole");
        long covered = 0;
        for (std::int16_t a : alpha)
            covered += a >= 0 && a < 255;
        EXPECT_GT(covered, width * height / 10) << pixels;
    }
}

namespace {

void register_silent_driver()
{
    MikMod_RegisterDriver(&drv_nos);
}

} // namespace

TEST_F(data_readers, every_effect_loads_through_the_sound_layer)
{
    const char* const effects[sound_sample_slots] = {
        "sndclick.wav",    "sndclub.wav",      "sndhitobs.wav", "sndhitwater.wav", "sndhitsand.wav",
        "sndtunnelin.wav", "sndtunnelout.wav", "sndholed.wav",  "sndhittm.wav"};
    // The silent driver is set before f_sound is built. The inner block destroys the sound object
    // before shut_down runs.
    f_sound_platform::set_driver_setup(register_silent_driver, "");
    {
        f_sound sound(nullptr);
        for (int slot = 0; slot < sound_sample_slots; ++slot) {
            sound.load_sample(effects[slot], slot);
            EXPECT_TRUE(sound.has_sample(slot)) << effects[slot];
            EXPECT_GE(sound.play_sample(slot), 0) << effects[slot];
        }
    }
    f_sound_platform::shut_down();
}

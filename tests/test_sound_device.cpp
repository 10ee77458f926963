#include <gtest/gtest.h>
#include <mikmod.h>

#include <cstring>

#include "f_sound.h"

// With the game's own drivers: a machine without a sound device (as in CI) starts the
// silent driver instead of ending with a fatal message, and everything goes on working.
TEST(sound_device, starts_with_the_first_driver_that_works)
{
    f_sound sound(nullptr);
    ASSERT_NE(md_driver, nullptr);
    const char* alias = md_driver->Alias;
    EXPECT_TRUE(std::strcmp(alias, "pulseaudio") == 0 || std::strcmp(alias, "alsa") == 0 ||
                std::strcmp(alias, "nosound") == 0)
        << alias;
    EXPECT_EQ(md_mixfreq, 44100);
    EXPECT_EQ(md_mode, 0x20F);
    EXPECT_EQ(sound.play_music("missing.xm"), 104);
    sound.load_sample("missing.wav", 0);
    EXPECT_EQ(sound.play_sample(0), -1);
    sound.set_sound(false);
    sound.set_sound(true);
    f_sound_platform::shut_down();
}

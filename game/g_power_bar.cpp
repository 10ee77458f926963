/*
 * Shows the power meter and swings its value while the button is held. The frame window holds a
 * child bar window whose surface is redrawn on each step. start, step and stop must come in that
 * order: step does nothing until start.
 */
#include "g_power_bar.h"

#include <algorithm>

#include "f_display.h"
#include "f_image.h"
#include "f_surface.h"
#include "f_window_image.h"
#include "g_game.h"

namespace {

constexpr int left = 50;
constexpr int shown_top = 550;
constexpr int bar_inset = 4;
constexpr int frame_transparency = 100;
constexpr std::uint32_t frame_key = 0xFF00FF;
// Full red; the green part shrinks as the power grows.
constexpr std::uint32_t bar_red = 0xFF0000;

} // namespace

g_power_bar::g_power_bar()
{
    f_image* image = load_image("velocitybg.png");
    // The frame is created just below the bottom edge, and appear slides it up to shown_top.
    frame_ = new f_window_image(game_root, left, screen_height, image->width(), image->height(), mode_translucent, 256);
    frame_->set_image(image);
    delete image;
    // Pixels of the frame_key colour in the frame image stay see-through.
    if (frame_->surface() != nullptr)
        frame_->surface()->set_colour_key(game_display->map_colour(frame_key));
    bar_ = new f_window(frame_, bar_inset, bar_inset, bar_width, bar_height, mode_translucent, 0);
    bar_->create_surface();
    // Colour key 0: a cleared bar shows nothing.
    bar_->surface()->set_colour_key(0);
    bar_->surface()->clear();
    bar_->set_visible(true);
}

g_power_bar::~g_power_bar()
{
    // The bar goes with the frame.
    delete frame_;
}

void g_power_bar::appear(int duration)
{
    frame_->start_move(left, screen_height, left, shown_top, 0, duration);
    frame_->start_fade(256, frame_transparency, 0, duration);
    frame_->set_visible(true);
}

g_view::box g_power_bar::shown_box() const
{
    return {left, shown_top, left + frame_->width(), shown_top + frame_->height()};
}

void g_power_bar::fade_out(int duration)
{
    frame_->start_fade(frame_transparency, 256, 0, duration);
}

void g_power_bar::start()
{
    phase_ = rising;
    power_ = min_power;
}

bool g_power_bar::step()
{
    if (phase_ == idle)
        return false;
    if (phase_ == rising) {
        power_ += power_step;
        // Going up from 10 in steps of 8 gives 18, 26 and so on up to 250. The next step, 258, is
        // held at 256 and the swing turns down.
        if (power_ > max_power) {
            power_ = max_power;
            phase_ = falling;
        }
    } else {
        power_ -= power_step;
        // Going down from 256 gives 248 and so on to 16. The next step, 8, is lifted to 10 and the
        // swing turns up.
        if (power_ < min_power) {
            power_ = min_power;
            phase_ = rising;
        }
    }
    power_ = std::clamp(power_, min_power, max_power);
    draw();
    return true;
}

void g_power_bar::clear()
{
    bar_->surface()->clear();
    bar_->invalidate(0, 0, bar_width, bar_height);
}

void g_power_bar::draw()
{
    f_surface* surface = bar_->surface();
    surface->clear();
    // The green byte is 256 - power: power 256 adds nothing and stays red, while power 10 adds 246
    // * 256 and gives 0xFFF600.
    std::uint32_t rgb = bar_red + static_cast<std::uint32_t>(max_power - power_) * 256;
    // The filled width equals the power in pixels, so 256 fills the whole bar.
    surface->fill(0, 0, power_, bar_height, game_display->map_colour(rgb));
    bar_->invalidate(0, 0, bar_width, bar_height);
}

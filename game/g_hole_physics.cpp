#include "g_hole_physics.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "f_message.h"

namespace {

constexpr double longest_substep = 12.5;
constexpr double slope_push = 10.0;
constexpr double sand_loss = 30.0;
constexpr double pusher_push = 15.0;
constexpr int max_push_episodes = 20;
constexpr int sink_ticks = 20;
constexpr int tunnel_ticks = 20;

double friction_of(int kind)
{
    switch (kind) {
    case ball_light: return 1.0;
    case ball_heavy: return 10.0;
    default: return 4.0;
    }
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

// The probes of the floor and of the walls behind the ball, relative to the corner c0,
// and of the walls in front, relative to c1.
const int floor_cells[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const int front_cells[3][2] = {{-1, 0}, {-1, -1}, {0, -1}};

} // namespace

g_hole_physics::g_hole_physics(int ball_kind) : ball_kind_(ball_kind), ball_mask_(sprite_size * sprite_size, 0) {}

g_hole_physics::~g_hole_physics() = default;

void g_hole_physics::post_hole_event(int) {}
void g_hole_physics::update_sprites() {}
void g_hole_physics::set_ball_sinking(int, bool) {}

int g_hole_physics::set_tile_codes(const std::uint8_t* codes, int width, int height)
{
    // Every cell's block must lie in the sheet; animated cells show all sixteen frames.
    for (int j = 0; j < size_; ++j) {
        for (int i = 0; i < size_; ++i) {
            std::uint32_t w = cell(i, j);
            int columns = cell_kind(w) == 2 ? 16 : cell_column(w) + 1;
            if (212 * columns > width || 212 * (cell_kind(w) + 1) > height)
                return 107;
        }
    }
    if (width < 212 || height < 212)
        return 107;
    codes_ = codes;
    codes_width_ = width;
    codes_height_ = height;
    return 0;
}

void g_hole_physics::set_ball_picture(const std::uint8_t* mask)
{
    int left = sprite_size, top = sprite_size, right = 0, bottom = 0;
    for (int y = 0; y < sprite_size; ++y) {
        for (int x = 0; x < sprite_size; ++x) {
            bool set = mask[y * sprite_size + x] != 0;
            ball_mask_[static_cast<std::size_t>(y * sprite_size + x)] = set ? 1 : 0;
            if (!set)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ball_.footprint[0] = 5 * left;
    ball_.footprint[1] = 10 * (top - 53);
    ball_.footprint[2] = 5 * right;
    ball_.footprint[3] = 10 * (bottom - 53);
}

void g_hole_physics::set_aim(int aim)
{
    F_ASSERT(aim >= 0 && aim <= 359);
    aim_ = aim;
}

void g_hole_physics::set_power(int power)
{
    F_ASSERT(power >= 0 && power <= 256);
    power_ = power;
}

void g_hole_physics::set_motion(double heading, double speed)
{
    heading_ = heading;
    speed_ = speed;
}

void g_hole_physics::place_ball(int x, int y, int z)
{
    ball_.x = x;
    ball_.y = y;
    ball_.z = z;
    ball_.moved = true;
}

void g_hole_physics::begin_stroke()
{
    heading_ = aim_;
    speed_ = power_ + 20;
    contact_ = false;
    pushed_last_tick_ = false;
    tunnel_ticks_ = 0;
    cup_ticks_ = 0;
    push_episodes_ = 0;
}

void g_hole_physics::add_polar(double& heading, double& speed, double direction, double magnitude)
{
    double vx = speed * std::cos(radians(heading)) + magnitude * std::cos(radians(direction));
    double vy = speed * std::sin(radians(heading)) + magnitude * std::sin(radians(direction));
    speed = std::sqrt(vx * vx + vy * vy);
    heading = std::atan2(vy, vx) * 180.0 / M_PI;
    while (heading < 0)
        heading += 360;
    while (heading >= 360)
        heading -= 360;
}

void g_hole_physics::cell_of(int X, int Y, int* i, int* j) const
{
    int ox = origin_x();
    *i = (ox + 2 * Y + X) / 212;
    *j = (Y - (ox + X) / 2) / 106;
}

int g_hole_physics::probe(int X, int Y, int g, int lo, int hi, int* ball_pixels, int* floor_pixels) const
{
    *ball_pixels = 0;
    *floor_pixels = 0;
    if (codes_ == nullptr)
        return 0;
    int i, j;
    cell_of(X, Y, &i, &j);
    int u = 0, v = 0;
    if (i >= 0 && i < size_ && j >= 0 && j < size_) {
        std::uint32_t w = cell(i, j);
        u = 212 * cell_column(w);
        v = 212 * cell_kind(w);
    }
    int ox = origin_x();
    int sx = (ball_.x - ball_.y) / 10 - ox;
    int sy = (ball_.x + ball_.y) / 20 + g;
    // Overlap of the ball's visible rectangle with the cell's tile box, in map pixels.
    int left = std::max(sx + ball_left, X);
    int right = std::min(sx + ball_right, X + 212);
    int top = std::max(sy + ball_top, Y - 106);
    int bottom = std::min(sy + ball_bottom, Y + 106);
    if (left >= right || top >= bottom)
        return 0;

    bool floor_mode = lo == -1 && hi == -1;
    int h = static_cast<int>(heading_);
    int primary = 0, secondary = 0;
    bool foot = false;
    int n = 0, f = 0;
    for (int py = top; py < bottom; ++py) {
        const std::uint8_t* mask = &ball_mask_[static_cast<std::size_t>((py - sy) * sprite_size)];
        const std::uint8_t* row = codes_ + (static_cast<long long>(v + py - (Y - 106)) * codes_width_ + u + left - X);
        for (int px = left; px < right; ++px) {
            if (mask[px - sx] == 0)
                continue;
            ++n;
            int c = row[px - left];
            if (c == 0)
                continue;
            if (c >= 76) {
                if (floor_mode)
                    continue;
                int a = (2 * (255 - c) + 270) % 360;
                int b = (2 * (255 - c) + 90) % 360;
                int& slot = (lo <= a && a <= hi) ? primary : secondary;
                if (slot == 0 || std::abs(b - h) <= 90 || std::abs(b - h + 360) <= 90)
                    slot = c;
            } else if (c == 32) {
                foot = true;
            } else if (floor_mode) {
                primary = c;
                ++f;
            }
        }
    }
    if (foot && secondary != 0) {
        int b = (2 * (300 - secondary)) % 360;
        if (primary == 0 || std::abs(b - h) <= 90 || std::abs(b - h + 360) <= 90)
            primary = secondary;
    }
    *ball_pixels = n;
    *floor_pixels = f;
    return primary;
}

void g_hole_physics::corners(int* c0i, int* c0j, int* c1i, int* c1j) const
{
    *c0i = (ball_.x + ball_.footprint[0]) / cell_side;
    *c0j = (ball_.y + ball_.footprint[1]) / cell_side;
    *c1i = (ball_.x + ball_.footprint[2]) / cell_side;
    *c1j = (ball_.y + ball_.footprint[3]) / cell_side;
}

int g_hole_physics::probe_cells(const int (*cells)[2], int count, int ci, int cj, int g, int lo, int hi, int* n,
                                int* f) const
{
    int ox = origin_x();
    int code = 0;
    for (int k = 0; k < count; ++k) {
        int i = ci + cells[k][0], j = cj + cells[k][1];
        code = probe(106 * (i - j) - ox, 53 * (i + j), g, lo, hi, n, f);
        if (code != 0)
            break;
    }
    return code;
}

bool g_hole_physics::step()
{
    if (sink_countdown_ != 0)
        return sinking_tick();
    if (tunnel_countdown_ != 0)
        return tunnel_tick();
    return rolling_tick();
}

bool g_hole_physics::sinking_tick()
{
    int s = sink_countdown_;
    set_ball_sinking(3 * s - 60, true);
    ball_.rerender = true;
    sink_countdown_ = --s;
    if (s == 0 && tunnel_countdown_ == 0 && !holed_) {
        place_ball(dry_x_, dry_y_, dry_z_);
        set_ball_sinking(0, false);
    }
    update_sprites();
    last_event_ = -1;
    return sink_countdown_ != 0 || tunnel_countdown_ != 0;
}

bool g_hole_physics::tunnel_tick()
{
    if (--tunnel_countdown_ != 0)
        return true;
    place_ball(exit_x_, exit_y_, 59);
    set_ball_sinking(0, false);
    ball_.rerender = true;
    speed_ += 32.0;
    heading_ = exit_angle_ + 90;
    if (heading_ >= 360)
        heading_ -= 360;
    tunnel_ticks_ = 0;
    cup_ticks_ = 0;
    contact_ = true;
    descent_ = 4;
    if (last_event_ != hole_event_tunnel_out)
        post_hole_event(hole_event_tunnel_out);
    last_event_ = hole_event_tunnel_out;
    update_sprites();
    return true;
}

bool g_hole_physics::rolling_tick()
{
    double remaining = speed_;
    speed_ -= friction_of(ball_kind_);
    if (!(speed_ > 0))
        speed_ = 0;
    int event = -1;
    double tick_slope_push = slope_push, tick_sand_loss = sand_loss, tick_pusher_push = pusher_push;
    tunnel_cover_ = 0;
    cup_cover_ = 0;
    bool slope_flag = false, push_flag = false;
    bool heavy = ball_kind_ == ball_heavy;
    int c0i, c0j, c1i, c1j;
    corners(&c0i, &c0j, &c1i, &c1j);

    while (remaining != 0) {
        double d = remaining > longest_substep ? longest_substep : remaining;
        ball_.x += static_cast<int>(std::trunc(std::cos(radians(heading_)) * d));
        ball_.y += static_cast<int>(std::trunc(std::sin(radians(heading_)) * d));
        ball_.moved = true;
        corners(&c0i, &c0j, &c1i, &c1j);
        int g = -53 - (53 * ball_.z) / 159;

        int n = 0, f = 0;
        int code = probe_cells(floor_cells, 4, c0i, c0j, g, -1, -1, &n, &f);

        if (code >= 48 && code <= 51) {
            double direction = (51 - code) * 90;
            double push = (last_slope_ == -1.0 || last_slope_ == direction) ? tick_slope_push : 0;
            tick_slope_push = 0;
            add_polar(heading_, speed_, direction, push);
            double delta = direction - heading_ + 360;
            if (delta >= 360)
                delta -= 360;
            ball_.z += static_cast<int>(std::trunc(std::cos(radians(delta)) * d * -0.2));
            ball_.z = std::clamp(ball_.z, 0, 159);
            last_slope_ = direction;
            ball_.moved = true;
            slope_flag = true;
        } else {
            last_slope_ = -1.0;
        }

        if (code != 72 && code != 73) {
            dry_x_ = ball_.x;
            dry_y_ = ball_.y;
            dry_z_ = ball_.z;
        } else if (f == n) {
            speed_ = 0;
            remaining = 0;
            d = 0;
            sink_countdown_ = sink_ticks;
            event = hole_event_water;
        }

        if (code == 56) {
            speed_ -= tick_sand_loss;
            if (speed_ < 0)
                speed_ = 0;
            tick_sand_loss = 0;
            event = hole_event_sand;
        } else if (code == 64 || code == 65 || code == 60) {
            if (n > 0 && f >= n / 2) {
                (code == 60 ? tunnel_cover_ : cup_cover_) = 100 * f / n;
                if (f == n) {
                    remaining = 0;
                    d = 0;
                }
            }
        } else if (code >= 24 && code <= 27 && push_episodes_ < max_push_episodes) {
            add_polar(heading_, speed_, (27 - code) * 90, tick_pusher_push);
            tick_pusher_push = 0;
            event = hole_event_pushed;
            push_flag = true;
        }

        int w = probe_cells(floor_cells, 4, c0i, c0j, g, 0, 179, &n, &f);
        if (w == 0)
            w = probe_cells(front_cells, 3, c1i, c1j, g, 0, 359, &n, &f);
        if (w >= 76) {
            int wall = 2 * (255 - w);
            int normal = wall + 90;
            while (normal >= 360)
                normal -= 360;
            if (std::abs(std::trunc(normal - heading_)) <= 90 || std::abs(std::trunc(normal + 360 - heading_)) <= 90) {
                heading_ = 2 * wall - heading_;
                while (heading_ < 0)
                    heading_ += 360;
                while (heading_ >= 360)
                    heading_ -= 360;
                if (!heavy)
                    speed_ *= 0.75;
                event = hole_event_wall;
                contact_ = true;
            } else if (!contact_) {
                heading_ = normal + 180;
                while (heading_ >= 360)
                    heading_ -= 360;
                if (!heavy)
                    speed_ *= 0.75;
                contact_ = true;
            }
        } else {
            contact_ = false;
        }

        remaining -= d;
        if (remaining < 0)
            remaining = 0;
    }

    if (descent_ != 0) {
        speed_ += 2.0;
        ball_.z = std::max(ball_.z - descent_, 0);
        if (ball_.z == 0)
            descent_ = 0;
    } else if (!slope_flag && c0i == c1i && c0j == c1j) {
        int level = 0;
        if (c0i >= 0 && c0i < size_ && c0j >= 0 && c0j < size_)
            level = cell_level(cell(c0i, c0j));
        int target = 159 * level;
        if (ball_.z < target)
            ++ball_.z;
        else if (ball_.z > target)
            --ball_.z;
        ball_.z = std::clamp(ball_.z, 0, 159);
    }

    update_sprites();

    if (tunnel_cover_ >= 90 && (tunnel_ticks_ >= 1 || speed_ == 0)) {
        tunnel_countdown_ = tunnel_ticks;
        sink_countdown_ = sink_ticks;
        event = hole_event_tunnel_in;
    }
    tunnel_ticks_ = tunnel_cover_ >= 25 ? tunnel_ticks_ + 1 : 0;

    if (cup_cover_ >= 90 && (cup_ticks_ >= 1 || speed_ == 0)) {
        speed_ = 0;
        holed_ = true;
        sink_countdown_ = sink_ticks;
        event = hole_event_cup;
    }
    cup_ticks_ = cup_cover_ >= 25 ? cup_ticks_ + 1 : 0;

    if (event != -1 && event != last_event_)
        post_hole_event(event);
    last_event_ = event;

    bool pushed_now = contact_ ? false : push_flag;
    if (pushed_last_tick_ && !pushed_now)
        ++push_episodes_;
    pushed_last_tick_ = pushed_now;

    return speed_ >= 1.0 || sink_countdown_ != 0;
}

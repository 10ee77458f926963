/*
 * Simulates the ball tick by tick over the hole's cell grid, reading one code byte per tile-sheet
 * pixel under the ball's visible pixels. set_tile_codes checks the sheet against the grid and
 * precomputes, per block, the rectangles holding any code and holding walls. set_ball_picture
 * derives the footprint and row runs that the scans walk. begin_stroke or set_motion starts
 * motion. Each step then runs a sinking, tunnel or rolling tick and reports whether the ball is
 * still moving. A rolling tick moves in substeps, reads the floor code of the ball's cells for
 * slopes, water, sand, cup, tunnel and pushers, and reflects off walls. Events and sprite updates
 * go through hooks that are empty here.
 */
#include "g_hole_physics.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "f_message.h"

namespace {

constexpr double longest_substep = 12.5;
// These three amounts act at most once per tick: rolling_tick copies each and zeroes the copy
// after its first use.
constexpr double slope_push = 10.0;
constexpr double sand_loss = 30.0;
constexpr double pusher_push = 15.0;
// Pushers stop acting once this many push episodes have ended within a stroke.
constexpr int max_push_episodes = 20;
constexpr int sink_ticks = 20;
constexpr int tunnel_ticks = 20;
// A wall whose inward normal is this close to square to a slope's fall takes none of its push.
constexpr double wall_parallel = 1e-9;

// Subtracted from the speed once per tick.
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
// The front probes lie one cell back from c1 in column, in row, or in both.
const int front_cells[3][2] = {{-1, 0}, {-1, -1}, {0, -1}};

} // namespace

g_hole_physics::g_hole_physics(int ball_kind) : ball_kind_(ball_kind), ball_mask_(sprite_size * sprite_size, 0) {}

g_hole_physics::~g_hole_physics() = default;

// These hooks do nothing here, so events, sprite updates and the sinking picture have no effect.
void g_hole_physics::post_hole_event(int) {}
void g_hole_physics::update_sprites() {}
void g_hole_physics::set_ball_sinking(int, bool) {}

// Returns 107 and stores nothing when the sheet is too small. For example, a cell of kind 1 and
// column 3 needs a width of at least 848 and a height of at least 424. A kind-2 cell needs all
// sixteen columns.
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
    // Checked after the loop, so it also rejects a sheet smaller than one block when the grid is
    // empty.
    if (width < 212 || height < 212)
        return 107;
    codes_ = codes;
    codes_width_ = width;
    codes_height_ = height;

    // Where each block holds codes at all, and walls or wall feet: a ball whose pixels lie
    // elsewhere finds nothing there, and its scan can be left out.
    int columns = width / block_size, rows = height / block_size;
    // Partial blocks at the right and bottom edges get no bounds and their pixels are not visited.
    bounds_.assign(static_cast<std::size_t>(columns * rows), block_bounds());
    for (int y = 0; y < rows * block_size; ++y) {
        const std::uint8_t* row = codes + static_cast<long long>(y) * width;
        for (int x = 0; x < columns * block_size; ++x) {
            int c = row[x];
            if (c == 0)
                continue;
            block_bounds& b = bounds_[static_cast<std::size_t>((y / block_size) * columns + x / block_size)];
            b.codes.add(x % block_size, y % block_size);
            // The same split as in scan_cell: codes of 76 and above are walls and 32 marks a wall
            // foot.
            if (c >= 76 || c == 32)
                b.walls.add(x % block_size, y % block_size);
        }
    }
    return 0;
}

const g_hole_physics::block_bounds& g_hole_physics::bounds_of(int u, int v) const
{
    // u and v are pixel origins of a block, as block_origin gives them.
    return bounds_[static_cast<std::size_t>((v / block_size) * (codes_width_ / block_size) + u / block_size)];
}

// The footprint comes from the bounding box of set mask pixels, scaled 5 per pixel in x and 10 per
// pixel in y. corners turns it into the two cells the ball spans.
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

    // The ball pixels of the visible rectangle as runs, row by row, left to right.
    spans_.clear();
    // The runs of row r are spans_[row_spans_[r]] up to row_spans_[r + 1], each a half-open range
    // of mask columns. The extra entry written after the loop closes the last row.
    for (int r = 0; r < ball_rows; ++r) {
        row_spans_[r] = static_cast<int>(spans_.size());
        const std::uint8_t* row = &ball_mask_[static_cast<std::size_t>((ball_top + r) * sprite_size)];
        for (int x = ball_left; x < ball_right;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            int from = x;
            while (x < ball_right && row[x] != 0)
                ++x;
            spans_.push_back({from, x});
        }
    }
    row_spans_[ball_rows] = static_cast<int>(spans_.size());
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

// Unlike begin_stroke, contact, counters and the touched wall are kept.
void g_hole_physics::set_motion(double heading, double speed)
{
    heading_ = heading;
    speed_ = speed;
    stroke_start_ = {ball_.x, ball_.y, ball_.z};
    put_back_ = false;
}

void g_hole_physics::place_ball(int x, int y, int z)
{
    ball_.x = x;
    ball_.y = y;
    ball_.z = z;
    ball_.moved = true;
}

// Power 100 gives speed 120, which the first rolling tick covers in ten substeps: nine of 12.5 and
// one of 7.5.
void g_hole_physics::begin_stroke()
{
    heading_ = aim_;
    speed_ = power_ + 20;
    contact_ = false;
    touched_normal_ = -1;
    pushed_last_tick_ = false;
    tunnel_ticks_ = 0;
    cup_ticks_ = 0;
    push_episodes_ = 0;
    stroke_start_ = {ball_.x, ball_.y, ball_.z};
    put_back_ = false;
}

// Resets state that would otherwise carry over between strokes; the dry position becomes the
// ball's current spot.
void g_hole_physics::clear_carried_state()
{
    holed_ = false;
    sink_countdown_ = 0;
    tunnel_countdown_ = 0;
    descent_ = 0;
    last_slope_ = -1.0;
    last_event_ = -1;
    dry_x_ = ball_.x;
    dry_y_ = ball_.y;
    dry_z_ = ball_.z;
}

// Adds two polar vectors and returns the heading in 0 to 359.99. Heading 0 at speed 10 plus 10
// toward 90 gives speed about 14.14 at heading 45.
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
    g_cell_index c = geometry().cell_at(X, Y);
    *i = c.column;
    *j = c.row;
}

// A position outside the grid gets origin (0, 0), the block in the sheet's top-left corner.
void g_hole_physics::block_origin(int X, int Y, int* u, int* v) const
{
    g_cell_index c = geometry().cell_at(X, Y);
    *u = 0;
    *v = 0;
    if (geometry().inside(c.column, c.row)) {
        std::uint32_t w = cell(c.column, c.row);
        *u = block_size * cell_column(w);
        *v = block_size * cell_kind(w);
    }
}

// The ball picture, moved down by g, is clipped to the reference cell's block rectangle in map
// coordinates. The result is false when they do not overlap.
bool g_hole_physics::ball_overlap(g_map_point reference, int g, overlap* out) const
{
    g_map_point p = geometry().map_point(ball_.x, ball_.y, 0);
    out->picture = {p.x, p.y + g};
    out->box = g_hole_geometry::block_origin(reference);
    out->left = std::max(out->picture.x + ball_left, out->box.x);
    out->right = std::min(out->picture.x + ball_right, out->box.x + block_size);
    out->top = std::max(out->picture.y + ball_top, out->box.y);
    out->bottom = std::min(out->picture.y + ball_bottom, out->box.y + block_size);
    return out->left < out->right && out->top < out->bottom;
}

// Moves the overlap into block-local coordinates first. An area whose left is not below its right
// meets nothing.
bool g_hole_physics::block_area::meets(const overlap& o) const
{
    return left < right && o.left - o.box.x < right && left < o.right - o.box.x && o.top - o.box.y < bottom &&
           top < o.bottom - o.box.y;
}

// A cheap test against the precomputed wall rectangle, so the full pixel scan runs only where
// walls can be.
bool g_hole_physics::may_hold_walls(g_map_point reference, int g) const
{
    overlap o;
    if (codes_ == nullptr || !ball_overlap(reference, g, &o))
        return false;
    int u, v;
    block_origin(reference.x, reference.y, &u, &v);
    return bounds_of(u, v).walls.meets(o);
}

// With count_all set, the scan runs even over a block with no codes, so n still counts the ball
// pixels.
void g_hole_physics::scan_cell(g_map_point reference, int g, cell_scan* s, bool count_all) const
{
    s->n = 0;
    s->f = 0;
    s->floor = 0;
    s->foot = false;
    s->walls = 0;
    if (codes_ == nullptr)
        return;
    overlap o;
    if (!ball_overlap(reference, g, &o))
        return;
    int u, v;
    block_origin(reference.x, reference.y, &u, &v);
    // Without codes under the ball the scan would find nothing but the ball pixel count.
    if (!count_all && !bounds_of(u, v).codes.meets(o))
        return;
    // Called once per run of ball pixels with the sheet codes under that run.
    scan_ball_pixels(o, u, v, [s](int, int, const std::uint8_t* codes, int count) {
        s->n += count;
        // Most runs lie on plain ground or on one floor: a quick look that the compiler turns
        // into vector code decides whether the pixels need a closer one.
        unsigned any = 0, special = 0;
        int zeros = 0;
        for (int k = 0; k < count; ++k) {
            unsigned c = codes[k];
            any |= c;
            special |= static_cast<unsigned>(c >= 76) | static_cast<unsigned>(c == 32);
            zeros += c == 0;
        }
        // An all-zero run adds only to n.
        if (any == 0)
            return;
        // With no wall or foot code, f gains the non-zero codes and floor takes the last non-zero
        // code of the run. The loop stops because any is non-zero.
        if (special == 0) {
            s->f += count - zeros;
            int k = count - 1;
            while (codes[k] == 0)
                --k;
            s->floor = codes[k];
            return;
        }
        // Walls are appended in pixel order, and floor keeps the last floor code seen.
        for (int k = 0; k < count; ++k) {
            int c = codes[k];
            if (c == 0)
                continue;
            if (c >= 76) {
                s->wall[s->walls++] = static_cast<std::uint8_t>(c);
            } else if (c == 32) {
                s->foot = true;
            } else {
                s->floor = c;
                ++s->f;
            }
        }
    });
}

// A wall code c gives angle a = 2(255 - c) + 270 and b = 2(255 - c) + 90, both modulo 360; c = 210
// gives a = 0 and b = 180. Walls with a in lo to hi fill the primary slot, others the secondary. A
// later wall takes its slot when b lies within 90 degrees of the heading. The second test covers
// wrap-around: b = 10 and h = 350 give 20.
int g_hole_physics::wall_result(const cell_scan& s, int lo, int hi) const
{
    int h = static_cast<int>(heading_);
    int primary = 0, secondary = 0;
    for (int k = 0; k < s.walls; ++k) {
        int c = s.wall[k];
        int a = (2 * (255 - c) + 270) % 360;
        int b = (2 * (255 - c) + 90) % 360;
        int& slot = (lo <= a && a <= hi) ? primary : secondary;
        if (slot == 0 || std::abs(b - h) <= 90 || std::abs(b - h + 360) <= 90)
            slot = c;
    }
    // Over a wall foot, a secondary wall can stand in for the primary one, judged by its own
    // angle.
    if (s.foot && secondary != 0) {
        int b = (2 * (300 - secondary)) % 360;
        if (primary == 0 || std::abs(b - h) <= 90 || std::abs(b - h + 360) <= 90)
            primary = secondary;
    }
    return primary;
}

// lo and hi both -1 select floor mode, which returns the floor code; otherwise the wall code is
// returned.
int g_hole_physics::probe(int X, int Y, int g, int lo, int hi, int* ball_pixels, int* floor_pixels) const
{
    cell_scan s;
    scan_cell({X, Y}, g, &s, true);
    *ball_pixels = s.n;
    bool floor_mode = lo == -1 && hi == -1;
    *floor_pixels = floor_mode ? s.f : 0;
    return floor_mode ? s.floor : wall_result(s, lo, hi);
}

// c0 is the cell of the footprint's first corner and c1 the cell of its opposite corner.
void g_hole_physics::corners(int* c0i, int* c0j, int* c1i, int* c1j) const
{
    *c0i = g_hole_geometry::world_cell(ball_.x + ball_.footprint[0]);
    *c0j = g_hole_geometry::world_cell(ball_.y + ball_.footprint[1]);
    *c1i = g_hole_geometry::world_cell(ball_.x + ball_.footprint[2]);
    *c1j = g_hole_geometry::world_cell(ball_.y + ball_.footprint[3]);
}

// Sinking takes priority over the tunnel, so a ball entering the tunnel sinks first and travels
// after.
bool g_hole_physics::step()
{
    bool rolling;
    if (sink_countdown_ != 0)
        rolling = sinking_tick();
    else if (tunnel_countdown_ != 0)
        rolling = tunnel_tick();
    else
        rolling = rolling_tick();
    // Checked only once the ball has stopped and is not holed.
    if (!rolling && !holed_ && off_course(ball_.x, ball_.y))
        return_from_off_course();
    return rolling;
}

bool g_hole_physics::off_course(int x, int y) const
{
    int i = g_hole_geometry::nearest_cell(x), j = g_hole_geometry::nearest_cell(y);
    if (!geometry().inside(i, j))
        return true;
    // A hole whose tee stands on the outside ground plays on that ground (small test holes
    // do): there only the grid's edge bounds the course.
    return cell_shows_outside(cell(i, j)) && !cell_shows_outside(cell(tee_column_, tee_row_));
}

// A ball that got through a wall and came to rest outside it would leave the player nowhere
// to play from: like a ball lost in water it comes back, here to where the stroke was played.
void g_hole_physics::return_from_off_course()
{
    // The resting spot is recorded before the ball goes back to where the stroke began.
    off_course_rest_ = {ball_.x, ball_.y, ball_.z};
    put_back_ = true;
    place_ball(stroke_start_.x, stroke_start_.y, stroke_start_.z);
    dry_x_ = ball_.x;
    dry_y_ = ball_.y;
    dry_z_ = ball_.z;
}

// s runs from 20 down to 1, giving sinking values 0, -3, ... -57. When it ends with no tunnel
// pending and the ball not holed (water), the ball returns to its last dry spot.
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
    // The ball appears at the exit only on the tick the countdown reaches zero. It then gains 32
    // speed, and with descent 4 it drops 4 per tick, gaining 2 speed each tick, until z is 0.
    place_ball(exit_x_, exit_y_, 59);
    set_ball_sinking(0, false);
    ball_.rerender = true;
    speed_ += 32.0;
    heading_ = exit_heading();
    tunnel_ticks_ = 0;
    cup_ticks_ = 0;
    contact_ = true;
    touched_normal_ = -1;
    descent_ = 4;
    if (last_event_ != hole_event_tunnel_out)
        post_hole_event(hole_event_tunnel_out);
    last_event_ = hole_event_tunnel_out;
    update_sprites();
    return true;
}

// The distance of this tick is the speed before friction is applied.
bool g_hole_physics::rolling_tick()
{
    double remaining = speed_;
    speed_ -= friction_of(ball_kind_);
    // The negated test also clears a NaN speed.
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
        // The sine and cosine are cached until the heading changes.
        if (heading_ != trig_heading_) {
            trig_heading_ = heading_;
            cos_heading_ = std::cos(radians(heading_));
            sin_heading_ = std::sin(radians(heading_));
        }
        // Each substep truncates toward zero, so small components are lost: d = 5 at heading 80
        // gives a cosine part of about 0.87, which moves x by 0.
        ball_.x += static_cast<int>(std::trunc(cos_heading_ * d));
        ball_.y += static_cast<int>(std::trunc(sin_heading_ * d));
        ball_.moved = true;
        corners(&c0i, &c0j, &c1i, &c1j);
        int g = -g_hole_geometry::sprite_offset - g_hole_geometry::height_offset(ball_.z);

        // The floor under the ball: the first of its cells that shows a floor code. The scans
        // serve the walls of the same cells below.
        // A cell without any code under the ball gives code 0, whatever its ball pixel count.
        g_hole_geometry geo = geometry();
        g_map_point floor_references[4];
        bool scanned[4] = {false, false, false, false};
        for (int k = 0; k < 4; ++k)
            floor_references[k] = geo.cell_reference(c0i + floor_cells[k][0], c0j + floor_cells[k][1]);
        // Each floor cell is scanned at most once per substep, and the wall pass below reuses the
        // scan.
        auto floor_scan = [&](int k) -> const cell_scan& {
            if (!scanned[k]) {
                scan_cell(floor_references[k], g, &floor_scans_[k], false);
                scanned[k] = true;
            }
            return floor_scans_[k];
        };
        int n = 0, f = 0;
        int code = 0;
        // n and f come from the cell that gave the code, or from the last cell scanned when none
        // did.
        for (int k = 0; k < 4 && code == 0; ++k) {
            const cell_scan& s = floor_scan(k);
            code = s.floor;
            n = s.n;
            f = s.f;
        }

        // Codes 48 to 51 are slopes falling toward (51 - code) * 90, so 51 gives 0 and 48 gives
        // 270. The push applies only after no slope or the same slope.
        if (code >= 48 && code <= 51) {
            double direction = (51 - code) * 90;
            double push = (last_slope_ == -1.0 || last_slope_ == direction) ? tick_slope_push : 0;
            tick_slope_push = 0;
            // A wall that the ball touches holds it against the slope: the part of the push
            // that points into the wall is taken up by the wall, the rest slides the ball along
            // it. Pushed into the wall in every tick and bounced off it again, a ball pressed
            // against a wall by a slope would never rest.
            double into = touched_normal_ >= 0 && push > 0 ? std::cos(radians(direction - touched_normal_)) : 0;
            // The component along the wall's normal is removed. A slope falling at 90 against a
            // wall of normal 90 gives into = 1 and no push at all.
            if (into > wall_parallel) {
                double px = push * (std::cos(radians(direction)) - into * std::cos(radians(touched_normal_)));
                double py = push * (std::sin(radians(direction)) - into * std::sin(radians(touched_normal_)));
                if (std::hypot(px, py) > wall_parallel)
                    add_polar(heading_, speed_, std::atan2(py, px) * 180.0 / M_PI, std::hypot(px, py));
            } else {
                add_polar(heading_, speed_, direction, push);
            }
            double delta = direction - heading_ + 360;
            if (delta >= 360)
                delta -= 360;
            // A substep of 12.5 straight down a slope (delta 0) lowers z by 2; going uphill raises
            // it by the same.
            ball_.z += static_cast<int>(std::trunc(std::cos(radians(delta)) * d * -0.2));
            ball_.z = std::clamp(ball_.z, 0, 159);
            last_slope_ = direction;
            ball_.moved = true;
            slope_flag = true;
        } else {
            last_slope_ = -1.0;
        }

        // Codes 72 and 73 drown the ball only when every ball pixel lies over floor (f == n),
        // which ends the tick. Any other code updates the dry spot.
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
            // Cover is in percent once at least half the pixels lie over the code: n = 40 and f =
            // 30 give 75. Full cover ends this tick's movement.
            if (n > 0 && f >= n / 2) {
                (code == 60 ? tunnel_cover_ : cup_cover_) = 100 * f / n;
                if (f == n) {
                    remaining = 0;
                    d = 0;
                }
            }
        } else if (code >= 24 && code <= 27 && push_episodes_ < max_push_episodes) {
            // Pushers 24 to 27 push toward (27 - code) * 90.
            add_polar(heading_, speed_, (27 - code) * 90, tick_pusher_push);
            tick_pusher_push = 0;
            event = hole_event_pushed;
            push_flag = true;
        }

        // Walls of the ball's cells facing away from the viewer, then every wall of the cells in
        // front of its far corner.
        int w = 0;
        // Only walls with a in 0 to 179 count for the ball's own cells. Cells not already scanned
        // are scanned only if they may hold walls.
        for (int k = 0; k < 4 && w == 0; ++k) {
            if (scanned[k] || may_hold_walls(floor_references[k], g))
                w = wall_result(floor_scan(k), 0, 179);
        }
        // The front cells accept any wall angle, and are tried only while no wall has been found.
        for (int k = 0; k < 3 && w == 0; ++k) {
            g_map_point reference = geo.cell_reference(c1i + front_cells[k][0], c1j + front_cells[k][1]);
            if (!may_hold_walls(reference, g))
                continue;
            scan_cell(reference, g, &front_scan_, false);
            w = wall_result(front_scan_, 0, 359);
        }
        touched_normal_ = -1;
        // A wall at angle 0 reflects heading 30 into -30, which becomes 330. A ball already moving
        // away from the wall, and not yet in contact, is turned opposite the normal instead. Heavy
        // balls keep their speed.
        if (w >= 76) {
            int wall = 2 * (255 - w);
            int normal = wall + 90;
            while (normal >= 360)
                normal -= 360;
            touched_normal_ = normal;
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
            // With no wall met, contact ends, so the next wall met counts as a new contact.
            contact_ = false;
        }

        remaining -= d;
        if (remaining < 0)
            remaining = 0;
    }

    // After a tunnel exit the ball only descends. Otherwise, off slopes and with its whole
    // footprint in one cell, z moves 1 per tick toward 159 times the cell's level.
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

    // Entering needs 90 percent cover, plus either at least 25 percent in the previous tick or a
    // stopped ball, so a fast ball can cross a hole. Both countdowns are set, so sinking plays
    // before the tunnel trip.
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

    // Events are posted only on change, so a wall met in consecutive ticks posts once.
    if (event != -1 && event != last_event_)
        post_hole_event(event);
    last_event_ = event;

    // An episode is counted when a run of pushed ticks ends; ticks in wall contact do not count as
    // pushed.
    bool pushed_now = contact_ ? false : push_flag;
    if (pushed_last_tick_ && !pushed_now)
        ++push_episodes_;
    pushed_last_tick_ = pushed_now;

    // A ball below speed 1 counts as stopped unless it is sinking.
    return speed_ >= 1.0 || sink_countdown_ != 0;
}

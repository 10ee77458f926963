#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "g_hole_map.h"

// Ball kinds and the hole events the simulation posts.
enum g_ball_kind : int { ball_normal = 0, ball_light = 1, ball_heavy = 2 };
enum g_hole_event : int {
    // Not 1: that value is the toolkit's message that all animations have finished.
    hole_event_rest = 3,
    hole_event_holed = 2,
    hole_event_wall = 8,
    hole_event_water = 9,
    hole_event_sand = 10,
    hole_event_tunnel_in = 11,
    hole_event_tunnel_out = 12,
    hole_event_cup = 13,
    hole_event_pushed = 14,
};

// Size of a rendered sprite picture and the part of the ball picture that meets the ground.
constexpr int sprite_size = 212;
constexpr int ball_left = 88, ball_top = 89, ball_right = 124, ball_bottom = 113;
constexpr int ball_rows = ball_bottom - ball_top;

// A place of the ball in world units.
struct g_ball_place {
    int x = 0, y = 0, z = 0;
};

// Where the ball is and how its picture meets the ground.
struct g_ball_state {
    int x = 0, y = 0, z = 0;
    bool moved = true;
    bool rerender = true;
    // Offsets from the ball position to the corners of its footprint.
    int footprint[4] = {0, 0, 0, 0};
};

// The rolling of a ball: every effect comes from the surface codes of the tile-sheet
// pixels under the pixels of the ball's rendered picture.
class g_hole_physics : public g_hole_map {
public:
    g_hole_physics(int ball_kind);
    ~g_hole_physics() override;

    // The tile sheet's surface codes, one byte per pixel, row length width; owned by the caller.
    // 107 when a cell's block lies outside the sheet.
    int set_tile_codes(const std::uint8_t* codes, int width, int height);
    // The rendered ball picture: one byte per pixel of the 212 x 212 render, non-zero where the
    // ball is. Also takes the footprint from the picture's bounding box.
    void set_ball_picture(const std::uint8_t* mask);

    // Heading, speed and per-stroke counters of a new stroke from the current aim and power;
    // the ball's place is kept as the stroke's start.
    void begin_stroke();
    // Forgets what earlier strokes left behind (a holed or sinking ball, a tunnel passage, the
    // last slope and event), as on a hole just read; the ball keeps its place.
    void clear_carried_state();
    // One tick of the simulation; false when the stroke is over. A stroke that ends with the
    // ball resting off the course puts it back at the stroke's start (see put_back).
    bool step();
    // Whether a ball resting at world point (x, y) lies off the course: the cell it shows on
    // (the nearest) is outside the grid or shows the outside ground.
    bool off_course(int x, int y) const;
    // Whether the last stroke ended off the course and the ball was put back at its start, and
    // where it had come to rest.
    bool put_back() const { return put_back_; }
    g_ball_place off_course_rest() const { return off_course_rest_; }

    // Surface code under the ball picture placed for height offset g over the cell whose
    // reference point is (X, Y). Floor mode: lo = hi = -1; wall mode: 0 <= lo <= hi <= 359.
    int probe(int X, int Y, int g, int lo, int hi, int* ball_pixels, int* floor_pixels) const;

    // Where the ball's visible rectangle, with its picture's top-left corner at picture, overlaps
    // the tile box of the cell whose reference point is reference: map pixels, right and bottom
    // excluded. False when they do not overlap.
    struct overlap {
        int left, top, right, bottom;
        g_map_point picture;
        g_map_point box;
    };
    bool ball_overlap(g_map_point reference, int g, overlap* out) const;
    // Visits the ball pixels of an overlap row by row from the top, left to right: for each run
    // of ball pixels in a row, run(map x, map y, codes, count) with the codes of block (u, v)
    // under the run.
    template <class F>
    void scan_ball_pixels(const overlap& o, int u, int v, F run) const
    {
        for (int py = o.top; py < o.bottom; ++py) {
            int r = py - o.picture.y - ball_top;
            const std::uint8_t* codes =
                codes_ + (static_cast<long long>(v + py - o.box.y) * codes_width_ + u - o.box.x);
            for (int k = row_spans_[r]; k < row_spans_[r + 1]; ++k) {
                int a = std::max(spans_[k].left + o.picture.x, o.left);
                int b = std::min(spans_[k].right + o.picture.x, o.right);
                if (a < b)
                    run(a, py, codes + a, b - a);
            }
        }
    }
    g_hole_geometry geometry() const { return g_hole_geometry(size_); }
    // Adds magnitude at direction to the motion (speed at heading).
    static void add_polar(double& heading, double& speed, double direction, double magnitude);

    void set_power(int power);
    int power() const { return power_; }
    void set_aim(int aim);
    void place_ball(int x, int y, int z);
    // Sets heading and speed directly (the lab tool and tests start strokes this way); the
    // ball's place is kept as the stroke's start.
    void set_motion(double heading, double speed);

    const g_ball_state& ball() const { return ball_; }
    double heading() const { return heading_; }
    double speed() const { return speed_; }
    bool holed() const { return holed_; }
    int sink_countdown() const { return sink_countdown_; }
    int tunnel_countdown() const { return tunnel_countdown_; }
    int push_episodes() const { return push_episodes_; }
    int last_event() const { return last_event_; }
    int cup_cover() const { return cup_cover_; }
    int tunnel_cover() const { return tunnel_cover_; }
    int ball_kind() const { return ball_kind_; }
    int origin_x() const { return geometry().origin_x(); }

protected:
    // Hooks for the view: events go to the game, the sprites follow the ball.
    virtual void post_hole_event(int event);
    virtual void update_sprites();
    // Lowers the ball model into the ground (sinking) and clips it there.
    virtual void set_ball_sinking(int offset, bool clip);
    // The cell (column i, row j) whose reference point is the map point (X, Y), by integer
    // division for other points; it may lie outside the map.
    void cell_of(int X, int Y, int* i, int* j) const;

    g_ball_state ball_;
    int ball_kind_;
    int power_ = 100;

private:
    // What the ball pixels over one cell's tile box hold: ball and floor pixel counts, the last
    // floor code, whether a wall foot was touched, and the wall codes in scan order.
    struct cell_scan {
        int n = 0, f = 0;
        int floor = 0;
        bool foot = false;
        int walls = 0;
        std::uint8_t wall[ball_rows * (ball_right - ball_left)];
    };
    // A run of ball pixels in a row of the visible rectangle, in picture columns.
    struct span {
        int left, right;
    };

    // A rectangle of a block's pixels, right and bottom excluded; empty until a pixel is added.
    struct block_area {
        int left = block_size, top = block_size, right = 0, bottom = 0;
        void add(int x, int y)
        {
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
        // Whether the overlap, in the same block's pixels, meets the rectangle.
        bool meets(const overlap& o) const;
    };
    // Where a tile block holds any code, and where walls or wall feet.
    struct block_bounds {
        block_area codes;
        block_area walls;
    };

    void corners(int* c0i, int* c0j, int* c1i, int* c1j) const;
    void block_origin(int X, int Y, int* u, int* v) const;
    const block_bounds& bounds_of(int u, int v) const;
    bool may_hold_walls(g_map_point reference, int g) const;
    // Scans the ball pixels over a cell; without count_all a cell whose block has no codes under
    // the ball is left out and reports no ball pixels.
    void scan_cell(g_map_point reference, int g, cell_scan* s, bool count_all) const;
    int wall_result(const cell_scan& s, int lo, int hi) const;
    bool sinking_tick();
    bool tunnel_tick();
    bool rolling_tick();
    void return_from_off_course();

    const std::uint8_t* codes_ = nullptr;
    int codes_width_ = 0;
    int codes_height_ = 0;
    std::vector<std::uint8_t> ball_mask_;
    std::vector<span> spans_;
    std::vector<block_bounds> bounds_;
    int row_spans_[ball_rows + 1] = {};
    // The cells under the ball in this sub-step, scanned when first needed.
    cell_scan floor_scans_[4];
    cell_scan front_scan_;
    // The heading whose cosine and sine are kept.
    double trig_heading_ = -1.0;
    double cos_heading_ = 0, sin_heading_ = 0;

    double heading_ = 0;
    double speed_ = 0;
    bool contact_ = false;
    // The inward normal (degrees) of the wall the ball overlapped in the previous sub-step, -1
    // for none.
    int touched_normal_ = -1;
    double last_slope_ = -1.0;
    int tunnel_cover_ = 0;
    int cup_cover_ = 0;
    int tunnel_ticks_ = 0;
    int cup_ticks_ = 0;
    bool pushed_last_tick_ = false;
    int push_episodes_ = 0;
    int sink_countdown_ = 0;
    int tunnel_countdown_ = 0;
    int descent_ = 0;
    bool holed_ = false;
    int dry_x_ = 0, dry_y_ = 0, dry_z_ = 0;
    int last_event_ = -1;
    g_ball_place stroke_start_;
    bool put_back_ = false;
    g_ball_place off_course_rest_;
};

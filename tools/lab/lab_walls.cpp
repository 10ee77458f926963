#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "f_image_png.h"
#include "f_surface.h"
#include "g_hole_physics.h"
#include "lab.h"

namespace {

// The test hole: 7 x 7 cells of plain ground with the block under test in the middle.
constexpr int grid = 7;
constexpr int middle = 3;
// Shots start this far from the point they aim at, and the straight path is followed this far.
constexpr double run_up = 700.0;
constexpr double reach = 1600.0;
constexpr double march_step = 4.0;
// Shots come at a wall's base from within this angle of its inward normal.
constexpr double widest_approach = 70.0;
constexpr int heading_step = 5;
constexpr int targets_per_block = 12;
constexpr int powers[] = {30, 90, 170, 256};
constexpr int longest_shot = 400;
// Base pixels closer than this to an end of their wall's base are not aimed at.
constexpr int end_margin = 12;
// A ball that runs this far past a wall's base without turning went through it.
constexpr double through_margin = 60.0;

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

bool is_wall(int code)
{
    return code >= 76;
}

int outward_normal(int code)
{
    return (2 * (255 - code) + 270) % 360;
}

class walls_hole : public g_hole_physics {
public:
    explicit walls_hole(int kind) : g_hole_physics(kind)
    {
        std::string text = "3\nsheet.png\n7\n1,1,0\n0,0,50,0\n";
        for (int j = 0; j < grid; ++j) {
            for (int i = 0; i < grid; ++i)
                text += (i == middle && j == middle) ? "00b " : "00a ";
            text += "\n";
        }
        parse_map(text.data(), static_cast<int>(text.size()));
    }
};

// Marks of the map surface of the test hole: the base pixels of the walls and all wall pixels.
struct wall_marks {
    int width = 0, height = 0;
    std::vector<std::uint8_t> base, wall;
};

// The ball pixels of the visible rectangle of a picture, as offsets from its top-left corner.
std::vector<g_map_point> ball_pixels(const std::vector<std::uint8_t>& mask)
{
    std::vector<g_map_point> pixels;
    for (int y = ball_top; y < ball_bottom; ++y)
        for (int x = ball_left; x < ball_right; ++x)
            if (mask[static_cast<std::size_t>(y * sprite_size + x)] != 0)
                pixels.push_back({x, y});
    return pixels;
}

bool touches(const std::vector<std::uint8_t>& marks, int width, int height, const g_hole_geometry& geo,
             const std::vector<g_map_point>& pixels, double x, double y)
{
    g_map_point o = geo.sprite_origin(static_cast<int>(x), static_cast<int>(y), 0);
    for (const g_map_point& p : pixels) {
        int px = o.x + p.x, py = o.y + p.y;
        if (px >= 0 && py >= 0 && px < width && py < height && marks[static_cast<std::size_t>(py * width + px)] != 0)
            return true;
    }
    return false;
}

// The ball's ground point in its picture: the middle of its lowest row.
g_map_point ground_point(const std::vector<std::uint8_t>& mask)
{
    int left = sprite_size, right = -1, bottom = -1;
    for (int y = 0; y < sprite_size; ++y)
        for (int x = 0; x < sprite_size; ++x)
            if (mask[static_cast<std::size_t>(y * sprite_size + x)] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = y;
            }
    return {(left + right) / 2, bottom};
}

struct worst_turn {
    double distance = 0;
    int column = 0, row = 0, ball = 0, heading = 0, power = 0;
};

struct block_report {
    int shots = 0, reached = 0, through = 0;
    double nearest = 0, farthest = 0;
    bool any = false;
};

} // namespace

int lab_walls(const std::string& sheet_name, const std::string& stored_masks)
{
    f_image_png sheet(nullptr, format_bgra32);
    int result = sheet.load(sheet_name.c_str());
    if (result == 0 && sheet.alpha_map() == nullptr)
        result = 107;
    if (result != 0) {
        std::printf("error: tile sheet %s: result %d\n", sheet_name.c_str(), result);
        return 1;
    }
    lab_ball_masks masks;
    if (lab_load_ball_masks(stored_masks, masks) != 0)
        return 1;
    std::vector<std::vector<g_map_point>> pixels;
    std::vector<g_map_point> feet;
    for (const auto& m : masks) {
        pixels.push_back(ball_pixels(m));
        feet.push_back(ground_point(m));
    }

    const std::uint8_t* codes = sheet.alpha_map();
    int sheet_width = sheet.width();
    int columns = sheet.width() / block_size, rows = sheet.height() / block_size;
    g_hole_geometry geo(grid);
    g_map_point box = g_hole_geometry::block_origin(geo.cell_reference(middle, middle));
    std::printf("sheet: %s\n", sheet_name.c_str());

    int blocks = 0, unchecked = 0;
    long shots = 0, through = 0;
    worst_turn worst;
    for (int k = 0; k < rows; ++k) {
        for (int c = 0; c < columns; ++c) {
            // The block under test beside a block of plain ground.
            std::vector<std::uint8_t> test_codes(static_cast<std::size_t>(2 * block_size * block_size), 0);
            std::set<int> normals;
            bool sloped = false;
            for (int y = 0; y < block_size; ++y) {
                for (int x = 0; x < block_size; ++x) {
                    int code = codes[static_cast<long long>(k * block_size + y) * sheet_width + c * block_size + x];
                    test_codes[static_cast<std::size_t>(y * 2 * block_size + block_size + x)] =
                        static_cast<std::uint8_t>(code);
                    if (is_wall(code))
                        normals.insert(outward_normal(code));
                    sloped = sloped || (code >= 48 && code <= 51);
                }
            }
            if (normals.empty())
                continue;
            ++blocks;
            // Walls that stand on a slope have their base above the ground level the shots
            // assume: where the ball meets them cannot be judged from the picture alone.
            if (sloped) {
                ++unchecked;
                std::printf("block %d,%d: walls on a slope, not checked\n", c, k);
                continue;
            }

            wall_marks marks;
            marks.width = geo.map_width();
            marks.height = geo.map_height();
            marks.base.assign(static_cast<std::size_t>(marks.width * marks.height), 0);
            marks.wall = marks.base;
            // A wall pixel with no wall pixel below it is where the wall stands on the ground.
            std::vector<g_map_point> bases;
            auto code_at = [&](int x, int y) {
                return static_cast<int>(test_codes[static_cast<std::size_t>(y * 2 * block_size + block_size + x)]);
            };
            for (int y = 0; y < block_size; ++y) {
                for (int x = 0; x < block_size; ++x) {
                    if (!is_wall(code_at(x, y)))
                        continue;
                    int mx = box.x + x, my = box.y + y;
                    if (mx < 0 || my < 0 || mx >= marks.width || my >= marks.height)
                        continue;
                    marks.wall[static_cast<std::size_t>(my * marks.width + mx)] = static_cast<std::uint8_t>(code_at(x, y));
                    if (y + 1 == block_size || !is_wall(code_at(x, y + 1))) {
                        marks.base[static_cast<std::size_t>(my * marks.width + mx)] = 1;
                        bases.push_back({x, y});
                    }
                }
            }
            std::sort(bases.begin(), bases.end(), [](const g_map_point& a, const g_map_point& b) {
                return a.x != b.x ? a.x < b.x : a.y < b.y;
            });
            // Shots aim at the inner part of a wall's base: near its ends a ball passes round the
            // end of the wall, which the cells beside it continue in a hole.
            auto same_face = [&](g_map_point a, g_map_point b) {
                int na = outward_normal(code_at(a.x, a.y)), nb = outward_normal(code_at(b.x, b.y));
                return std::abs((na - nb + 540) % 360 - 180) <= 45;
            };
            std::vector<g_map_point> inner;
            for (const g_map_point& b : bases) {
                bool left = false, right = false;
                for (const g_map_point& o : bases) {
                    if (std::abs(o.y - b.y) > end_margin || !same_face(o, b))
                        continue;
                    left = left || o.x == b.x - end_margin;
                    right = right || o.x == b.x + end_margin;
                }
                if (left && right)
                    inner.push_back(b);
            }
            bases = inner;

            block_report report;
            std::vector<std::unique_ptr<walls_hole>> holes;
            for (int kind : {ball_normal, ball_light, ball_heavy}) {
                holes.push_back(std::make_unique<walls_hole>(kind));
                holes.back()->set_tile_codes(test_codes.data(), 2 * block_size, block_size);
            }
            int targets = std::min<int>(targets_per_block, static_cast<int>(bases.size()));
            for (int t = 0; t < targets; ++t) {
                g_map_point base = bases[static_cast<std::size_t>(t * static_cast<int>(bases.size()) / targets)];
                int normal = outward_normal(code_at(base.x, base.y));
                for (int heading = 0; heading < 360; heading += heading_step) {
                    if (std::cos(radians(heading - (normal + 180))) < std::cos(radians(widest_approach)))
                        continue;
                    // The target: the ball position whose ground point, the lowest middle pixel
                    // of its picture, lies on the base pixel, so on the floor where the wall stands.
                    g_map_point foot = feet[static_cast<std::size_t>(heading)];
                    int X = box.x + base.x - foot.x, Y = box.y + base.y - foot.y + g_hole_geometry::sprite_offset;
                    double tx = 5.0 * (X + geo.origin_x()) + 10.0 * Y, ty = 10.0 * Y - 5.0 * (X + geo.origin_x());
                    double ux = std::cos(radians(heading)), uy = std::sin(radians(heading));
                    double sx = tx - ux * run_up, sy = ty - uy * run_up;
                    const std::vector<g_map_point>& ball = pixels[static_cast<std::size_t>(heading)];
                    if (sx < 0 || sy < 0 || touches(marks.wall, marks.width, marks.height, geo, ball, sx, sy))
                        continue;
                    auto ground = [&](double x, double y) {
                        g_map_point o = geo.sprite_origin(static_cast<int>(x), static_cast<int>(y), 0);
                        return g_map_point{o.x + foot.x, o.y + foot.y};
                    };
                    auto mark = [&](const std::vector<std::uint8_t>& m, g_map_point p) {
                        if (p.x < 0 || p.y < 0 || p.x >= marks.width || p.y >= marks.height)
                            return 0;
                        return static_cast<int>(m[static_cast<std::size_t>(p.y * marks.width + p.x)]);
                    };
                    // A path that crosses the base of another wall on its way tests that wall.
                    bool blocked = false;
                    for (double s = 0; s < run_up - through_margin && !blocked; s += march_step) {
                        g_map_point p = ground(sx + ux * s, sy + uy * s);
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                g_map_point q{p.x + dx, p.y + dy};
                                int code = mark(marks.wall, q);
                                if (mark(marks.base, q) != 0 &&
                                    std::abs((outward_normal(code) - normal + 540) % 360 - 180) > 45)
                                    blocked = true;
                            }
                    }
                    if (blocked)
                        continue;
                    // Where the ball's picture first meets this wall's base on the straight path.
                    auto meets_base = [&](double x, double y) {
                        g_map_point o = geo.sprite_origin(static_cast<int>(x), static_cast<int>(y), 0);
                        for (const g_map_point& p : ball) {
                            g_map_point q{o.x + p.x, o.y + p.y};
                            int code = mark(marks.wall, q);
                            if (mark(marks.base, q) != 0 &&
                                std::abs((outward_normal(code) - normal + 540) % 360 - 180) <= 45)
                                return true;
                        }
                        return false;
                    };
                    double meet = -1;
                    for (double s = 0; s <= reach && meet < 0; s += march_step)
                        if (meets_base(sx + ux * s, sy + uy * s))
                            meet = s;
                    if (meet < 0)
                        continue;
                    for (int kind = 0; kind < 3; ++kind) {
                        walls_hole& hole = *holes[static_cast<std::size_t>(kind)];
                        hole.set_ball_picture(masks[static_cast<std::size_t>(heading)].data());
                        for (int power : powers) {
                            ++report.shots;
                            hole.place_ball(static_cast<int>(sx), static_cast<int>(sy), 0);
                            hole.set_aim(heading);
                            hole.set_power(power);
                            hole.begin_stroke();
                            double farthest = 0, turn = -1;
                            bool by_this_wall = false, captured = false;
                            for (int tick = 0; tick < longest_shot; ++tick) {
                                double x0 = hole.ball().x, y0 = hole.ball().y, h0 = hole.heading();
                                double path = hole.speed();
                                bool rolling = hole.step();
                                // Water, a tunnel mouth or the cup took the ball: no wall to judge.
                                if (hole.sink_countdown() != 0 || hole.tunnel_countdown() != 0 || hole.holed()) {
                                    captured = true;
                                    break;
                                }
                                double x1 = hole.ball().x, y1 = hole.ball().y, h1 = hole.heading();
                                double turned = std::fabs(std::remainder(h1 - h0, 360.0));
                                if (turned > 0.5) {
                                    // Where the ball turned: the way in meets the way out.
                                    double vx = std::cos(radians(h1)), vy = std::sin(radians(h1));
                                    double ix = std::cos(radians(h0)), iy = std::sin(radians(h0));
                                    double dx = x1 - x0, dy = y1 - y0;
                                    double cross = ix * vy - iy * vx, a;
                                    if (std::fabs(cross) > 0.05)
                                        a = (dx * vy - dy * vx) / cross;
                                    else
                                        a = (dx * ix + dy * iy + path) / 2;
                                    turn = (x0 + ix * a - sx) * ux + (y0 + iy * a - sy) * uy;
                                    // The wall that turned it: a mirror halfway between the ways
                                    // in and out, or one the ball now leaves straight away from.
                                    double mirror = std::fmod((h0 + h1) / 2, 180.0);
                                    for (double n : {mirror + 90, mirror + 270, h1 + 180})
                                        if (std::fabs(std::remainder(n - normal, 360.0)) <= 45)
                                            by_this_wall = true;
                                    // More than one turn in the tick: the point cannot be told.
                                    if (a < -1 || a > path + 1)
                                        by_this_wall = false;
                                    break;
                                }
                                farthest = std::max(farthest, (x1 - sx) * ux + (y1 - sy) * uy);
                                if (!rolling)
                                    break;
                            }
                            if (captured)
                                continue;
                            // Straight on over the floor where the wall stands, without turning.
                            if (turn < 0 && farthest > run_up + through_margin) {
                                ++report.through;
                                std::printf("through: block %d,%d ball %d heading %d power %d from %d,%d\n", c, k, kind,
                                            heading, power, static_cast<int>(sx), static_cast<int>(sy));
                            }
                            if (turn < 0 && farthest < meet)
                                continue;
                            ++report.reached;
                            if (turn < 0 || !by_this_wall)
                                continue;
                            // Positive: the ball ran on over the wall's base before it turned;
                            // negative: it turned short of the base.
                            double d = turn - meet;
                            if (!report.any || d < report.nearest)
                                report.nearest = d;
                            if (!report.any || d > report.farthest)
                                report.farthest = d;
                            report.any = true;
                            if (std::fabs(d) > std::fabs(worst.distance))
                                worst = {d, c, k, kind, heading, power};
                        }
                    }
                }
            }
            std::printf("block %d,%d: normals", c, k);
            if (normals.size() > 8)
                std::printf(" %d to %d (%zu, a post or curve)", *normals.begin(), *normals.rbegin(), normals.size());
            else
                for (int n : normals)
                    std::printf(" %d", n);
            std::printf(", shots %d, reaching the wall %d, through %d", report.shots, report.reached, report.through);
            if (report.any)
                std::printf(", turn %+.0f to %+.0f units from the base", report.nearest, report.farthest);
            std::printf("\n");
            shots += report.shots;
            through += report.through;
        }
    }
    std::printf("blocks: %d\nunchecked: %d\nshots: %ld\nthrough: %ld\n", blocks, unchecked, shots, through);
    std::printf("worst_turn: %+.0f units (%.1f pixels) at block %d,%d ball %d heading %d power %d\n", worst.distance,
                std::fabs(worst.distance) / 10.0, worst.column, worst.row, worst.ball, worst.heading, worst.power);
    return through == 0 ? 0 : 1;
}

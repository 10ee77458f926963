#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
// A ball that crosses a wall's line this close beside the shot's target crossed that wall.
constexpr double crossing_reach = 200.0;
// Crossings this close to the end of a block's wall pass round its end.
constexpr double wall_end = 150.0;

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

// The ground around the block under test, as in a hole: the block's own height level, and
// beside a slope the plateau it climbs to on its upper side and the ground at its foot.
struct block_context {
    int level = 0;
    int slope = -1; // downhill heading of a sloping block, -1 for a level one

    // The height level of the test hole's cell (i, j).
    int cell_level(int i, int j) const
    {
        if (slope < 0)
            return level;
        double along = (i - middle) * std::cos(radians(slope)) + (j - middle) * std::sin(radians(slope));
        return along < -0.5 ? level + 1 : level;
    }
    // The height of the floor at world point (x, y) of the test hole.
    double floor_z(double x, double y) const
    {
        double cx = g_hole_geometry::cell_world(middle), cy = g_hole_geometry::cell_world(middle);
        int i = static_cast<int>(std::floor((x + cell_side / 2.0) / cell_side));
        int j = static_cast<int>(std::floor((y + cell_side / 2.0) / cell_side));
        if (slope < 0 || i != middle || j != middle)
            return level_height * cell_level(i, j);
        double along = (x - cx) * std::cos(radians(slope)) + (y - cy) * std::sin(radians(slope));
        along = std::clamp(along, -cell_side / 2.0, cell_side / 2.0);
        return level_height * (level + 0.5 - along / cell_side);
    }
};

class walls_hole : public g_hole_physics {
public:
    walls_hole(int kind, const block_context& context) : g_hole_physics(kind)
    {
        std::string text = "3\nsheet.png\n7\n1,1,0\n0,0,50,0\n";
        for (int j = 0; j < grid; ++j) {
            for (int i = 0; i < grid; ++i) {
                int level = i == middle && j == middle ? context.level : context.cell_level(i, j);
                text += std::to_string(level) + "0" + (i == middle && j == middle ? "b " : "a ");
            }
            text += "\n";
        }
        parse_map(text.data(), static_cast<int>(text.size()));
    }
    bool bounced = false;

protected:
    void post_hole_event(int event) override { bounced = bounced || event == hole_event_wall; }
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
             const std::vector<g_map_point>& pixels, double x, double y, int z)
{
    g_map_point o = geo.sprite_origin(static_cast<int>(x), static_cast<int>(y), z);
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

    // The height level of each block, from the map named after the sheet (hole3.png: hole3.txt)
    // where there is one: a block is tested at the height where its hole shows it.
    std::vector<int> block_level;
    {
        std::string map_name = sheet_name;
        std::size_t dot = map_name.rfind('.');
        map_name = (dot == std::string::npos ? map_name : map_name.substr(0, dot)) + ".txt";
        g_hole_map map;
        int columns = sheet.width() / block_size, rows = sheet.height() / block_size;
        block_level.assign(static_cast<std::size_t>(columns * rows), 0);
        if (map.read_map(map_name.c_str()) == 0 && std::strcmp(map.tile_sheet_name(), sheet_name.c_str()) == 0) {
            for (int j = 0; j < map.size(); ++j)
                for (int i = 0; i < map.size(); ++i) {
                    std::uint32_t w = map.cell(i, j);
                    if (cell_column(w) < columns && cell_kind(w) < rows)
                        block_level[static_cast<std::size_t>(cell_kind(w) * columns + cell_column(w))] = cell_level(w);
                }
        } else {
            std::printf("note: no map %s names this sheet; every block is tested at level 0\n", map_name.c_str());
        }
    }
    const std::uint8_t* codes = sheet.alpha_map();
    int sheet_width = sheet.width();
    int columns = sheet.width() / block_size, rows = sheet.height() / block_size;
    g_hole_geometry geo(grid);
    g_map_point box = g_hole_geometry::block_origin(geo.cell_reference(middle, middle));
    std::printf("sheet: %s\n", sheet_name.c_str());

    int blocks = 0;
    long shots = 0, through = 0;
    worst_turn worst;
    for (int k = 0; k < rows; ++k) {
        for (int c = 0; c < columns; ++c) {
            // The block under test beside a block of plain ground.
            std::vector<std::uint8_t> test_codes(static_cast<std::size_t>(2 * block_size * block_size), 0);
            std::set<int> normals;
            int slope_counts[4] = {0, 0, 0, 0};
            for (int y = 0; y < block_size; ++y) {
                for (int x = 0; x < block_size; ++x) {
                    int code = codes[static_cast<long long>(k * block_size + y) * sheet_width + c * block_size + x];
                    test_codes[static_cast<std::size_t>(y * 2 * block_size + block_size + x)] =
                        static_cast<std::uint8_t>(code);
                    if (is_wall(code))
                        normals.insert(outward_normal(code));
                    if (code >= 48 && code <= 51)
                        ++slope_counts[code - 48];
                }
            }
            if (normals.empty())
                continue;
            ++blocks;
            block_context context;
            context.level = block_level[static_cast<std::size_t>(k * columns + c)];
            int most = static_cast<int>(std::max_element(slope_counts, slope_counts + 4) - slope_counts);
            bool sloped = slope_counts[most] > 0;
            if (sloped)
                context.slope = (51 - (48 + most)) * 90;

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
                holes.push_back(std::make_unique<walls_hole>(kind, context));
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
                    // The floor there lies at the block's height: on a raised block the walls
                    // stand on its top and the cliff faces on the ground in front of it, on a slope
                    // the base rises with the floor.
                    auto world_at = [&](double z, double* x, double* y) {
                        double Yz = Y + 53.0 * z / level_height;
                        *x = 5.0 * (X + geo.origin_x()) + 10.0 * Yz;
                        *y = 10.0 * Yz - 5.0 * (X + geo.origin_x());
                    };
                    double tx, ty, tz = level_height * context.level + (sloped ? level_height / 2.0 : 0);
                    for (int i = 0; i < 40; ++i) {
                        world_at(tz, &tx, &ty);
                        tz = context.floor_z(tx, ty);
                    }
                    world_at(tz, &tx, &ty);
                    double cell_x = g_hole_geometry::cell_world(middle), cell_y = cell_x;
                    bool on_block = std::fabs(tx - cell_x) <= cell_side / 2.0 + 40 && std::fabs(ty - cell_y) <= cell_side / 2.0 + 40;
                    if (context.level > 0 && !sloped && !on_block) {
                        // Not the top of a raised block: a cliff face standing on the ground.
                        tz = 0;
                        world_at(tz, &tx, &ty);
                    }
                    // Off its cell a raised or sloping block's codes belong to no wall of its own
                    // (a straight wall's band reaches on past the cell's ends): not a target.
                    bool flat_ground = context.level == 0 && !sloped;
                    if (!flat_ground && (std::fabs(tx - cell_x) > cell_side / 2.0 + 110 ||
                                         std::fabs(ty - cell_y) > cell_side / 2.0 + 110))
                        continue;
                    auto height = [&](double x, double y) {
                        // A ball shot at a cliff comes over the ground in front of the block.
                        if (context.level > 0 && !sloped && tz == 0)
                            return 0;
                        return static_cast<int>(std::lround(context.floor_z(x, y)));
                    };
                    double ux = std::cos(radians(heading)), uy = std::sin(radians(heading));
                    double sx = tx - ux * run_up, sy = ty - uy * run_up;
                    const std::vector<g_map_point>& ball = pixels[static_cast<std::size_t>(heading)];
                    if (sx < 0 || sy < 0 || touches(marks.wall, marks.width, marks.height, geo, ball, sx, sy, height(sx, sy)))
                        continue;
                    // A shot at the top of a raised block starts on it, one at a cliff in front.
                    bool start_on_block = std::fabs(sx - cell_x) <= cell_side / 2.0 && std::fabs(sy - cell_y) <= cell_side / 2.0;
                    if (context.level > 0 && !sloped && start_on_block != (tz > 0))
                        continue;
                    auto ground = [&](double x, double y) {
                        g_map_point o = geo.sprite_origin(static_cast<int>(x), static_cast<int>(y), height(x, y));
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
                        g_map_point o = geo.sprite_origin(static_cast<int>(x), static_cast<int>(y), height(x, y));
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
                            hole.place_ball(static_cast<int>(sx), static_cast<int>(sy), height(sx, sy));
                            hole.clear_carried_state();
                            hole.set_aim(heading);
                            hole.set_power(power);
                            hole.begin_stroke();
                            double farthest = 0, turn = -1;
                            bool by_this_wall = false, captured = false, crossed = false;
                            // The wall's way out, from its base towards the side it holds the
                            // ball off, and along it.
                            double nx = std::cos(radians(normal)), ny = std::sin(radians(normal));
                            for (int tick = 0; tick < longest_shot; ++tick) {
                                double x0 = hole.ball().x, y0 = hole.ball().y, h0 = hole.heading();
                                double path = hole.speed();
                                hole.bounced = false;
                                bool rolling = hole.step();
                                // Water, a tunnel mouth or the cup took the ball: no wall to judge.
                                if (hole.sink_countdown() != 0 || hole.tunnel_countdown() != 0 || hole.holed()) {
                                    captured = true;
                                    break;
                                }
                                // A ball that came to rest off the grid is put back where it was
                                // struck: judge it where it rested.
                                g_ball_place at = hole.put_back() ? hole.off_course_rest()
                                                                  : g_ball_place{hole.ball().x, hole.ball().y, 0};
                                double x1 = at.x, y1 = at.y, h1 = hole.heading();
                                double turned = std::fabs(std::remainder(h1 - h0, 360.0));
                                // On a slope the floor turns the ball too: there only a bounce
                                // counts.
                                if (turned > 0.5 && (!sloped || hole.bounced)) {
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
                                // Beyond the wall's base, beside the target: across the wall.
                                // Round the end of the wall the cells beside continue it in a hole.
                                double out = (x1 - tx) * nx + (y1 - ty) * ny, side = (x1 - tx) * -ny + (y1 - ty) * nx;
                                double along_cell = (x1 - cell_x) * -ny + (y1 - cell_y) * nx;
                                crossed = crossed || (out < -through_margin && std::fabs(side) < crossing_reach &&
                                                      std::fabs(along_cell) < cell_side / 2.0 - wall_end);
                                if (!rolling)
                                    break;
                            }
                            if (captured)
                                continue;
                            // Straight on over the floor where the wall stands, without turning.
                            // On a slope the floor bends the path: only a crossing of the wall counts.
                            if (turn < 0 && (sloped ? crossed : farthest > run_up + through_margin)) {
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
    std::printf("blocks: %d\nshots: %ld\nthrough: %ld\n", blocks, shots, through);
    std::printf("worst_turn: %+.0f units (%.1f pixels) at block %d,%d ball %d heading %d power %d\n", worst.distance,
                std::fabs(worst.distance) / 10.0, worst.column, worst.row, worst.ball, worst.heading, worst.power);
    return through == 0 ? 0 : 1;
}

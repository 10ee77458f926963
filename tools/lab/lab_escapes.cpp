#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "lab_stroke_hole.h"

namespace {

// Start points in a cell: its centre and four points this far from it along both axes.
constexpr int start_offset = 300;
const int start_points[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
const int check_powers[3] = {64, 160, 256};
constexpr int check_aims = 18;
// Escapes and endless strokes listed in full, so that they can be replayed with `shot`.
constexpr std::size_t listed = 12;
// Resting places closer than this (world units, per axis) count as one for the trap check.
constexpr int same_rest = 64;
// A ball gets out of a place when some stroke leaves it at rest at least half a cell away, or
// holes it; the strokes tried for that, until one does.
constexpr int leave_distance = cell_side / 2;
constexpr int leave_aims = 24;
const int leave_powers[3] = {256, 130, 40};

struct start {
    int x, y, z;
    // A start in water, where play never leaves a ball: its strokes count, but where they
    // leave the ball is no place a player could be.
    bool in_water;
};

struct rest_place {
    int ball, x, y, z;
};

struct finding {
    int ball, aim, power;
    start from;
    int x, y, z;
    bool endless;
};

// The slope code most often found in a cell block's floor, or 0 for a block that is no slope.
int slope_code(const lab_code_counts& codes)
{
    const int* slopes = codes.data() + 48;
    int best = static_cast<int>(std::max_element(slopes, slopes + 4) - slopes);
    return slopes[best] == 0 ? 0 : 48 + best;
}

// Whether most of a cell block's coded floor is water (codes 72 and 73).
bool water_block(const lab_code_counts& codes)
{
    int coded = 0;
    for (std::size_t c = 1; c < codes.size(); ++c)
        coded += codes[c];
    return codes[72] + codes[73] > coded / 2;
}

// The height of a ball resting at (x, y) in cell (i, j), whose block's floor has the given slope
// code: its level, or on a slope the height that rises from 0 at the downhill edge to one level
// at the uphill edge.
int start_height(const g_hole_physics& hole, int slope, int i, int j, int x, int y)
{
    std::uint32_t w = hole.cell(i, j);
    if (slope == 0)
        return g_hole_geometry::level_world(cell_level(w));
    double down = (51 - slope) * 90 * M_PI / 180;
    double along = (x - g_hole_geometry::cell_world(i)) * std::cos(down) + (y - g_hole_geometry::cell_world(j)) * std::sin(down);
    return std::clamp(static_cast<int>(std::lround(level_height * (0.5 - along / cell_side))), 0, level_height);
}

// Runs work(t) on every thread t of the pool, the calling thread being thread 0.
template <class work_type> void on_threads(unsigned threads, work_type work)
{
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0u);
    for (std::thread& t : pool)
        t.join();
}

int check_map(const std::string& map, const lab_ball_masks& masks)
{
    lab_sheet sheet;
    if (lab_load_sheet(map, sheet) != 0)
        return 1;
    unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<lab_stroke_hole>> holes[3];
    for (int ball = 0; ball < 3; ++ball) {
        for (unsigned t = 0; t < threads; ++t) {
            holes[ball].push_back(std::make_unique<lab_stroke_hole>(ball, masks));
            if (holes[ball].back()->load(map, sheet) != 0) {
                std::printf("error: map %s cannot be played\n", map.c_str());
                return 1;
            }
        }
    }
    const g_hole_physics& hole = *holes[0][0];
    std::vector<start> starts;
    for (int j = 0; j < hole.size(); ++j) {
        for (int i = 0; i < hole.size(); ++i) {
            if (hole.off_course(g_hole_geometry::cell_world(i), g_hole_geometry::cell_world(j)))
                continue;
            const lab_code_counts codes = lab_cell_codes(hole, sheet, i, j);
            const int slope = slope_code(codes);
            const bool water = water_block(codes);
            for (const auto& p : start_points) {
                int x = g_hole_geometry::cell_world(i) + p[0] * start_offset;
                int y = g_hole_geometry::cell_world(j) + p[1] * start_offset;
                starts.push_back({x, y, start_height(hole, slope, i, j, x, y), water});
            }
        }
    }

    std::atomic<std::size_t> next{0};
    std::atomic<long> strokes{0}, holed{0};
    std::mutex lock;
    std::vector<finding> findings;
    std::set<std::tuple<int, int, int, int>> rest_keys;
    std::vector<rest_place> rests;
    auto work = [&](unsigned t) {
        for (std::size_t k = next++; k < starts.size(); k = next++) {
            const start& s = starts[k];
            for (int ball = 0; ball < 3; ++ball) {
                lab_stroke_hole& h = *holes[ball][t];
                for (int a = 0; a < check_aims; ++a) {
                    int aim = a * 360 / check_aims;
                    for (int power : check_powers) {
                        lab_stroke_end end = h.play_from(s.x, s.y, s.z, aim, power);
                        ++strokes;
                        if (end == lab_stroke_end::holed) {
                            ++holed;
                            continue;
                        }
                        // Where strokes leave the ball, for the trap check; a ball back where it
                        // started (a start point in water or inside a wall) was not brought there.
                        const auto& b = h.ball();
                        if (end == lab_stroke_end::rest && !h.put_back() && !s.in_water &&
                            std::hypot(b.x - s.x, b.y - s.y) >= same_rest) {
                            std::lock_guard<std::mutex> hold(lock);
                            if (rest_keys.insert({ball, b.x / same_rest, b.y / same_rest, b.z / same_rest}).second)
                                rests.push_back({ball, b.x, b.y, b.z});
                        }
                        // The simulation puts a ball that rests off the course back where it
                        // was struck: such a stroke still got out, and is listed where it rested.
                        bool endless = end == lab_stroke_end::endless;
                        if (!endless && !h.put_back())
                            continue;
                        g_ball_place at =
                            endless ? g_ball_place{h.ball().x, h.ball().y, h.ball().z} : h.off_course_rest();
                        std::lock_guard<std::mutex> hold(lock);
                        findings.push_back({ball, aim, power, s, at.x, at.y, at.z, endless});
                    }
                }
            }
        }
    };
    on_threads(threads, work);

    // Traps: places where a stroke leaves the ball at rest and from which no stroke gets it out
    // (a corner between a wall and water that puts it back where it lay, say).
    std::vector<rest_place> traps;
    next = 0;
    auto leave = [&](unsigned t) {
        for (std::size_t k = next++; k < rests.size(); k = next++) {
            const rest_place& r = rests[k];
            lab_stroke_hole& h = *holes[r.ball][t];
            bool out = false;
            for (int a = 0; a < leave_aims && !out; ++a) {
                for (int power : leave_powers) {
                    lab_stroke_end end = h.play_from(r.x, r.y, r.z, a * 360 / leave_aims, power);
                    out = end == lab_stroke_end::holed ||
                          std::hypot(h.ball().x - r.x, h.ball().y - r.y) >= leave_distance;
                    if (out)
                        break;
                }
            }
            if (!out) {
                std::lock_guard<std::mutex> hold(lock);
                traps.push_back(r);
            }
        }
    };
    on_threads(threads, leave);
    std::sort(traps.begin(), traps.end(), [](const rest_place& a, const rest_place& b) {
        return std::tie(a.ball, a.y, a.x, a.z) < std::tie(b.ball, b.y, b.x, b.z);
    });
    long trapped[3] = {0, 0, 0};
    for (const rest_place& r : traps)
        ++trapped[r.ball];
    for (std::size_t k = 0; k < traps.size() && k < listed; ++k)
        std::printf("trap: ball %d at %d,%d,%d\n", traps[k].ball, traps[k].x, traps[k].y, traps[k].z);

    std::sort(findings.begin(), findings.end(), [](const finding& a, const finding& b) {
        return std::tie(a.from.y, a.from.x, a.ball, a.aim, a.power) < std::tie(b.from.y, b.from.x, b.ball, b.aim, b.power);
    });
    long escaped[3] = {0, 0, 0}, endless[3] = {0, 0, 0};
    for (const finding& f : findings)
        ++(f.endless ? endless : escaped)[f.ball];
    for (std::size_t k = 0; k < findings.size() && k < listed; ++k) {
        const finding& f = findings[k];
        std::printf("%s: ball %d from %d,%d,%d aim %d power %d ends at %d,%d,%d\n", f.endless ? "endless" : "escape",
                    f.ball, f.from.x, f.from.y, f.from.z, f.aim, f.power, f.x, f.y, f.z);
    }
    std::printf("map: %s starts %zu strokes %ld holed %ld escaped %ld (%ld %ld %ld) endless %ld (%ld %ld %ld) "
                "rests %zu traps %ld (%ld %ld %ld)\n",
                map.c_str(), starts.size(), strokes.load(), holed.load(), escaped[0] + escaped[1] + escaped[2],
                escaped[0], escaped[1], escaped[2], endless[0] + endless[1] + endless[2], endless[0], endless[1],
                endless[2], rests.size(), trapped[0] + trapped[1] + trapped[2], trapped[0], trapped[1], trapped[2]);
    return findings.empty() && traps.empty() ? 0 : 1;
}

} // namespace

int lab_escapes(const std::vector<std::string>& maps, const std::string& stored_masks)
{
    lab_ball_masks masks;
    if (lab_load_ball_masks(stored_masks, masks) != 0)
        return 1;
    int failed = 0;
    for (const std::string& map : maps)
        failed += check_map(map, masks);
    return failed == 0 ? 0 : 1;
}

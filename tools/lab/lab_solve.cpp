#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "g_power_bar.h"

#include "lab_stroke_hole.h"

namespace {

using lab_clock = std::chrono::steady_clock;

// Positions closer than this (world units, per axis) count as one when the search widens.
constexpr int same_place = 32;
// Around the straight line to the cup every aim is tried, this far to either side.
constexpr int fan = 15;
constexpr double progress_every = 5.0;

struct stroke {
    int aim, power;
};

// A place the search reached: the ball's rest and the strokes that led there from the tee.
struct place {
    int x, y, z;
    std::vector<stroke> strokes;
};

struct outcome {
    std::size_t job;
    int from;
    stroke s;
    lab_stroke_end end;
    int x, y, z;
};

// How far a place is from the cup along the course: the course's cells (those not showing the
// ground outside, block (0, 0)) are walked from the cup's cell, and a place takes the best of the
// cells around it plus its straight distance to their centres. A ball that rolls into a tunnel
// mouth comes out at the tunnel's exit, so the mouth's cells are as far from the cup as the exit.
class course_distance {
public:
    course_distance(const g_hole_physics& hole, const lab_sheet& sheet, int cup_column, int cup_row)
        : size_(hole.size())
    {
        steps_.assign(static_cast<std::size_t>(size_ * size_), -1);
        walk(hole, {cup_row * size_ + cup_column}, 0);
        int ei = g_hole_geometry::nearest_cell(hole.exit_x()), ej = g_hole_geometry::nearest_cell(hole.exit_y());
        if (hole.exit_angle() < 0 || ei < 0 || ej < 0 || ei >= size_ || ej >= size_)
            return;
        int exit_steps = steps_[static_cast<std::size_t>(ej * size_ + ei)];
        if (exit_steps < 0)
            return;
        std::vector<int> mouths;
        for (int j = 0; j < size_; ++j)
            for (int i = 0; i < size_; ++i)
                if (hole.cell(i, j) != 0 && lab_cell_codes(hole, sheet, i, j)[tunnel_mouth_code] != 0)
                    mouths.push_back(j * size_ + i);
        walk(hole, mouths, exit_steps);
    }

    double operator()(int x, int y) const
    {
        int ci = g_hole_geometry::world_cell(x), cj = g_hole_geometry::world_cell(y);
        double best = 1e18;
        for (int j = cj - 1; j <= cj + 1; ++j) {
            for (int i = ci - 1; i <= ci + 1; ++i) {
                if (i < 0 || j < 0 || i >= size_ || j >= size_)
                    continue;
                int s = steps_[static_cast<std::size_t>(j * size_ + i)];
                if (s < 0)
                    continue;
                double d = static_cast<double>(s) * cell_side +
                           std::hypot(x - g_hole_geometry::cell_world(i), y - g_hole_geometry::cell_world(j));
                best = std::min(best, d);
            }
        }
        return best;
    }

private:
    static constexpr int tunnel_mouth_code = 60;

    // Steps out over the course's cells from the given cells, which are the given steps from
    // the cup, lowering every count that the walk can better.
    void walk(const g_hole_physics& hole, const std::vector<int>& cells, int steps)
    {
        std::vector<int> queue;
        for (int cell : cells) {
            int& s = steps_[static_cast<std::size_t>(cell)];
            if (s < 0 || steps < s) {
                s = steps;
                queue.push_back(cell);
            }
        }
        for (std::size_t k = 0; k < queue.size(); ++k) {
            int i = queue[k] % size_, j = queue[k] / size_;
            int next = steps_[static_cast<std::size_t>(queue[k])] + 1;
            const int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : around) {
                int ni = i + d[0], nj = j + d[1];
                if (ni < 0 || nj < 0 || ni >= size_ || nj >= size_ || hole.cell(ni, nj) == 0)
                    continue;
                int n = nj * size_ + ni;
                int& s = steps_[static_cast<std::size_t>(n)];
                if (s >= 0 && s <= next)
                    continue;
                s = next;
                queue.push_back(n);
            }
        }
    }

    int size_;
    std::vector<int> steps_;
};

double seconds_since(lab_clock::time_point start)
{
    return std::chrono::duration<double>(lab_clock::now() - start).count();
}

// The strokes tried from a place: every aim and power within the fan towards the cup, and a
// coarser grid all round for banks and detours.
std::vector<stroke> strokes_from(const place& p, int cup_x, int cup_y, const lab_solve_options& o)
{
    int direct = static_cast<int>(std::lround(std::atan2(cup_y - p.y, cup_x - p.x) * 180 / M_PI));
    direct = (direct % 360 + 360) % 360;
    std::vector<stroke> list;
    for (int aim = 0; aim < 360; ++aim) {
        int off = std::abs((aim - direct + 540) % 360 - 180);
        bool in_fan = off <= fan;
        if (!in_fan && aim % o.aim_step != 0)
            continue;
        // Only powers the power bar can give, so that a player can repeat every stroke found:
        // in the fan every one of them, elsewhere those on the coarse grid.
        for (int power = g_power_bar::min_power; power <= g_power_bar::max_power; ++power) {
            if (!g_power_bar::can_give(power))
                continue;
            bool on_grid = in_fan ? power % o.fine_power_step == 0 ||
                                        (power - g_power_bar::min_power) % o.fine_power_step == 0
                                  : power % o.power_step == 0;
            if (on_grid)
                list.push_back({aim, power});
        }
    }
    // The aims nearest the straight line to the cup first, each from its softest power: of the
    // strokes that hole, the search keeps the first, which is then the plainest to play and the
    // one that forgives a hand that is a little off (a firm bank that also holes is not).
    auto off_line = [direct](int aim) { return std::abs((aim - direct + 540) % 360 - 180); };
    std::stable_sort(list.begin(), list.end(), [&](const stroke& a, const stroke& b) {
        return std::make_tuple(off_line(a.aim), a.aim) < std::make_tuple(off_line(b.aim), b.aim);
    });
    return list;
}

std::string proof_line(int ball, const std::vector<stroke>& strokes)
{
    std::string line = "proof " + std::to_string(ball);
    for (const stroke& s : strokes)
        line += " " + std::to_string(s.aim) + "," + std::to_string(s.power);
    return line;
}

// Plays a whole sequence from the start on a fresh hole, as the replay check does.
lab_stroke_end replay(const std::string& map, const lab_sheet& sheet, const lab_ball_masks& masks, int ball,
                      const lab_solve_options& o, const std::vector<stroke>& strokes)
{
    lab_stroke_hole hole(ball, masks);
    if (hole.load(map, sheet) != 0)
        return lab_stroke_end::endless;
    if (o.has_from)
        hole.place_ball(o.from[0], o.from[1], o.from[2]);
    else
        hole.place_ball(hole.start_x(), hole.start_y(), hole.start_z());
    lab_stroke_end end = lab_stroke_end::rest;
    for (const stroke& s : strokes) {
        end = hole.play(s.aim, s.power);
        if (end != lab_stroke_end::rest)
            break;
    }
    return end;
}

// Finds a shortest stroke sequence for one ball: 0 found, 1 none within the limit.
int solve_ball(const std::string& map, const lab_sheet& sheet, const lab_ball_masks& masks, int ball,
               const lab_solve_options& o)
{
    lab_clock::time_point start = lab_clock::now();
    unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<lab_stroke_hole>> holes;
    for (unsigned t = 0; t < threads; ++t) {
        holes.push_back(std::make_unique<lab_stroke_hole>(ball, masks));
        if (holes.back()->load(map, sheet) != 0) {
            std::printf("error: map %s cannot be played\n", map.c_str());
            return 1;
        }
    }
    int cup_column, cup_row;
    holes[0]->find_cup_cell(sheet.codes, sheet.width, sheet.height, &cup_column, &cup_row);
    int cup_x = g_hole_geometry::cell_world(cup_column), cup_y = g_hole_geometry::cell_world(cup_row);
    int limit = o.max_strokes > 0 ? o.max_strokes : std::max(1, holes[0]->par()) + 2;
    course_distance to_cup(*holes[0], sheet, cup_column, cup_row);

    std::vector<place> level = {{holes[0]->start_x(), holes[0]->start_y(), holes[0]->start_z(), {}}};
    if (o.has_from)
        level = {{o.from[0], o.from[1], o.from[2], {}}};
    long tried = 0, endless = 0;
    for (int depth = 1; depth <= limit; ++depth) {
        // Every stroke from every place of this level, shared out to the threads by aim.
        struct job {
            int from;
            std::vector<stroke> strokes;
        };
        std::vector<job> jobs;
        long total = 0;
        for (int p = 0; p < static_cast<int>(level.size()); ++p) {
            std::vector<stroke> list = strokes_from(level[static_cast<std::size_t>(p)], cup_x, cup_y, o);
            total += static_cast<long>(list.size());
            for (std::size_t k = 0; k < list.size();) {
                job j{p, {}};
                int aim = list[k].aim;
                while (k < list.size() && list[k].aim == aim)
                    j.strokes.push_back(list[k++]);
                jobs.push_back(std::move(j));
            }
        }
        std::atomic<std::size_t> next{0};
        std::atomic<long> done{0};
        // The first job with a stroke that holes: later jobs need not run, earlier ones must.
        std::atomic<std::size_t> first_holed{jobs.size()};
        std::mutex lock;
        std::vector<outcome> outcomes;
        std::vector<std::string> loops;
        auto work = [&](lab_stroke_hole& hole) {
            std::vector<outcome> mine;
            for (std::size_t k = next++; k < jobs.size(); k = next++) {
                if (k > first_holed)
                    break;
                const job& j = jobs[k];
                const place& from = level[static_cast<std::size_t>(j.from)];
                for (const stroke& s : j.strokes) {
                    lab_stroke_end end = hole.play_from(from.x, from.y, from.z, s.aim, s.power);
                    mine.push_back({k, j.from, s, end, hole.ball().x, hole.ball().y, hole.ball().z});
                    for (std::size_t f = first_holed; end == lab_stroke_end::holed && k < f;)
                        first_holed.compare_exchange_weak(f, k);
                    if (end == lab_stroke_end::endless) {
                        char line[160];
                        std::snprintf(line, sizeof line, "endless: ball %d from %d,%d,%d aim %d power %d", ball, from.x,
                                      from.y, from.z, s.aim, s.power);
                        std::lock_guard<std::mutex> hold(lock);
                        loops.push_back(line);
                    }
                }
                done += static_cast<long>(j.strokes.size());
            }
            std::lock_guard<std::mutex> hold(lock);
            outcomes.insert(outcomes.end(), mine.begin(), mine.end());
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work, std::ref(*holes[t]));
        std::thread progress([&] {
            lab_clock::time_point last = lab_clock::now();
            while (next < jobs.size() && next <= first_holed) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (seconds_since(last) >= progress_every) {
                    last = lab_clock::now();
                    std::fprintf(stderr, "ball %d, %d strokes: %ld of %ld tried, %.0f s\n", ball, depth, done.load(),
                                 total, seconds_since(start));
                }
            }
        });
        work(*holes[0]);
        for (std::thread& t : pool)
            t.join();
        progress.join();
        tried += done;
        endless += static_cast<long>(loops.size());
        for (const std::string& l : loops)
            std::printf("%s\n", l.c_str());

        // The outcomes in the order of the jobs, so that every run chooses alike.
        std::sort(outcomes.begin(), outcomes.end(), [](const outcome& a, const outcome& b) {
            return std::tie(a.job, a.s.power) < std::tie(b.job, b.s.power);
        });
        for (const outcome& r : outcomes) {
            if (r.end != lab_stroke_end::holed)
                continue;
            std::vector<stroke> strokes = level[static_cast<std::size_t>(r.from)].strokes;
            strokes.push_back(r.s);
            // The search starts strokes from bare positions; the proof is what replays.
            if (replay(map, sheet, masks, ball, o, strokes) != lab_stroke_end::holed)
                continue;
            std::printf("%s\nshortest %d %d\n", proof_line(ball, strokes).c_str(), ball, depth);
            std::printf("time: ball %d %.1f s, %ld strokes tried, %ld endless\n", ball, seconds_since(start), tried,
                        endless);
            return 0;
        }

        // The next level: the distinct places reached, nearest to the cup along the course first.
        std::map<std::tuple<int, int, int>, std::size_t> seen;
        std::vector<place> reached;
        for (const outcome& r : outcomes) {
            if (r.end != lab_stroke_end::rest)
                continue;
            auto key = std::make_tuple(r.x / same_place, r.y / same_place, r.z / same_place);
            if (seen.count(key))
                continue;
            seen[key] = reached.size();
            place p{r.x, r.y, r.z, level[static_cast<std::size_t>(r.from)].strokes};
            p.strokes.push_back(r.s);
            reached.push_back(std::move(p));
        }
        std::stable_sort(reached.begin(), reached.end(),
                         [&](const place& a, const place& b) { return to_cup(a.x, a.y) < to_cup(b.x, b.y); });
        if (reached.size() > static_cast<std::size_t>(o.beam))
            reached.resize(static_cast<std::size_t>(o.beam));
        std::fprintf(stderr, "ball %d, %d strokes: none holes; %zu places kept, %.0f s\n", ball, depth, reached.size(),
                     seconds_since(start));
        if (reached.empty())
            break;
        level = std::move(reached);
    }
    std::printf("unsolved: ball %d within %d strokes\n", ball, limit);
    std::printf("time: ball %d %.1f s, %ld strokes tried, %ld endless\n", ball, seconds_since(start), tried, endless);
    return 1;
}

} // namespace

int lab_solve(const lab_solve_options& options)
{
    lab_sheet sheet;
    if (lab_load_sheet(options.map, sheet) != 0)
        return 1;
    lab_ball_masks masks;
    if (lab_load_ball_masks(options.masks, masks) != 0)
        return 1;
    std::printf("map: %s\n", options.map.c_str());
    int failed = 0;
    for (int ball = 0; ball < 3; ++ball)
        if (options.ball < 0 || options.ball == ball)
            failed += solve_ball(options.map, sheet, masks, ball, options);
    return failed == 0 ? 0 : 1;
}

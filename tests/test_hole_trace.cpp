// A stored trace of real strokes: every tick's ball position and event of 216 strokes on a
// walled hole with every kind of ground, for all three balls, must stay exactly as recorded.
// The simulation may be made faster or reorganised, never different.
//
// BRINDLEMOOR_RECORD_TRACE=FILE writes the trace of the current code to FILE instead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "g_hole_physics.h"

namespace {

// The ball as the renderer draws it at aim 0: rows of its 212 x 212 picture from (97, 91).
const char* const ball_rows[] = {
    ".......####.......", ".....########.....", "...############...", "..##############..",
    "..##############..", ".################.", ".################.", ".#################",
    "##################", "##################", ".################.", ".################.",
    ".################.", "..##############..", "..#############...", "....###########...",
    ".....########.....", ".........#........",
};
constexpr int ball_picture_left = 97, ball_picture_top = 91;

// The blocks of the sheet's first row, by column letter.
enum block : int {
    plain, wall_north, wall_south, wall_west, wall_east, post, slope_270, slope_90, sand, water, cup, pusher_0,
    pusher_180, tunnel, slope_180, slope_0, block_count
};

// Wall code of an outward normal in degrees (even).
int wall_code(int normal)
{
    int tangent = (normal + 90) % 360;
    return 255 - tangent / 2;
}

// Surface code of pixel (x, y) of a block; the floor diamond has its top at (106, 106).
int code_at(int b, int x, int y)
{
    int dx = x - 106, dy = y - 159;
    bool diamond = std::abs(dx) * 53 + std::abs(dy) * 106 <= 106 * 53;
    if (!diamond)
        return 0;
    // A round shape of radius r screen pixels around the diamond's centre.
    auto inside = [&](double r) { return dx * dx + (2.0 * dy) * (2.0 * dy) <= r * r; };
    switch (b) {
    case wall_north: return wall_code(90);
    case wall_south:
        // A foot band along the wall's base, where the ball meets it from the course.
        return dy < -40 ? 32 : wall_code(270);
    case wall_west: return wall_code(0);
    case wall_east: return wall_code(180);
    case post: {
        if (!inside(40))
            return 0;
        // Radial normal: screen offset back to world directions.
        double wx = 5.0 * dx + 10.0 * dy, wy = 10.0 * dy - 5.0 * dx;
        int normal = static_cast<int>(std::lround(std::atan2(wy, wx) * 180 / M_PI / 2)) * 2;
        return wall_code((normal + 720) % 360);
    }
    case slope_270: return 48;
    case slope_180: return 49;
    case slope_90: return 50;
    case slope_0: return 51;
    case sand: return 56;
    case water: return dy > 30 ? 73 : 72;
    case cup: return inside(34) ? (dy > 8 ? 65 : 64) : 0;
    case pusher_0: return 27;
    case pusher_180: return 25;
    case tunnel: return inside(34) ? 60 : 0;
    default: return 0;
    }
}

constexpr int grid = 12;

std::string hole_text()
{
    // Walls all round; inside, every kind of ground the simulation knows.
    const char* const rows[grid] = {
        "bbbbbbbbbbbb",
        "daaaaaaaaaae",
        "daaaamaaanae",
        "daaaaaajjaae",
        "daaaaaaaaaae",
        "dahaafaaaaae",
        "daaaaaaaoaae",
        "daaiiaaapaae",
        "daaaaagaaaae",
        "daaalaaaakae",
        "daaaaaaaaaae",
        "cccccccccccc",
    };
    std::string text = "3\nsheet.png\n12\n2,2,0\n2,9,50,270\n";
    for (const char* row : rows) {
        for (int i = 0; i < grid; ++i) {
            text += "00";
            text += row[i];
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

class trace_hole : public g_hole_physics {
public:
    explicit trace_hole(int kind) : g_hole_physics(kind), codes_(static_cast<std::size_t>(212 * block_count) * 212)
    {
        std::string text = hole_text();
        EXPECT_EQ(parse_map(text.data(), static_cast<int>(text.size())), 0);
        int width = 212 * block_count;
        for (int y = 0; y < 212; ++y)
            for (int x = 0; x < width; ++x)
                codes_[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(code_at(x / 212, x % 212, y));
        EXPECT_EQ(set_tile_codes(codes_.data(), width, 212), 0);
        std::vector<std::uint8_t> mask(sprite_size * sprite_size, 0);
        int rows = static_cast<int>(sizeof ball_rows / sizeof ball_rows[0]);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; ball_rows[y][x] != 0; ++x)
                mask[static_cast<std::size_t>((ball_picture_top + y) * sprite_size + ball_picture_left + x)] =
                    ball_rows[y][x] == '#';
        set_ball_picture(mask.data());
    }

    std::set<int> events;

protected:
    void post_hole_event(int event) override { events.insert(event); }

private:
    std::vector<std::uint8_t> codes_;
};

constexpr int longest_stroke = 5000;

// One stroke from the tee: its tick count, end, result and a hash of every tick's state.
std::string stroke_line(trace_hole& hole, int aim, int power)
{
    hole.place_ball(hole.start_x(), hole.start_y(), hole.start_z());
    hole.set_aim(aim);
    hole.set_power(power);
    hole.begin_stroke();
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&](long long v) {
        for (int k = 0; k < 8; ++k) {
            hash ^= static_cast<std::uint64_t>(v >> (8 * k)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    int ticks = 0;
    bool rolling = true;
    while (rolling && ticks < longest_stroke) {
        rolling = hole.step();
        ++ticks;
        const g_ball_state& b = hole.ball();
        for (long long v : {b.x, b.y, b.z, hole.last_event(), hole.sink_countdown(), hole.tunnel_countdown()})
            mix(v);
    }
    const g_ball_state& b = hole.ball();
    char line[160];
    std::snprintf(line, sizeof line, "%d %d %d %d %d,%d,%d %s %016llx", hole.ball_kind(), aim, power, ticks, b.x, b.y,
                  b.z, rolling ? "endless" : hole.holed() ? "holed" : "rest", static_cast<unsigned long long>(hash));
    return line;
}

} // namespace

TEST(hole_trace, strokes_replay_exactly_as_recorded)
{
    std::vector<std::string> lines;
    std::set<int> events;
    for (int kind : {ball_normal, ball_light, ball_heavy}) {
        trace_hole hole(kind);
        for (int aim = 0; aim < 360; aim += 15)
            for (int power : {40, 120, 256})
                lines.push_back(stroke_line(hole, aim, power));
        events.insert(hole.events.begin(), hole.events.end());
    }
    // The strokes meet everything the hole holds, or the trace would prove little.
    for (int e : {hole_event_wall, hole_event_water, hole_event_sand, hole_event_tunnel_in, hole_event_tunnel_out,
                  hole_event_cup, hole_event_pushed})
        EXPECT_TRUE(events.count(e)) << "no stroke posts event " << e;

    if (const char* record = std::getenv("BRINDLEMOOR_RECORD_TRACE")) {
        std::ofstream out(record);
        out << "# ball aim power ticks end result hash-of-every-tick\n";
        for (const std::string& line : lines)
            out << line << '\n';
        return;
    }
    std::ifstream in(BRINDLEMOOR_SOURCE_DIR "/tests/data/hole_trace.txt");
    ASSERT_TRUE(in.good());
    std::vector<std::string> recorded;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            recorded.push_back(line);
    ASSERT_EQ(recorded.size(), lines.size());
    int differing = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] != recorded[k] && ++differing <= 10)
            ADD_FAILURE() << "recorded: " << recorded[k] << "\nnow:      " << lines[k];
    EXPECT_EQ(differing, 0);
}

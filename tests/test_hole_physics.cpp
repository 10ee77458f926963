#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "g_hole_physics.h"
#include "round_ball_mask.h"

namespace {

// A hole whose every cell shows block (0, 0), or the block that letter gives for it, over a
// sheet of two blocks whose codes the test sets as a whole, and a round ball picture like the
// rendered one.
class test_hole : public g_hole_physics {
public:
    explicit test_hole(int kind, const std::string& exit = "2,2,50,0", char (*letter)(int column, int row) = nullptr)
        : g_hole_physics(kind), codes_(sheet_blocks * 212 * 212, 0)
    {
        std::string text = "3\nsheet.png\n30\n15,15,270\n" + exit + "\n";
        for (int j = 0; j < 30; ++j) {
            for (int i = 0; i < 30; ++i)
                text += std::string("00") + (letter != nullptr ? letter(i, j) : 'a') + " ";
            text += "\n";
        }
        EXPECT_EQ(parse_map(text.data(), static_cast<int>(text.size())), 0);
        std::vector<std::uint8_t> mask = round_ball_mask();
        set_ball_picture(mask.data());
        ground(0);
        place_ball(start_x(), start_y(), 0);
    }

    // The whole ground becomes one surface code.
    void ground(int code)
    {
        paint([code](int, int) { return code; });
    }

    // Every pixel of both blocks gets the code that code_at gives for it.
    template <class F>
    void paint(F code_at)
    {
        for (int v = 0; v < 212; ++v)
            for (int u = 0; u < sheet_blocks * 212; ++u)
                codes_[static_cast<std::size_t>(v * sheet_blocks * 212 + u)] =
                    static_cast<std::uint8_t>(code_at(u % 212, v));
        EXPECT_EQ(set_tile_codes(codes_.data(), sheet_blocks * 212, 212), 0);
    }

    std::vector<int> events;

protected:
    void post_hole_event(int event) override { events.push_back(event); }

private:
    static constexpr int sheet_blocks = 2;
    std::vector<std::uint8_t> codes_;
};

} // namespace

TEST(hole_physics, light_ball_at_full_power_on_plain_ground)
{
    test_hole hole(ball_light);
    hole.set_aim(0);
    hole.set_power(256);
    hole.begin_stroke();
    int x0 = hole.ball().x;
    ASSERT_TRUE(hole.step());
    // 22 sub-steps of 12.5 move 12 each (truncated per axis), the 23rd moves 1.
    EXPECT_EQ(hole.ball().x - x0, 22 * 12 + 1);
    EXPECT_EQ(hole.speed(), 275.0);
    int ticks = 1;
    while (hole.step())
        ++ticks;
    EXPECT_EQ(ticks + 1, 276);
    EXPECT_TRUE(hole.events.empty());
}

TEST(hole_physics, normal_ball_ending_a_tick_below_one_rests)
{
    test_hole hole(ball_normal);
    int x0 = hole.ball().x;
    hole.set_motion(0, 4.5);
    EXPECT_FALSE(hole.step());
    EXPECT_EQ(hole.ball().x - x0, 4);
    EXPECT_DOUBLE_EQ(hole.speed(), 0.5);
}

TEST(hole_physics, slope_pushes_once_per_tick_and_not_when_its_direction_changes)
{
    test_hole hole(ball_light);
    hole.ground(49); // downhill 180 degrees
    hole.set_motion(90, 100);
    hole.step();
    // One push of 10 towards 180 degrees, however many sub-steps touched the slope.
    double vx = 99 * std::cos(M_PI / 2) - 10, vy = 99 * std::sin(M_PI / 2);
    EXPECT_NEAR(hole.speed(), std::sqrt(vx * vx + vy * vy), 1e-9);

    hole.ground(48); // downhill 270 degrees: a new direction gets no push in this tick
    double heading = hole.heading(), speed = hole.speed();
    hole.step();
    EXPECT_NEAR(hole.speed(), speed - 1.0, 1e-9);
    EXPECT_NEAR(hole.heading(), heading, 1e-9);
    speed = hole.speed();
    hole.step();
    EXPECT_NE(hole.speed(), speed - 1.0);
}

TEST(hole_physics, sand_costs_thirty_once_per_tick_and_sounds_once)
{
    test_hole hole(ball_normal);
    hole.ground(56);
    hole.set_motion(0, 150);
    hole.step();
    EXPECT_DOUBLE_EQ(hole.speed(), 150 - 4 - 30);
    hole.step();
    EXPECT_DOUBLE_EQ(hole.speed(), 116 - 4 - 30);
    EXPECT_EQ(hole.events, std::vector<int>{hole_event_sand});
}

TEST(hole_physics, walls_bounce_and_heavy_balls_keep_their_speed)
{
    for (int kind : {ball_normal, ball_heavy}) {
        test_hole hole(kind);
        hole.ground(210); // wall with outward normal 0 degrees
        hole.set_motion(180, 100);
        hole.step();
        EXPECT_NEAR(hole.heading(), 0, 1e-9);
        double expected = kind == ball_heavy ? 100 - 10 : (100 - 4) * 0.75;
        EXPECT_DOUBLE_EQ(hole.speed(), expected) << kind;
        EXPECT_EQ(hole.events, std::vector<int>{hole_event_wall});
    }
}

TEST(hole_physics, a_ball_pressed_against_a_wall_on_a_slope_comes_to_rest)
{
    // A slope falling towards -x, and in every cell a wall across it whose face looks uphill
    // (outward normal 0 degrees). A ball rolling down meets the wall, and the slope holds it
    // there: the wall takes the slope's push, so the ball rests instead of being pushed into the
    // wall and bounced off it in every tick (a heavy ball keeps its speed at the wall and would
    // run at speed 10 for ever).
    const struct {
        int kind;
        double speed;
    } cases[] = {{ball_heavy, 10}, {ball_heavy, 30}, {ball_normal, 40}, {ball_light, 40}};
    for (const auto& c : cases) {
        test_hole hole(c.kind);
        hole.paint([](int u, int v) {
            double x = (10.0 * (u - 106) + 20.0 * (v - 159)) / 2; // cell-local x of the pixel's ground point
            return x < -200 && x > -330 ? 210 : 49;
        });
        hole.place_ball(hole.start_x() + 300, hole.start_y(), 80);
        hole.set_motion(180, c.speed);
        int ticks = 0;
        while (hole.step() && ticks < 2000)
            ++ticks;
        EXPECT_LT(ticks, 2000) << "ball " << c.kind << " speed " << c.speed << " still rolls at " << hole.speed();
        EXPECT_GT(hole.ball().x, hole.start_x() - 200) << "ball " << c.kind << " speed " << c.speed;
    }
}

TEST(hole_physics, a_lasting_bounce_sounds_once)
{
    test_hole hole(ball_normal);
    hole.set_motion(180, 250);
    hole.ground(210);
    hole.step(); // bounces to 0 degrees
    hole.ground(120);
    hole.step(); // bounces back to 180 degrees: same event, not posted again
    hole.ground(0);
    hole.step(); // no event
    hole.ground(210);
    hole.step();
    EXPECT_EQ(hole.events, (std::vector<int>{hole_event_wall, hole_event_wall}));
}

TEST(hole_physics, cup_capture)
{
    {
        // Full cover at speed: not captured without cover in the tick before.
        test_hole hole(ball_normal);
        hole.ground(64);
        hole.set_motion(0, 100);
        EXPECT_TRUE(hole.step());
        EXPECT_FALSE(hole.holed());
        EXPECT_EQ(hole.cup_cover(), 100);
        hole.step();
        EXPECT_TRUE(hole.holed());
        EXPECT_EQ(hole.events, std::vector<int>{hole_event_cup});
    }
    {
        // Friction brings the speed to exactly 0: captured at once.
        test_hole hole(ball_normal);
        hole.ground(64);
        hole.set_motion(0, 4.0);
        EXPECT_TRUE(hole.step());
        EXPECT_TRUE(hole.holed());
        int ticks = 1;
        while (hole.step())
            ++ticks;
        EXPECT_EQ(ticks, 20);
    }
    {
        // Speed between 0 and 1: the stroke ends beside the cup.
        test_hole hole(ball_normal);
        hole.ground(64);
        hole.set_motion(0, 4.5);
        EXPECT_FALSE(hole.step());
        EXPECT_FALSE(hole.holed());
    }
}

TEST(hole_physics, water_returns_the_ball_to_its_last_dry_position)
{
    test_hole hole(ball_light);
    hole.set_motion(0, 60);
    hole.step();
    g_ball_state dry = hole.ball();
    hole.ground(72);
    EXPECT_TRUE(hole.step());
    EXPECT_EQ(hole.events, std::vector<int>{hole_event_water});
    int ticks = 0;
    while (hole.step())
        ++ticks;
    EXPECT_EQ(ticks, 19);
    EXPECT_EQ(hole.ball().x, dry.x);
    EXPECT_EQ(hole.ball().y, dry.y);
    EXPECT_EQ(hole.speed(), 0);
}

TEST(hole_physics, a_ball_resting_off_the_course_is_put_back_where_it_was_struck)
{
    // The course is row 15 from column 10 to the grid's edge (block b, the tee's); every other
    // cell shows the outside ground (block a). A stroke that ends beyond the grid or on the
    // outside ground ends where it was played from, height included; one that stays on the
    // course is left alone.
    const struct {
        int x, y, z;
        double heading, speed;
        bool put_back;
        int rest_column, rest_row; // the cell the ball came to rest on
    } cases[] = {
        {15900, 15900, 0, 0, 80, false, 16, 15},
        {15900, 15900, 0, 90, 80, true, 15, 16},
        {15900, 15900, 0, 270, 80, true, 15, 14},
        {30740, 15900, 80, 0, 80, true, 30, 15},
    };
    for (const auto& c : cases) {
        test_hole hole(ball_normal, "2,2,50,0", [](int i, int j) { return j == 15 && i >= 10 ? 'b' : 'a'; });
        hole.place_ball(c.x, c.y, c.z);
        hole.set_motion(c.heading, c.speed);
        int ticks = 0;
        while (hole.step())
            ASSERT_LT(++ticks, 100);
        EXPECT_EQ(hole.put_back(), c.put_back) << c.heading;
        g_ball_place rest =
            c.put_back ? hole.off_course_rest() : g_ball_place{hole.ball().x, hole.ball().y, hole.ball().z};
        EXPECT_EQ(g_hole_geometry::nearest_cell(rest.x), c.rest_column) << c.heading;
        EXPECT_EQ(g_hole_geometry::nearest_cell(rest.y), c.rest_row) << c.heading;
        EXPECT_EQ(hole.off_course(rest.x, rest.y), c.put_back) << c.heading;
        if (c.put_back) {
            EXPECT_EQ(hole.ball().x, c.x);
            EXPECT_EQ(hole.ball().y, c.y);
            EXPECT_EQ(hole.ball().z, c.z);
        }
        // Raised above level ground, the ball sank while it rolled: its height is put back too.
        if (c.z > 0) {
            EXPECT_LT(rest.z, c.z);
        }
    }
}

TEST(hole_physics, tunnel_exit_and_descent)
{
    test_hole hole(ball_light);
    hole.ground(60);
    hole.set_motion(0, 100);
    hole.step();
    hole.step(); // captured: cover the tick before
    EXPECT_EQ(hole.events, std::vector<int>{hole_event_tunnel_in});
    double speed = hole.speed();
    hole.ground(0);
    for (int i = 0; i < 39; ++i)
        ASSERT_TRUE(hole.step());
    EXPECT_EQ(hole.tunnel_countdown(), 1);
    ASSERT_TRUE(hole.step());
    EXPECT_EQ(hole.ball().x, hole.exit_x());
    EXPECT_EQ(hole.ball().y, hole.exit_y());
    EXPECT_EQ(hole.ball().z, 59);
    EXPECT_DOUBLE_EQ(hole.speed(), speed + 32);
    EXPECT_DOUBLE_EQ(hole.heading(), 90);
    EXPECT_EQ(hole.events.back(), hole_event_tunnel_out);
    for (int tick = 1; tick <= 15; ++tick) {
        double before = hole.speed();
        hole.step();
        EXPECT_DOUBLE_EQ(hole.speed(), before - 1 + 2) << tick;
        EXPECT_EQ(hole.ball().z, std::max(59 - 4 * tick, 0)) << tick;
    }
    double before = hole.speed();
    hole.step();
    EXPECT_DOUBLE_EQ(hole.speed(), before - 1);
}

TEST(hole_physics, tunnel_exit_heading_stays_in_a_turn)
{
    struct {
        const char* angle;
        double heading;
    } cases[] = {{"-200", 250}, {"-91", 359}, {"630", 0}, {"2147483647", 217}, {"-2147483648", 322}};
    for (auto& c : cases) {
        test_hole hole(ball_light, std::string("2,2,50,") + c.angle);
        hole.ground(60);
        hole.set_motion(0, 100);
        hole.step();
        hole.step();
        ASSERT_EQ(hole.events, std::vector<int>{hole_event_tunnel_in}) << c.angle;
        hole.ground(0);
        while (hole.tunnel_countdown() != 0)
            hole.step();
        EXPECT_EQ(hole.events.back(), hole_event_tunnel_out) << c.angle;
        EXPECT_DOUBLE_EQ(hole.heading(), c.heading) << c.angle;
    }
}

TEST(hole_physics, pushers_stop_after_twenty_episodes)
{
    test_hole hole(ball_light);
    hole.set_motion(0, 250);
    for (int episode = 0; episode < 20; ++episode) {
        hole.ground(27);
        double before = hole.speed();
        hole.step();
        EXPECT_NEAR(hole.speed(), before - 1 + 15, 1e-9) << episode;
        hole.ground(0);
        hole.step();
    }
    EXPECT_EQ(hole.push_episodes(), 20);
    hole.ground(27);
    double before = hole.speed();
    hole.step();
    EXPECT_DOUBLE_EQ(hole.speed(), before - 1);
    EXPECT_EQ(hole.events.size(), 20u);
}

TEST(hole_physics, add_polar)
{
    double heading = 0, speed = 10;
    g_hole_physics::add_polar(heading, speed, 90, 10);
    EXPECT_NEAR(heading, 45, 1e-9);
    EXPECT_NEAR(speed, std::sqrt(200.0), 1e-9);
    heading = 0;
    speed = 10;
    g_hole_physics::add_polar(heading, speed, 270, 10);
    EXPECT_NEAR(heading, 315, 1e-9);
}

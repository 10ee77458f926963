#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "f_clock_platform.h"
#include "f_process_platform.h"
#include "f_timer.h"

namespace {

// Every call as (callback number, data, ticks).
struct call {
    int callback;
    void* data;
    int ticks;
    bool operator==(const call&) const = default;
};

std::vector<call> calls;
bool keep = true;

bool first(void* data, int ticks)
{
    calls.push_back({1, data, ticks});
    return keep;
}

bool second(void* data, int ticks)
{
    calls.push_back({2, data, ticks});
    return keep;
}

bool third(void* data, int ticks)
{
    calls.push_back({3, data, ticks});
    return true;
}

// Starts another registration from inside a pass, as a screen starts an animation.
bool starts_third(void* data, int ticks)
{
    calls.push_back({4, data, ticks});
    add_timer(third, nullptr);
    return true;
}

bool removes_second(void* data, int ticks)
{
    calls.push_back({5, data, ticks});
    remove_timer(second, nullptr);
    return true;
}

bool removes_itself(void* data, int ticks)
{
    calls.push_back({6, data, ticks});
    remove_timer(removes_itself, data);
    return true;
}

std::uint32_t fake_now = 1000;
std::uint32_t fake_clock()
{
    return fake_now;
}

class frame_clock : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        keep = true;
        fake_now = 1000;
        set_tick_source(fake_clock);
    }
    void TearDown() override
    {
        for (f_timer_callback c : {first, second, third, starts_third, removes_second, removes_itself})
            for (void* d : {static_cast<void*>(nullptr), reinterpret_cast<void*>(1), reinterpret_cast<void*>(2)})
                remove_timer(c, d);
        EXPECT_EQ(timer_count(), 0);
        stop_platform_timer();
        set_tick_source(nullptr);
    }
};

} // namespace

TEST_F(frame_clock, ticks_are_the_age_in_whole_periods)
{
    add_timer(first, nullptr);
    run_timers(45);
    run_timers(15);
    run_timers(19);
    run_timers(1);
    EXPECT_EQ(calls, (std::vector<call>{{1, nullptr, 2}, {1, nullptr, 3}, {1, nullptr, 3}, {1, nullptr, 4}}));
}

TEST_F(frame_clock, registering_a_pair_again_restarts_its_age)
{
    auto* one = reinterpret_cast<void*>(1);
    auto* two = reinterpret_cast<void*>(2);
    add_timer(first, one);
    add_timer(first, two);
    run_timers(40);
    add_timer(first, one);
    EXPECT_EQ(timer_count(), 2);
    run_timers(20);
    // The re-registered pair now comes after the other one, with its age started again.
    EXPECT_EQ(calls, (std::vector<call>{{1, one, 2}, {1, two, 2}, {1, two, 3}, {1, one, 1}}));
}

TEST_F(frame_clock, a_callback_that_returns_false_runs_once_and_the_timer_keeps_running)
{
    keep = false;
    add_timer(first, nullptr);
    EXPECT_TRUE(platform_timer_running());
    run_timers(20);
    run_timers(20);
    EXPECT_EQ(calls, (std::vector<call>{{1, nullptr, 1}}));
    EXPECT_EQ(timer_count(), 0);
    EXPECT_TRUE(platform_timer_running());
}

TEST_F(frame_clock, removing_a_pair_that_is_not_registered_changes_nothing)
{
    add_timer(first, nullptr);
    remove_timer(first, reinterpret_cast<void*>(1));
    remove_timer(second, nullptr);
    EXPECT_EQ(timer_count(), 1);
}

TEST_F(frame_clock, an_entry_registered_during_a_pass_runs_in_it_unless_the_last_entry_registered_it)
{
    // Registered by an entry that is not the last: called in the same pass.
    add_timer(starts_third, nullptr);
    add_timer(first, nullptr);
    run_timers(20);
    EXPECT_EQ(calls, (std::vector<call>{{4, nullptr, 1}, {1, nullptr, 1}, {3, nullptr, 1}}));
    remove_timer(starts_third, nullptr);
    remove_timer(first, nullptr);
    remove_timer(third, nullptr);

    // Registered by the last entry: first called in the next pass.
    calls.clear();
    add_timer(first, nullptr);
    add_timer(starts_third, nullptr);
    run_timers(20);
    EXPECT_EQ(calls, (std::vector<call>{{1, nullptr, 1}, {4, nullptr, 1}}));
    calls.clear();
    remove_timer(starts_third, nullptr);
    run_timers(20);
    EXPECT_EQ(calls, (std::vector<call>{{1, nullptr, 2}, {3, nullptr, 1}}));
}

TEST_F(frame_clock, removals_during_a_pass_never_call_a_removed_entry)
{
    // The entry after the current one is removed: the pass skips it and goes on.
    add_timer(removes_second, nullptr);
    add_timer(second, nullptr);
    add_timer(first, nullptr);
    run_timers(20);
    EXPECT_EQ(calls, (std::vector<call>{{5, nullptr, 1}, {1, nullptr, 1}}));
    EXPECT_EQ(timer_count(), 2);

    // An entry that removes itself and then asks to stay is removed all the same.
    calls.clear();
    remove_timer(removes_second, nullptr);
    add_timer(removes_itself, nullptr);
    run_timers(20);
    run_timers(20);
    EXPECT_EQ(calls, (std::vector<call>{{1, nullptr, 2}, {6, nullptr, 1}, {1, nullptr, 3}}));
    EXPECT_EQ(timer_count(), 1);
}

TEST_F(frame_clock, removing_the_last_entry_from_a_pass_still_runs_entries_registered_before)
{
    // The first entry starts another and then the former last one goes: the started
    // one still runs in this pass, as it was registered by an entry that was not last.
    add_timer(starts_third, nullptr);
    add_timer(removes_second, nullptr);
    add_timer(second, nullptr);
    run_timers(20);
    EXPECT_EQ(calls, (std::vector<call>{{4, nullptr, 1}, {5, nullptr, 1}, {3, nullptr, 1}}));
}

TEST_F(frame_clock, the_elapsed_time_of_a_tick_wraps_with_the_millisecond_clock)
{
    fake_now = 0xFFFFFFF0u;
    take_tick_elapsed();
    fake_now = 0x10;
    EXPECT_EQ(take_tick_elapsed(), 32);
    fake_now = 0x10 + 45;
    EXPECT_EQ(take_tick_elapsed(), 45);
}

TEST_F(frame_clock, each_pass_restarts_the_platform_timer_period)
{
    stop_platform_timer();
    add_timer(first, nullptr);
    EXPECT_TRUE(platform_timer_running());
    stop_platform_timer();
    run_timers(20);
    EXPECT_TRUE(platform_timer_running());
}

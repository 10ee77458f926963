/*
 * Holds the one course set-up that the menu fills in and play reads. reset returns to practice of
 * hole 1 on course A; start_practice or start_course then set the file pattern from course, and
 * start_course also takes the play mode and first hole from range. set_up_tables draws the random
 * table before it reads every hole's par through hole_file, which for the random course chooses a
 * pattern per hole from that table, and then clears the strokes.
 */
#include "g_course.h"

#include <cstdio>
#include <cstdlib>

#include "f_message.h"
#include "g_commands.h"
#include "g_hole_map.h"

g_course game_course;

void g_course::reset()
{
    course = course_a;
    course_play = false;
    range = 0;
    play_mode = mode_practice;
    hole = 1;
    hole_pattern[0] = 0;
}

void g_course::choose_pattern()
{
    // Every course other than A, the random one included, gets the course B pattern; hole_file
    // does not use it for the random course.
    std::snprintf(hole_pattern, sizeof hole_pattern, "%s", course == course_a ? "hole%d.txt" : "holeb%d.txt");
}

void g_course::start_practice()
{
    choose_pattern();
    play_mode = mode_practice;
}

void g_course::start_course()
{
    choose_pattern();
    switch (range) {
    case command_all_holes:
        play_mode = mode_all_holes;
        hole = 1;
        break;
    case command_first_nine:
        play_mode = mode_first_nine;
        hole = 1;
        break;
    case command_last_nine:
        play_mode = mode_last_nine;
        hole = 10;
        break;
    default: F_ASSERT(false);
    }
}

void g_course::hole_file(int n, char* name, int size) const
{
    F_ASSERT(n >= 1 && n <= hole_count);
    const char* pattern = hole_pattern;
    if (course == course_random)
        pattern = random_table[n - 1] == 1 ? "holeb%d.txt" : "hole%d.txt";
    std::snprintf(name, static_cast<std::size_t>(size), pattern, n);
}

void g_course::set_up_tables()
{
    // Each hole of the random course comes from its own draw.
    constexpr int draw_step = 1000;
    for (int& entry : random_table)
        entry = (std::rand() / draw_step) % 2;
    for (int n = 1; n <= hole_count; ++n) {
        char name[pattern_size];
        hole_file(n, name, sizeof name);
        g_hole_map map;
        // A map that cannot be read gives par 0 for that hole.
        par_table[n - 1] = map.read_map(name) == 0 ? map.par() : 0;
    }
    for (int& entry : stroke_table)
        entry = 0;
}

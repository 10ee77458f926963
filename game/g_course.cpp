#include "g_course.h"

#include <cstdio>

#include "f_message.h"
#include "g_commands.h"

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

#pragma once

// Command numbers: carried by buttons (event 8) or posted by the game with post_command.
enum g_command : int {
    command_practice = 1,        // show the practice course choice
    command_holes_10_18 = 2,     // show practice holes 10 to 18
    command_play_course = 3,     // show the course play course choice
    command_credits = 5,
    command_exit = 6,
    command_start_practice = 7,
    command_course_a = 8,
    command_course_b = 9,
    command_random_course = 10,
    command_first_nine = 11,
    command_last_nine = 12,
    command_all_holes = 13,
    command_male = 14,
    command_female = 15,
    command_ball_normal = 16,
    command_ball_light = 17,
    command_ball_heavy = 18,
    command_start_course = 19,
    command_publish = 20,
    command_main_menu = 21,      // back to the main menu, or leave play
    command_sound = 25,          // sound on or off
    command_next_hole = 27,
    command_show_score = 28,
    command_ask_stop = 29,
    command_resume = 30,
    command_first_practice_hole = 1000, // practice hole n is command 999 + n
    command_last_practice_hole = 1017,
};

// Application message values (event 9, posted with post_app).
// The toolkit's "all animations have finished" and the hole's "the ball has come to rest" have
// values of their own, so that neither can be taken for the other.
enum g_app_message : int {
    app_animations_finished = 1, // the toolkit: every window animation has ended
    app_ball_holed = 2,          // the hole: the stroke ended in the cup
    app_ball_at_rest = 3,        // the hole: the stroke ended with the ball at rest
    app_score_request_finished = 6,
    app_button_pressed = 7,      // every button posts it on a press: the click sound
    app_first_ball_sound = 8,    // 8..14: a sound event of the ball, effect value - 6
    app_last_ball_sound = 14,
};

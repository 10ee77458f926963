#pragma once

// What the menu sets up for play: the course, whether a course or a single hole is played,
// the range of holes, the play mode, the hole to start with and the pattern of the hole files.
class g_course {
public:
    enum course_choice : int { course_a = 0, course_b = 1, course_random = 99 };
    enum mode : int { mode_practice = 0, mode_first_nine = 1, mode_last_nine = 2, mode_all_holes = 3 };
    static constexpr int pattern_size = 260;
    static constexpr int hole_count = 18;

    // Back to the state before any choice: course A, practice of hole 1.
    void reset();
    // Practice of the chosen hole: play mode 0 and the pattern of the course.
    void start_practice();
    // Course play over the chosen range (command 11, 12 or 13; anything else is an
    // assertion): play mode, first hole and the pattern of the course.
    void start_course();

    // The course tables for a new course: a draw of course A or B per hole for the random
    // course, the par of every hole (0 where its map cannot be read), no strokes yet.
    void set_up_tables();
    // The file of hole n (1..18) of the course being played.
    void hole_file(int n, char* name, int size) const;
    // The last hole of the range: 9 for the first nine, 18 otherwise.
    int last_hole() const { return play_mode == mode_first_nine ? 9 : hole_count; }

    int course = course_a;
    // Set by "Play course", cleared by "Practice hole": decides the panel after the course.
    bool course_play = false;
    // The command of the chosen range.
    int range = 0;
    int play_mode = mode_practice;
    int hole = 1;
    char hole_pattern[pattern_size] = {};
    // Per hole number - 1: 1 where the random course takes the hole of course B.
    int random_table[hole_count] = {};
    int par_table[hole_count] = {};
    // The strokes of each finished hole; 0 while a hole is not played.
    int stroke_table[hole_count] = {};
    // Written with every score sheet: the pars and the scores the sheet sums up.
    int par_total = 0;
    int score_total = 0;

private:
    void choose_pattern();
};

// The course set-up of the one game.
extern g_course game_course;

/*
 * Checks the entry helpers: the quit code returned by the message loop, the texts and exit
 * behaviour of fatal and informational messages, and the lookup of the program folder. Cases that
 * may end the process run in a child through run_in_child, and each case checks the child's exit
 * status and its standard error output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "f_message.h"
#include "f_process_platform.h"
#include "f_resource_platform.h"
#include "g_entry.h"
#include "g_game.h"

TEST(entry, message_loop_ends_with_the_quit_code)
{
    // Each code passed to request_quit, negative included, is what run_message_loop returns.
    for (int code : {0, 3, -1}) {
        request_quit(code);
        EXPECT_EQ(run_message_loop(), code);
    }
}

// Out of memory has its own text and result_not_found names the missing file; damaged, I/O failure
// and wrong state all share the corrupted text.
TEST(entry, load_results_become_fatal_messages_that_exit_with_0)
{
    struct {
        int result;
        std::string text;
    } cases[] = {
        {result_out_of_memory, "Out of memory.\nPlease close other applications and try again."},
        {result_not_found, "SFMincedMeat.ttf not found.\nPlease re-install Brindlemoor and try again."},
        {result_damaged, "SFMincedMeat.ttf is corrupted\nPlease re-install Brindlemoor and try again."},
        {result_io_failure, "SFMincedMeat.ttf is corrupted\nPlease re-install Brindlemoor and try again."},
        {result_wrong_state, "SFMincedMeat.ttf is corrupted\nPlease re-install Brindlemoor and try again."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.result);
        child_outcome outcome = run_in_child([&] {
            check_load_result(nullptr, c.result, "SFMincedMeat.ttf");
            // Each failing result ends the child with status 0 inside check_load_result, so this
            // line runs only if that call returns.
            _exit(input_blocked == 1 ? 98 : 97);
        });
        EXPECT_TRUE(outcome.exited_with(0)) << outcome.status;
        EXPECT_EQ(outcome.error_output, "Brindlemoor error: " + c.text + "\n");
    }
    // result_ok returns normally; the test expects the child to end with 99 and write nothing.
    child_outcome outcome = run_in_child([] { check_load_result(nullptr, result_ok, "SFMincedMeat.ttf"); });
    EXPECT_TRUE(outcome.exited_with(99));
    EXPECT_EQ(outcome.error_output, "");
}

TEST(entry, message_boxes_cut_long_texts_and_fatal_ones_block_input)
{
    // The 3000-character name exceeds both limits: fatal messages are cut to 1023 characters and
    // information to 255.
    const std::string name(3000, 'n');
    struct {
        const char* what;
        void (*raise)(const char* name);
        std::size_t length;
        int exit_code;
    } cases[] = {
        {"fatal_error", [](const char* n) { fatal_error(nullptr, 5, n); }, 1023, 0},
        {"fatal_error_main", [](const char* n) { fatal_error_main(8, n); }, 1023, 0},
        {"show_info", [](const char* n) { show_info(nullptr, "read map: error %s", n); }, 255, 99},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        child_outcome outcome = run_in_child([&] {
            c.raise(name.c_str());
            // Only an information box returns, and it leaves the input alone.
            _exit(input_blocked == 0 ? 99 : 98);
        });
        EXPECT_TRUE(outcome.exited_with(c.exit_code)) << outcome.status;
        // The length counted is the text after the first ": ", minus the trailing newline.
        std::size_t text_start = outcome.error_output.find(": ") + 2;
        EXPECT_EQ(outcome.error_output.size() - text_start - 1, c.length);
    }
}

TEST(entry, program_folder_is_the_folder_of_the_executable)
{
    char folder[260];
    program_folder(folder);
    char expected[260];
    // The expected folder is the canonical build directory with cut_build_folder applied to it.
    std::snprintf(expected, sizeof expected, "%s", std::filesystem::canonical(BRINDLEMOOR_BUILD_DIR).c_str());
    cut_build_folder(expected);
    EXPECT_STREQ(folder, expected);
}

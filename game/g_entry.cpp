/*
 * Sets the process up and runs the game. The working directory becomes the program's folder
 * without a trailing build folder, so resources load by relative name. The random generator is
 * seeded from the tick count, and the game object lives exactly as long as the message loop, whose
 * code is returned.
 */
#include "g_entry.h"

#include <cstdlib>
#include <cstring>

#include "f_clock_platform.h"
#include "f_path.h"
#include "f_process_platform.h"
#include "g_game.h"

namespace {

// n is the length of folder; the last m characters, lower-cased A to Z, must equal name, with a
// slash or backslash before them, e.g. a folder ending in /Debug matches "debug".
bool ends_with_folder(const char* folder, std::size_t n, const char* name)
{
    std::size_t m = std::strlen(name);
    if (n < m + 1)
        return false;
    const char* tail = folder + n - m - 1;
    if (tail[0] != '\\' && tail[0] != '/')
        return false;
    for (std::size_t i = 0; i < m; ++i) {
        char c = tail[1 + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != name[i])
            return false;
    }
    return true;
}

} // namespace

void cut_build_folder(char* folder)
{
    std::size_t n = std::strlen(folder);
    if (ends_with_folder(folder, n, "debug"))
        folder[n - 6] = 0;
    else if (ends_with_folder(folder, n, "release"))
        folder[n - 8] = 0;
}

void program_folder(char* buffer)
{
    module_file_name(buffer, 260);
    strip_file_name(buffer);
    cut_build_folder(buffer);
}

int run_game()
{
    char folder[260];
    program_folder(folder);
    change_directory(folder);
    std::srand(tick_count());

    g_game* game = new g_game;
    int code = run_message_loop();
    delete game;
    return code;
}

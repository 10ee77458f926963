#include "f_process_platform.h"

#include <SDL.h>
#include <unistd.h>

#include <cstring>

namespace {

// The quit message is a user event of its own. The event queue is started here as well, so
// that quitting works before (and without) a display.
Uint32 quit_event_type()
{
    static Uint32 type = [] {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        return SDL_RegisterEvents(1);
    }();
    return type;
}

} // namespace

void module_file_name(char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    if (n < 0)
        n = 0;
    buffer[n] = 0;
}

void current_directory(char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    if (getcwd(buffer, size) == nullptr)
        buffer[0] = 0;
}

bool change_directory(const char* path)
{
    return chdir(path) == 0;
}

int run_message_loop()
{
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
        if (event.type == quit_event_type())
            return event.user.code;
    }
    return 0;
}

void request_quit(int code)
{
    SDL_Event event{};
    event.type = quit_event_type();
    event.user.code = code;
    SDL_PushEvent(&event);
}

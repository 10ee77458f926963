#include "f_message_box_platform.h"

#include <SDL.h>
#include <cstdio>

#include "f_message.h"

int show_message_box(const char* caption, const char* text, message_box_icon icon)
{
    Uint32 flags = 0;
    switch (icon) {
    case message_box_icon::information: flags = SDL_MESSAGEBOX_INFORMATION; break;
    case message_box_icon::warning: flags = SDL_MESSAGEBOX_WARNING; break;
    case message_box_icon::error: flags = SDL_MESSAGEBOX_ERROR; break;
    case message_box_icon::none: break;
    }
    // The dummy and offscreen drivers (tests, CI) have no screen to show a box on.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        driver = SDL_getenv("SDL_VIDEODRIVER");
    bool headless = driver != nullptr && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0);
    if (!headless && SDL_ShowSimpleMessageBox(flags, caption, text, static_cast<SDL_Window*>(main_window_handle)) == 0)
        return 1;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 1;
}

/*
 * Shows SDL message and question boxes, or prints their text to standard error when no screen is
 * available. Texts are first reduced to what SDL's boxes draw well: carriage returns are dropped,
 * tabs are expanded and "&" key markers are removed from button labels. Headless detection trusts
 * the running video driver first, then the SDL_VIDEODRIVER variable, then the presence of an X11
 * or Wayland display.
 */
#include "f_message_box_platform.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

#include "f_message.h"

namespace {

bool is_headless_driver(const char* driver)
{
    // A null driver name counts as not headless.
    return driver != nullptr && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0);
}

// Button texts carry "&" before the key letter; SDL's boxes show no key letters.
void without_ampersand(const char* text, char* output, std::size_t size)
{
    std::size_t n = 0;
    // Copying stops one byte short of size, so the terminator always fits and longer labels are
    // cut off.
    for (const char* p = text; *p != 0 && n + 1 < size; ++p) {
        if (*p != '&')
            output[n++] = *p;
    }
    output[n] = 0;
}

// The boxes break lines at "\n" alone and draw "\r" and "\t" as stray glyphs: drop the
// former and expand tabs to stops every 8 columns.
void readable_text(const char* text, char* output, std::size_t size)
{
    std::size_t n = 0;
    std::size_t column = 0;
    for (const char* p = text; *p != 0 && n + 1 < size; ++p) {
        if (*p == '\r')
            continue;
        if (*p == '\t') {
            // A tab fills spaces up to the next multiple of 8. For example, at column 3 it adds 5
            // spaces and ends at column 8. The loop stops early when the buffer is full.
            do {
                output[n++] = ' ';
                ++column;
            } while (column % 8 != 0 && n + 1 < size);
            continue;
        }
        output[n++] = *p;
        // Only "\n" resets the column, since "\r" never reaches this line.
        column = *p == '\n' ? 0 : column + 1;
    }
    output[n] = 0;
}

} // namespace

bool message_boxes_headless()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // Once SDL video has started, the driver actually in use decides, and the environment is
    // ignored.
    if (driver != nullptr)
        return is_headless_driver(driver);
    if (is_headless_driver(std::getenv("SDL_VIDEODRIVER")))
        return true;
    // With neither an X11 nor a Wayland display named, no box could appear.
    return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

int show_message_box(const char* caption, const char* text, message_box_icon icon)
{
    Uint32 flags = 0;
    switch (icon) {
    case message_box_icon::information: flags = SDL_MESSAGEBOX_INFORMATION; break;
    case message_box_icon::warning: flags = SDL_MESSAGEBOX_WARNING; break;
    case message_box_icon::error: flags = SDL_MESSAGEBOX_ERROR; break;
    case message_box_icon::none: break;
    }
    if (!message_boxes_headless()) {
        static char shown[2048];
        // Texts longer than the buffer are cut to 2047 characters.
        readable_text(text, shown, sizeof shown);
        // SDL returns 0 on success. When the box cannot be shown, control falls through to the
        // standard-error output.
        if (SDL_ShowSimpleMessageBox(flags, caption, shown, static_cast<SDL_Window*>(main_window_handle)) == 0)
            return 1;
    }
    // Standard error gets the original text, without tab expansion.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    // The result is 1 in every case.
    return 1;
}

int show_question_box(const char* caption, const char* text, const char* first, const char* second)
{
    if (!message_boxes_headless()) {
        char first_text[64];
        char second_text[64];
        without_ampersand(first, first_text, sizeof first_text);
        without_ampersand(second, second_text, sizeof second_text);
        // Enter picks the first button (id 1) and Escape the second (id 0).
        SDL_MessageBoxButtonData buttons[2] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, first_text},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, second_text},
        };
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.window = static_cast<SDL_Window*>(main_window_handle);
        data.title = caption;
        static char shown[4096];
        readable_text(text, shown, sizeof shown);
        data.message = shown;
        data.numbuttons = 2;
        data.buttons = buttons;
        int answer = 0;
        if (SDL_ShowMessageBox(&data, &answer) == 0)
            return answer == 1 ? 1 : 0;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 0;
}

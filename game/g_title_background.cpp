/*
 * Makes the title backdrop window and scrolls it. create draws the picture followed by a copy of
 * its left part. scroll moves the menu's background window, or else the course end's, one pixel
 * left per call, wrapping after the window's extra width.
 */
#include "g_title_background.h"

#include "f_image.h"
#include "f_surface.h"
#include "f_timer.h"
#include "f_window.h"
#include "g_game.h"

f_window* g_title_background::menu_background = nullptr;
f_window* g_title_background::course_end_background = nullptr;

f_window* g_title_background::create()
{
    f_image* image = load_image("titlebg.png");
    int w = image->width();
    int h = image->height();
    auto* window = new f_window(game_root, 0, 0, screen_width + w, h, mode_opaque, 256);
    window->create_surface();
    f_surface* surface = window->surface();
    surface->blit(image->surface(), 0, 0, 0, 0, w, h);
    // The picture's left screen width again after it, so that the wrap cannot be seen.
    int repeat = w < screen_width ? w : screen_width;
    surface->blit(image->surface(), w, 0, 0, 0, repeat, h);
    delete image;
    return window;
}

void g_title_background::start_scrolling()
{
    add_timer(&g_title_background::scroll, nullptr);
}

void g_title_background::stop_scrolling()
{
    remove_timer(&g_title_background::scroll, nullptr);
}

bool g_title_background::scroll(void*, int)
{
    f_window* window = menu_background != nullptr ? menu_background : course_end_background;
    if (window == nullptr)
        return false;
    int m = window->width() - screen_width;
    if (m <= 0)
        return true;
    // With m = 640, x goes from 0 to -1, then -2, and so on up to -639, which gives -(640 % 640) =
    // 0, back at the start.
    int x = -((1 - window->x()) % m);
    window->set_geometry(x, 0, window->width(), window->height());
    return true;
}

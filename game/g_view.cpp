#include "g_view.h"

#include <algorithm>

#include "g_game.h"

namespace {

// The scroll position along one axis: the span [low, high] of the two points widened by the
// margin, centred (across) or flush with the far edge (down) when it fits, else the ball's
// side in view.
int axis(int cup, int ball, int screen, int map, bool centre)
{
    int low = std::min(cup, ball) - g_view::margin;
    int high = std::max(cup, ball) + g_view::margin;
    int span = high - low + 1;
    int position;
    if (span <= screen)
        position = centre ? low - (screen - span) / 2 : high + 1 - screen;
    else
        position = cup <= ball ? high - screen : low;
    return std::max(0, std::min(position, map - screen));
}

} // namespace

void g_view::target(int cup_x, int cup_y, int ball_x, int ball_y, int map_width, int map_height, int* x, int* y)
{
    *x = axis(cup_x, ball_x, screen_width, map_width, true);
    *y = axis(cup_y, ball_y, screen_height, map_height, false);
}

int g_view::approach(int offset, int target)
{
    constexpr int close_enough = 3;
    int d = target - offset;
    if (d >= close_enough || d <= -close_enough)
        d /= 3;
    return offset + d;
}

#include "g_view.h"

#include <algorithm>
#include <cstdlib>

#include "f_message.h"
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

namespace {

bool overlap(const g_view::box& a, const g_view::box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether `keep`, seen from scroll position (x, y), lies whole on the screen and clear of the
// covered areas with the gap around them.
bool shows(const g_view::box& keep, const g_view::box* covered, int count, int x, int y)
{
    g_view::box on_screen{keep.left - x, keep.top - y, keep.right - x, keep.bottom - y};
    if (on_screen.left < 0 || on_screen.top < 0 || on_screen.right > screen_width || on_screen.bottom > screen_height)
        return false;
    for (int i = 0; i < count; ++i) {
        const g_view::box& c = covered[i];
        if (overlap(on_screen, {c.left - g_view::gap, c.top - g_view::gap, c.right + g_view::gap, c.bottom + g_view::gap}))
            return false;
    }
    return true;
}

int clamp_to_map(int position, int screen, int map)
{
    return std::max(0, std::min(position, map - screen));
}

} // namespace

void g_view::clear_of(const box& keep, const box* covered, int count, int map_width, int map_height, int* x, int* y)
{
    F_ASSERT(count >= 0 && count <= max_covered);
    if (shows(keep, covered, count, *x, *y))
        return;
    // The positions worth trying along each axis: as it is, `keep` flush with either screen
    // edge, and `keep` just beside each covered area on either side.
    constexpr int most = 3 + 2 * max_covered;
    int xs[most], ys[most];
    int nx = 0, ny = 0;
    xs[nx++] = *x;
    ys[ny++] = *y;
    xs[nx++] = keep.left;
    xs[nx++] = keep.right - screen_width;
    ys[ny++] = keep.top;
    ys[ny++] = keep.bottom - screen_height;
    for (int i = 0; i < count; ++i) {
        xs[nx++] = keep.left - (covered[i].right + gap);
        xs[nx++] = keep.right - (covered[i].left - gap);
        ys[ny++] = keep.top - (covered[i].bottom + gap);
        ys[ny++] = keep.bottom - (covered[i].top - gap);
    }
    // The nearest position that shows `keep`, inside the map if any does; a hole whose tee
    // lies too close to the map's edge for that is shown with blank beyond the edge.
    for (bool inside : {true, false}) {
        int best = -1, best_x = *x, best_y = *y;
        for (int i = 0; i < nx; ++i) {
            for (int j = 0; j < ny; ++j) {
                int cx = inside ? clamp_to_map(xs[i], screen_width, map_width) : xs[i];
                int cy = inside ? clamp_to_map(ys[j], screen_height, map_height) : ys[j];
                if (!shows(keep, covered, count, cx, cy))
                    continue;
                int distance = std::abs(cx - *x) + std::abs(cy - *y);
                if (best < 0 || distance < best) {
                    best = distance;
                    best_x = cx;
                    best_y = cy;
                }
            }
        }
        if (best >= 0) {
            *x = best_x;
            *y = best_y;
            return;
        }
    }
}

int g_view::approach(int offset, int target)
{
    constexpr int close_enough = 3;
    int d = target - offset;
    if (d >= close_enough || d <= -close_enough)
        d /= 3;
    return offset + d;
}

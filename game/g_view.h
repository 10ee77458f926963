#pragma once

// Where the hole's map window must stand so that the ball and the cup are both in sight, and
// the easing that brings the view there.
class g_view {
public:
    // Room kept around the ball and the cup, in pixels.
    static constexpr int margin = 106;
    // Room kept between what must be seen and a widget that covers the hole.
    static constexpr int gap = 8;
    // Widgets that can cover the hole at once: the information panel, the power bar, the
    // in-game button and the sound button.
    static constexpr int max_covered = 4;

    // A rectangle, right and bottom excluded.
    struct box {
        int left, top, right, bottom;
    };

    // The scroll position (the map window's top-left corner, negated) for the cup and the ball
    // at these map positions: the span between them centred across, its bottom on the
    // screen's last row; a span wider or higher than the screen keeps the ball's side in
    // view. The result lies inside the map.
    static void target(int cup_x, int cup_y, int ball_x, int ball_y, int map_width, int map_height, int* x,
                       int* y);
    // Moves the scroll position (x, y) the least so that `keep` (map coordinates: the golfer,
    // the ball and the tee mat) lies on the screen and clear of the covered screen areas,
    // staying inside the map where it can; a position that already shows it is kept.
    static void clear_of(const box& keep, const box* covered, int count, int map_width, int map_height, int* x,
                         int* y);
    // One step of the view along one axis: a third of the remaining distance, the last two
    // pixels at once.
    static int approach(int offset, int target);
};

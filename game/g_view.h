#pragma once

// Where the hole's map window must stand so that the ball and the cup are both in sight, and
// the easing that brings the view there.
class g_view {
public:
    // Room kept around the ball and the cup, in pixels.
    static constexpr int margin = 106;

    // The scroll position (the map window's top-left corner, negated) for the cup and the ball
    // at these map positions: the span between them centred across, its bottom on the
    // screen's last row; a span wider or higher than the screen keeps the ball's side in
    // view. The result lies inside the map.
    static void target(int cup_x, int cup_y, int ball_x, int ball_y, int map_width, int map_height, int* x,
                       int* y);
    // One step of the view along one axis: a third of the remaining distance, the last two
    // pixels at once.
    static int approach(int offset, int target);
};

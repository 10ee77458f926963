#pragma once

// The isometric geometry of a hole, the one place that maps between its three spaces:
// - world: integer units on the grid (x along columns, y along rows, z up); cell (i, j) has its
//   centre at (1060 i, 1060 j);
// - map surface: the pixels of the painted hole, 212 N x 106 N for an N x N grid;
// - pictures: the 212 x 212 tile blocks of the cells and the 212 x 159 sprite pictures, placed
//   on the map surface by their top-left corners.
// Every division truncates toward zero, as the simulation's results depend on it. Header only
// and free of other includes, so that tools (the tile renderer) can use it as it is.

// A cell side in world units, one height level in world units.
constexpr int cell_side = 1060;
constexpr int level_height = 159;
// A tile block is a square of this many pixels; a cell's floor diamond is as wide and half as
// high, and fills the lower half of its block.
constexpr int block_size = 212;
constexpr int diamond_height = block_size / 2;
// A sprite picture (character, ball) is block_size wide and this high.
constexpr int sprite_height = 159;

struct g_map_point {
    int x, y;
    constexpr bool operator==(const g_map_point&) const = default;
};

struct g_cell_index {
    int column, row;
    constexpr bool operator==(const g_cell_index&) const = default;
};

class g_hole_geometry {
public:
    explicit constexpr g_hole_geometry(int size) : size_(size), origin_x_(diamond_height - diamond_height * size) {}

    constexpr int size() const { return size_; }
    // The map surface's x of world x = y = 0, less the reference point's (the surface's y
    // origin is 0).
    constexpr int origin_x() const { return origin_x_; }
    constexpr int map_width() const { return block_size * size_; }
    constexpr int map_height() const { return diamond_height * size_; }
    constexpr bool inside(int column, int row) const
    {
        return column >= 0 && column < size_ && row >= 0 && row < size_;
    }

    // Cell to world: the centre of cell (i, j) at height level.
    static constexpr int cell_world(int index) { return cell_side * index; }
    static constexpr int level_world(int level) { return level_height * level; }
    // World to cell: the cell a world point lies in (for non-negative coordinates).
    static constexpr int world_cell(int w) { return w / cell_side; }
    // World to cell: the cell whose centre is nearest along the axis, the cell a resting ball
    // shows on (for any coordinate, negative ones included).
    static constexpr int nearest_cell(int w)
    {
        int v = w + cell_side / 2;
        return v >= 0 ? v / cell_side : -((cell_side - 1 - v) / cell_side);
    }

    // World to map surface: the reference point of world point (x, y, z).
    constexpr g_map_point map_point(int x, int y, int z) const
    {
        return {(x - y) / 10 - origin_x_, (x + y) / 20 - height_offset(z)};
    }
    // How far a height z lifts a point on the map surface, in pixels.
    static constexpr int height_offset(int z) { return (53 * z) / level_height; }
    // The reference point of cell (i, j): the centre of its floor at height 0, which is the
    // top-left corner of the bounding box of its floor diamond.
    constexpr g_map_point cell_reference(int column, int row) const
    {
        return {diamond_height * (column - row) - origin_x_, (diamond_height / 2) * (column + row)};
    }
    // Map surface to cell: the cell whose reference point is (X, Y); other points give the
    // cell by integer division, which may lie outside the grid.
    constexpr g_cell_index cell_at(int X, int Y) const
    {
        return {(origin_x_ + 2 * Y + X) / block_size, (Y - (origin_x_ + X) / 2) / diamond_height};
    }

    // Map surface to pictures: where the top-left corner of a cell's tile block goes on the map
    // surface, for the cell's reference point.
    static constexpr g_map_point block_origin(g_map_point reference)
    {
        return {reference.x, reference.y - diamond_height};
    }
    // Where the top-left corner of a sprite picture of an object at world point (x, y, z) goes.
    constexpr g_map_point sprite_origin(int x, int y, int z) const
    {
        g_map_point p = map_point(x, y, z);
        return {p.x, p.y - sprite_offset};
    }
    // The point of the screen that shows an object at (x, y) at height 0 and the view keeps in
    // sight: the middle of its sprite picture's width, a block's half height down.
    constexpr g_map_point view_point(int x, int y) const
    {
        g_map_point p = map_point(x, y, 0);
        return {p.x + diamond_height, p.y + diamond_height};
    }

    // A sprite picture stands this far above its object's reference point.
    static constexpr int sprite_offset = diamond_height / 2;

private:
    int size_;
    int origin_x_;
};

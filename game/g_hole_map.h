#pragma once

#include <cstdint>

#include "f_object.h"
#include "g_hole_geometry.h"

constexpr int max_grid = 30;

// Fields of a cell word.
inline int cell_kind(std::uint32_t cell) { return static_cast<int>(cell & 15); }
inline int cell_column(std::uint32_t cell) { return static_cast<int>((cell >> 4) & 15); }
inline int cell_level(std::uint32_t cell) { return static_cast<int>((cell >> 8) & 3); }
inline int cell_frame(std::uint32_t cell) { return static_cast<int>((cell >> 10) & 15); }
// Whether a cell shows block (0, 0), the ground outside the course.
inline bool cell_shows_outside(std::uint32_t cell) { return cell_kind(cell) == 0 && cell_column(cell) == 0; }

// The contents of a hole map file: grid, par, tee, aim, tunnel exit and tile sheet name.
class g_hole_map : public f_object {
public:
    g_hole_map();
    ~g_hole_map() override;

    // Reads a map from a resource file: 0, or the code of the first failing step
    // (103 memory, 104 not found, 106 unreadable, 107 damaged).
    int read_map(const char* file_name);
    // Parses map text; 0 or 107. The object keeps what was stored before a violation.
    int parse_map(const char* text, int length);
    // Why the last parse failed (empty after success).
    const char* error_reason() const { return error_reason_; }

    // The cell whose tile block first shows a cup pixel (codes 64, 65) in the tile sheet's
    // codes (one byte per pixel, row length width), or (N/2, N/2) when none does.
    void find_cup_cell(const std::uint8_t* codes, int width, int height, int* column, int* row) const;

    std::uint32_t cell(int column, int row) const { return cells_[max_grid * row + column]; }
    void set_cell(int column, int row, std::uint32_t word) { cells_[max_grid * row + column] = word; }

    int par() const { return par_; }
    int aim() const { return aim_; }
    int size() const { return size_; }
    const char* tile_sheet_name() const { return tile_sheet_name_; }
    int start_x() const { return start_x_; }
    int start_y() const { return start_y_; }
    int start_z() const { return start_z_; }
    int tee_column() const { return tee_column_; }
    int tee_row() const { return tee_row_; }
    int exit_x() const { return exit_x_; }
    int exit_y() const { return exit_y_; }
    int exit_angle() const { return exit_angle_; }
    // The heading the ball leaves the tunnel with, 0 to 359.
    int exit_heading() const { return reduced_degrees(static_cast<long long>(exit_angle_) + 90); }

    // An angle in whole degrees brought into 0 to 359, whatever its sign.
    static int reduced_degrees(long long degrees);

protected:
    int damaged(const char* reason);

    const char* error_reason_ = "";
    int par_ = -1;
    char tile_sheet_name_[260] = {};
    int exit_x_ = 0;
    int exit_y_ = 0;
    int exit_angle_ = -1;
    int size_ = 0;
    int tee_column_ = 0;
    int tee_row_ = 0;
    int start_x_ = 0;
    int start_y_ = 0;
    int start_z_ = 0;
    int aim_ = 90;
    std::uint32_t cells_[max_grid * max_grid] = {};
};

/*
 * Reads a hole map through g_hole_map and prints its result code, then either one error line or
 * the header values and every cell, returning 1 on error and 0 otherwise.
 */
#include <cstdio>

#include "g_hole_map.h"
#include "lab.h"

// Prints a map's header, derived positions and cells as "key: value" lines.
int lab_map(const std::string& file)
{
    g_hole_map map;
    int result = map.read_map(file.c_str());
    std::printf("file: %s\nresult: %d\n", file.c_str(), result);
    if (result != 0) {
        const char* why = map.error_reason();
        // For codes 104, 106 and 103 the map's own reason is replaced by this text.
        if (result == 104)
            why = "not found in the package or on disk";
        else if (result == 106)
            why = "the file could not be read whole";
        else if (result == 103)
            why = "out of memory";
        std::printf("error: %s\n", why);
        return 1;
    }
    std::printf("par: %d\ntile_sheet: %s\nsize: %d\n", map.par(), map.tile_sheet_name(), map.size());
    std::printf("tee: %d,%d\naim: %d\n", map.tee_column(), map.tee_row(), map.aim());
    std::printf("ball_start: %d,%d,%d\n", map.start_x(), map.start_y(), map.start_z());
    std::printf("tunnel_exit: %d,%d\nexit_heading: %d\n", map.exit_x(), map.exit_y(), map.exit_heading());
    std::printf("cells: height kind column, row by row\n");
    for (int j = 0; j < map.size(); ++j) {
        std::printf("row %2d:", j);
        for (int i = 0; i < map.size(); ++i) {
            std::uint32_t c = map.cell(i, j);
            // Each cell prints as level, kind and a column letter: level 2, kind 1, column 3
            // prints " 21d".
            std::printf(" %d%d%c", cell_level(c), cell_kind(c), 'a' + cell_column(c));
        }
        std::printf("\n");
    }
    return 0;
}

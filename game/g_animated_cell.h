#pragma once

#include "f_object_listable.h"

class g_hole;

// A cell whose picture cycles through the sixteen animation frames of the tile sheet.
class g_animated_cell : public f_object_listable {
public:
    g_animated_cell(g_hole* hole, int column, int row) : hole(hole), column(column), row(row) {}
    ~g_animated_cell() override;

    g_hole* hole;
    int column;
    int row;
};

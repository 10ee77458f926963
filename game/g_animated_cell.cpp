/*
 * Gives the cell an out-of-line destructor that does nothing beyond the default.
 */
#include "g_animated_cell.h"

g_animated_cell::~g_animated_cell() = default;

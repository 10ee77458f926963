/*
 * Gives the display its out-of-line destructor; constructors and all behaviour come from the
 * platform base.
 */
#include "f_display.h"

f_display::~f_display() = default;

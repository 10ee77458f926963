/*
 * Gives the crash handler its out-of-line destructor; the rest comes from its platform base class.
 */
#include "f_crash_handler.h"

f_crash_handler::~f_crash_handler() = default;

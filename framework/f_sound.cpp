/*
 * Passes the display to the platform sound layer and adds nothing more.
 */
#include "f_sound.h"

f_sound::f_sound(f_display_platform* display) : f_sound_platform(display) {}

f_sound::~f_sound() = default;

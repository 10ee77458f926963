#pragma once

#include <string>

#include "xm_writer.h"

// The synthesised instruments the pieces can name, by sound name ("plucked_bass", "kick" ...).
// Every melodic sample is tuned so that the note c4 sounds at 261.63 Hz; drums play their
// natural pitch at c4. False for a name that is no instrument.
bool make_music_instrument(const std::string& sound, xm::instrument& out);

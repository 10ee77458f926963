#pragma once

#include <vector>

#include "package_writer.h"

// A sound as samples in -1 .. 1 at 44100 Hz, mono.
using sound_samples = std::vector<double>;
constexpr int sample_rate = 44100;

// Encodes samples as a 16-bit mono PCM WAV file; values are clamped to the 16-bit range.
byte_buffer encode_wav(const sound_samples& samples);

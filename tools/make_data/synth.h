#pragma once

#include "random_sequence.h"
#include "wav_writer.h"

// Building blocks of the synthesised effects; times in seconds, frequencies in Hz.
namespace synth {

sound_samples silence(double seconds);
// A struck mode: a sine that starts at once and dies away exponentially (decay = time to 1/e).
void add_mode(sound_samples& s, double start, double frequency, double decay, double amplitude);
// A sine whose frequency glides from f0 to f1 over its length, with a smooth envelope.
void add_chirp(sound_samples& s, double start, double length, double f0, double f1, double amplitude);
// White noise with a short attack and an exponential decay, low-passed at cutoff.
void add_noise(sound_samples& s, random_sequence& random, double start, double attack, double decay,
               double amplitude, double cutoff);

// Filters over the whole sound.
void low_pass(sound_samples& s, double cutoff);
void high_pass(sound_samples& s, double cutoff);
// A resonant band-pass whose centre moves from f0 to f1 (exponentially) over the sound.
void band_pass_sweep(sound_samples& s, double f0, double f1, double q);
// A feedback comb: the ring of a tube of the given delay.
void comb(sound_samples& s, double delay, double feedback);

// Ends the sound in silence over the last `seconds`, then scales its peak to `peak`.
void finish(sound_samples& s, double fade, double peak);

} // namespace synth

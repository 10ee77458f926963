/*
 * Builds mono effect sounds in sound_samples buffers. silence allocates a zeroed buffer, the add_
 * functions mix sources into it from a start time, the filters rewrite the whole buffer in place,
 * and finish fades the tail and normalises the peak. No function resizes the buffer, so any part
 * of a source past its end is dropped. finish scales by the peak it finds, so it belongs last.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double tau = 2 * M_PI;

std::size_t index_of(double t)
{
    // Negative times clamp to sample 0 and the product truncates, so 2.9 samples' worth becomes
    // index 2.
    return static_cast<std::size_t>(std::max(0.0, t) * sample_rate);
}

} // namespace

sound_samples silence(double seconds)
{
    return sound_samples(index_of(seconds), 0.0);
}

void add_mode(sound_samples& s, double start, double frequency, double decay, double amplitude)
{
    for (std::size_t i = index_of(start); i < s.size(); ++i) {
        double t = static_cast<double>(i) / sample_rate - start;
        // The envelope only falls, so once it is under 1e-4 (about 9.2 decay times) nothing later
        // matters and the loop stops early.
        double e = std::exp(-t / decay);
        if (e < 1e-4)
            break;
        // A few samples of attack keep the start from clicking.
        double attack = std::min(1.0, t * sample_rate / 12);
        s[i] += amplitude * e * attack * std::sin(tau * frequency * t);
    }
}

void add_chirp(sound_samples& s, double start, double length, double f0, double f1, double amplitude)
{
    double phase = 0;
    std::size_t end = std::min(s.size(), index_of(start + length));
    for (std::size_t i = index_of(start); i < end; ++i) {
        double u = (static_cast<double>(i) / sample_rate - start) / length;
        // Exponential glide: with f0 200 and f1 800, the midpoint (u 0.5) plays 400. Phase is
        // summed per sample rather than computed from t, so the changing frequency never makes the
        // wave jump.
        double f = f0 * std::pow(f1 / f0, u);
        phase += tau * f / sample_rate;
        s[i] += amplitude * std::sin(M_PI * u) * std::sin(phase);
    }
}

void add_noise(sound_samples& s, random_sequence& random, double start, double attack, double decay,
               double amplitude, double cutoff)
{
    double a = 1 - std::exp(-tau * cutoff / sample_rate);
    double y = 0;
    for (std::size_t i = index_of(start); i < s.size(); ++i) {
        double t = static_cast<double>(i) / sample_rate - start;
        double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        // Only tested after the attack, since the ramp starts at 0 and would otherwise end the
        // loop at once.
        if (t > attack && env < 1e-4)
            break;
        y += a * (random.uniform(-1, 1) - y);
        s[i] += amplitude * env * y;
    }
}

void low_pass(sound_samples& s, double cutoff)
{
    double a = 1 - std::exp(-tau * cutoff / sample_rate);
    double y = 0;
    for (double& v : s) {
        y += a * (v - y);
        v = y;
    }
}

void high_pass(sound_samples& s, double cutoff)
{
    double a = std::exp(-tau * cutoff / sample_rate);
    double previous_in = 0, y = 0;
    for (double& v : s) {
        y = a * (y + v - previous_in);
        previous_in = v;
        v = y;
    }
}

void band_pass_sweep(sound_samples& s, double f0, double f1, double q)
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Coefficients are recomputed every sample because the centre moves; the filter history
        // carries across the changes.
        double u = static_cast<double>(i) / s.size();
        double f = f0 * std::pow(f1 / f0, u);
        double w = tau * f / sample_rate;
        double alpha = std::sin(w) / (2 * q);
        double a0 = 1 + alpha;
        double b0 = alpha / a0, b2 = -alpha / a0;
        double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
        double x = s[i];
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        s[i] = y;
    }
}

void comb(sound_samples& s, double delay, double feedback)
{
    // At least one sample, so a zero delay never feeds a sample into itself. The forward loop
    // reads samples already fed back, giving repeats every d samples, each scaled by feedback once
    // more.
    std::size_t d = std::max<std::size_t>(1, index_of(delay));
    for (std::size_t i = d; i < s.size(); ++i)
        s[i] += feedback * s[i - d];
}

void finish(sound_samples& s, double fade, double peak)
{
    std::size_t n = std::min(s.size(), index_of(fade));
    // k 0 is the last sample: with n 4 the last four samples scale by 0, 1/4, 2/4 and 3/4.
    for (std::size_t k = 0; k < n; ++k)
        s[s.size() - 1 - k] *= static_cast<double>(k) / n;
    double top = 0;
    for (double v : s)
        top = std::max(top, std::abs(v));
    // A silent buffer is left as it is instead of dividing by zero.
    if (top > 0) {
        for (double& v : s)
            v *= peak / top;
    }
}

} // namespace synth

// Instruments for the music modules, synthesised: each sample is a short onset that settles
// into a waveform repeating exactly over its loop (every partial makes whole cycles in it),
// so that a held note loops without a seam; the module's volume envelope shapes the note.
#include "music_instruments.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "synth.h"

namespace {

constexpr double tau = 2 * M_PI;
constexpr double c4_frequency = 261.6256;
// The sample rate at which the format plays note 49 of a sample with no relative note.
constexpr double base_rate = 8363;
constexpr double full_scale = 32767;
// Samples peak a little under full scale; the mix is balanced by the volumes.
constexpr double sample_peak = 0.9;
constexpr double c2_frequency = c4_frequency / 4;
constexpr double c3_frequency = c4_frequency / 2;
constexpr double c5_frequency = c4_frequency * 2;

// A looped tone's sample rate and loop length: the loop holds `cycles` periods of the
// fundamental and lasts about cycles / frequency seconds at about the wanted rate.
struct loop_timing {
    double rate;
    int frames;
};

loop_timing timing_for(double frequency, int cycles, double wanted_rate)
{
    int frames = static_cast<int>(std::lround(cycles * wanted_rate / frequency));
    return {frames * frequency / cycles, frames};
}

// One oscillator: harmonic amplitudes, whole cycles of its fundamental per loop.
struct oscillator {
    int cycles;
    double level;
};

// The steady part of a tone: sum over oscillators and harmonics (amplitude of harmonic h
// from `spectrum`), each with a fixed phase drawn from `random`. Harmonics whose frequency
// passes `top` are left out, so the tone stays clear of aliasing when played higher.
std::vector<double> periodic_tone(const loop_timing& loop, const std::vector<oscillator>& oscillators,
                                  const std::function<double(int)>& spectrum, double top, int frames,
                                  random_sequence& random, const std::function<double(int, double)>& onset = nullptr)
{
    std::vector<double> out(static_cast<std::size_t>(frames), 0.0);
    for (const oscillator& o : oscillators) {
        double fundamental = o.cycles * loop.rate / loop.frames;
        for (int h = 1; h * fundamental < top; ++h) {
            double amplitude = o.level * spectrum(h);
            double phase = random.uniform(0, tau);
            if (amplitude == 0)
                continue;
            double step = tau * h * o.cycles / loop.frames;
            for (int i = 0; i < frames; ++i) {
                double t = i / loop.rate;
                double shape = onset ? onset(h, t) : 1.0;
                out[static_cast<std::size_t>(i)] += amplitude * shape * std::sin(step * i + phase);
            }
        }
    }
    return out;
}

// Onset weight of a harmonic that starts `boost` times louder and settles to 1 by `settle`
// seconds, faster for higher harmonics; exactly 1 from `settle` on.
std::function<double(int, double)> settling(double boost, double settle, double speed)
{
    return [=](int h, double t) {
        if (t >= settle)
            return 1.0;
        double u = 1 - t / settle;
        return 1 + (boost - 1) * std::exp(-t * speed * std::sqrt(h)) * u * u;
    };
}

// Makes a sample of the frames: scaled to the common peak, tuned so that the note c4 plays
// `frequency` (the pitch the frames have at `rate`) as 261.63 Hz.
xm::sample tuned_sample(const std::string& name, const std::vector<double>& frames, double rate, double frequency,
                        int loop_start, int loop_length)
{
    xm::sample s;
    s.name = name;
    double top = 0;
    for (double v : frames)
        top = std::max(top, std::abs(v));
    double scale = top > 0 ? sample_peak * full_scale / top : 0;
    s.frames.reserve(frames.size());
    for (double v : frames)
        s.frames.push_back(static_cast<std::int16_t>(std::lround(v * scale)));
    double semitones = 12 * std::log2(c4_frequency * rate / (base_rate * frequency));
    s.relative_note = static_cast<int>(std::lround(semitones));
    s.finetune = std::clamp(static_cast<int>(std::lround((semitones - s.relative_note) * 128)), -128, 127);
    s.loop_start = loop_start;
    s.loop_length = loop_length;
    return s;
}

// Every note starts from silence: the mixer starts a sample at its first frame without a
// ramp, so a sample that began mid-wave would click.
constexpr double fade_in_seconds = 0.003;

void fade_in(std::vector<double>& frames, double rate)
{
    std::size_t n = std::min(frames.size(), static_cast<std::size_t>(fade_in_seconds * rate));
    for (std::size_t i = 0; i < n; ++i)
        frames[i] *= static_cast<double>(i) / n;
}

// A looped instrument: an onset of `onset_seconds` (at least the fade-in), then one loop.
xm::sample looped_sample(const std::string& name, const loop_timing& loop, double frequency, double onset_seconds,
                         std::vector<double> (*make)(const loop_timing&, int frames))
{
    int onset = static_cast<int>(std::max(onset_seconds, fade_in_seconds) * loop.rate);
    std::vector<double> frames = make(loop, onset + loop.frames);
    fade_in(frames, loop.rate);
    return tuned_sample(name, frames, loop.rate, frequency, onset, loop.frames);
}

// Low-passed noise at `rate` with a short attack and an exponential decay (seconds).
std::vector<double> noise_burst(random_sequence& random, int frames, double rate, double attack, double decay,
                                double cutoff)
{
    std::vector<double> out(static_cast<std::size_t>(frames), 0.0);
    double a = 1 - std::exp(-tau * cutoff / rate);
    double y = 0;
    for (int i = 0; i < frames; ++i) {
        double t = i / rate;
        double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        y += a * (random.uniform(-1, 1) - y);
        out[static_cast<std::size_t>(i)] = env * y;
    }
    return out;
}

// Adds `burst` scaled by `level`, fading it out (squared) by `settle` seconds.
void add_fading(std::vector<double>& out, const std::vector<double>& burst, double rate, double settle, double level)
{
    for (std::size_t i = 0; i < out.size() && i < burst.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        if (t >= settle)
            break;
        double u = 1 - t / settle;
        out[i] += level * burst[i] * u * u;
    }
}

std::vector<double> bass_frames(const loop_timing& loop, int frames)
{
    random_sequence random(101);
    auto dull = [](int h) { return h == 1 ? 1.0 : h == 2 ? 0.4 : h == 3 ? 0.16 : h == 4 ? 0.06 : 0.02 / h; };
    auto bright = [](int h) { return 1.0 / h; };
    // The pluck: every harmonic starts at its bright level and decays to the dull one.
    double settle = 0.3;
    std::vector<double> out(static_cast<std::size_t>(frames), 0.0);
    double fundamental = loop.rate / loop.frames;
    for (int h = 1; h * fundamental < 0.3 * loop.rate && h <= 30; ++h) {
        double phase = random.uniform(0, tau);
        for (int i = 0; i < frames; ++i) {
            double t = i / loop.rate;
            double mix = 0;
            if (t < settle) {
                double u = 1 - t / settle;
                mix = std::exp(-t * (8 + 2.5 * h)) * u * u;
            }
            double a = dull(h) * (1 - mix) + bright(h) * mix;
            out[static_cast<std::size_t>(i)] += a * std::sin(tau * h * i / loop.frames + phase);
        }
    }
    // A soft thump of the finger.
    add_fading(out, noise_burst(random, frames, loop.rate, 0.0005, 0.004, 1500), loop.rate, settle, 0.5);
    return out;
}

// Bass plucked with a finger: bright at the attack, round when it rings.
xm::instrument plucked_bass()
{
    xm::instrument in;
    in.name = "plucked bass";
    loop_timing loop = timing_for(c2_frequency, 1, 16000);
    in.wave = looped_sample("plucked bass", loop, c2_frequency, 0.3, bass_frames);
    in.volume.points = {{0, 64}, {6, 52}, {24, 40}, {70, 26}, {150, 13}, {270, 5}, {420, 0}};
    in.fadeout = 0x0C00;
    return in;
}

std::vector<double> lead_frames(const loop_timing& loop, int frames)
{
    random_sequence random(102);
    // A pulse-like wave (odd harmonics strong) and a detuned copy a whole cycle apart per loop.
    auto pulse = [](int h) { return (h % 2 ? 1.0 : 0.45) / h; };
    int c = static_cast<int>(std::lround(loop.frames * c5_frequency / loop.rate));
    return periodic_tone(loop, {{c, 1.0}, {c + 1, 0.6}}, pulse, 0.32 * loop.rate, frames, random,
                         settling(1.6, 0.08, 40));
}

// A bright, singing lead with a touch of vibrato.
xm::instrument bright_lead()
{
    xm::instrument in;
    in.name = "bright lead";
    loop_timing loop = timing_for(c5_frequency, 128, 22050);
    in.wave = looped_sample("bright lead", loop, c5_frequency, 0.08, lead_frames);
    in.volume.points = {{0, 0}, {2, 64}, {10, 50}, {40, 44}};
    in.volume.sustain = 3;
    in.fadeout = 0x0900;
    in.vibrato_sweep = 40;
    in.vibrato_depth = 4;
    in.vibrato_rate = 14;
    return in;
}

std::vector<double> keys_frames(const loop_timing& loop, int frames)
{
    random_sequence random(103);
    auto steady = [](int h) { return h == 1 ? 1.0 : h == 2 ? 0.2 : h == 3 ? 0.07 : h == 4 ? 0.03 : 0.0; };
    int c = static_cast<int>(std::lround(loop.frames * c4_frequency / loop.rate));
    std::vector<double> out = periodic_tone(loop, {{c, 1.0}}, steady, 0.3 * loop.rate, frames, random);
    // The struck tine: upper partials that ring only at the attack.
    const double partials[][3] = {{2, 0.45, 0.25}, {3, 0.25, 0.12}, {7.02, 0.3, 0.05}, {11.1, 0.12, 0.02}};
    double settle = frames / loop.rate - loop.frames / loop.rate;
    for (auto& p : partials) {
        double f = p[0] * c4_frequency;
        for (int i = 0; i < frames; ++i) {
            double t = i / loop.rate;
            if (t >= settle)
                break;
            double u = 1 - t / settle;
            out[static_cast<std::size_t>(i)] += p[1] * std::exp(-t / p[2]) * u * u * std::sin(tau * f * t);
        }
    }
    return out;
}

// Soft electric keys for chords: a bell-like attack over a round tone.
xm::instrument keys()
{
    xm::instrument in;
    in.name = "keys";
    loop_timing loop = timing_for(c4_frequency, 64, 22050);
    in.wave = looped_sample("keys", loop, c4_frequency, 0.35, keys_frames);
    in.volume.points = {{0, 64}, {8, 50}, {40, 38}, {120, 26}, {260, 14}, {420, 6}, {600, 0}};
    in.fadeout = 0x0E00;
    return in;
}

std::vector<double> pad_frames(const loop_timing& loop, int frames)
{
    random_sequence random(104);
    int c = static_cast<int>(std::lround(loop.frames * c4_frequency / loop.rate));
    auto soft_saw = [](int h) {
        double f = h * c4_frequency;
        return 1.0 / h / (1 + (f / 900) * (f / 900));
    };
    return periodic_tone(loop, {{c, 1.0}, {c + 1, 0.8}, {c - 1, 0.8}}, soft_saw, 0.3 * loop.rate, frames, random);
}

// A warm pad of three detuned voices, slow to rise and to fade.
xm::instrument warm_pad()
{
    xm::instrument in;
    in.name = "warm pad";
    loop_timing loop = timing_for(c4_frequency, 100, 22050);
    in.wave = looped_sample("warm pad", loop, c4_frequency, 0, pad_frames);
    in.volume.points = {{0, 20}, {24, 64}, {90, 54}};
    in.volume.sustain = 2;
    in.fadeout = 0x0300;
    return in;
}

std::vector<double> mallet_frames(const loop_timing& loop, int frames)
{
    random_sequence random(105);
    auto sine = [](int h) { return h == 1 ? 1.0 : h == 2 ? 0.04 : 0.0; };
    std::vector<double> out = periodic_tone(loop, {{1, 1.0}}, sine, 0.3 * loop.rate, frames, random);
    double f = loop.rate / loop.frames;
    double settle = frames / loop.rate - loop.frames / loop.rate;
    // A wooden bar: a strong overtone near the fourth harmonic and a knock.
    const double partials[][3] = {{3.93, 0.5, 0.035}, {9.7, 0.15, 0.01}};
    for (auto& p : partials) {
        for (int i = 0; i < frames; ++i) {
            double t = i / loop.rate;
            if (t >= settle)
                break;
            double u = 1 - t / settle;
            out[static_cast<std::size_t>(i)] += p[1] * std::exp(-t / p[2]) * u * u * std::sin(tau * p[0] * f * t);
        }
    }
    add_fading(out, noise_burst(random, frames, loop.rate, 0.0003, 0.002, 3000), loop.rate, settle, 0.25);
    return out;
}

// A soft wooden mallet.
xm::instrument mallet()
{
    xm::instrument in;
    in.name = "mallet";
    loop_timing loop = timing_for(c5_frequency, 1, 22050);
    in.wave = looped_sample("mallet", loop, c5_frequency, 0.2, mallet_frames);
    in.volume.points = {{0, 64}, {6, 40}, {20, 20}, {50, 8}, {90, 0}};
    in.fadeout = 0x1000;
    return in;
}

std::vector<double> flute_frames(const loop_timing& loop, int frames)
{
    random_sequence random(106);
    auto breathy = [](int h) { return h == 1 ? 1.0 : h == 2 ? 0.14 : h == 3 ? 0.07 : h == 4 ? 0.02 : 0.0; };
    std::vector<double> out = periodic_tone(loop, {{1, 1.0}}, breathy, 0.3 * loop.rate, frames, random);
    double settle = frames / loop.rate - loop.frames / loop.rate;
    // Breath at the start of the note, gone when the tone has settled.
    add_fading(out, noise_burst(random, frames, loop.rate, 0.01, 0.05, 2500), loop.rate, settle, 0.35);
    return out;
}

// A soft, breathy lead for the quiet tune.
xm::instrument soft_lead()
{
    xm::instrument in;
    in.name = "soft lead";
    loop_timing loop = timing_for(c5_frequency, 1, 22050);
    in.wave = looped_sample("soft lead", loop, c5_frequency, 0.15, flute_frames);
    in.volume.points = {{0, 0}, {8, 56}, {24, 48}};
    in.volume.sustain = 2;
    in.fadeout = 0x0500;
    in.vibrato_sweep = 60;
    in.vibrato_depth = 5;
    in.vibrato_rate = 10;
    return in;
}

std::vector<double> round_bass_frames(const loop_timing& loop, int frames)
{
    random_sequence random(107);
    auto round = [](int h) { return h == 1 ? 1.0 : h == 2 ? 0.22 : h == 3 ? 0.06 : 0.0; };
    return periodic_tone(loop, {{1, 1.0}}, round, 0.3 * loop.rate, frames, random, settling(2.2, 0.12, 30));
}

// A round, soft bass.
xm::instrument round_bass()
{
    xm::instrument in;
    in.name = "round bass";
    loop_timing loop = timing_for(c2_frequency, 1, 11025);
    in.wave = looped_sample("round bass", loop, c2_frequency, 0.12, round_bass_frames);
    in.volume.points = {{0, 0}, {2, 64}, {20, 54}, {80, 42}, {200, 28}, {400, 14}, {640, 0}};
    in.fadeout = 0x0C00;
    return in;
}

// Drums are one-shot samples that end in silence; they play their natural pitch at c4.
xm::instrument drum(const std::string& name, const sound_samples& frames, double rate)
{
    xm::instrument in;
    in.name = name;
    std::vector<double> v(frames.begin(), frames.end());
    in.wave = tuned_sample(name, v, rate, c4_frequency, 0, 0);
    return in;
}

// Resamples a sound made at 44100 Hz to `rate` by taking the nearest frame (the sounds are
// low-passed below the new rate's limit first).
sound_samples at_rate(const sound_samples& s, double rate)
{
    sound_samples out;
    for (double t = 0; t * sample_rate < s.size(); t += 1 / rate)
        out.push_back(s[static_cast<std::size_t>(t * sample_rate)]);
    return out;
}

void fade_end(sound_samples& s, double seconds)
{
    std::size_t n = std::min(s.size(), static_cast<std::size_t>(seconds * sample_rate));
    for (std::size_t k = 0; k < n; ++k)
        s[s.size() - 1 - k] *= static_cast<double>(k) / n;
}

// A sine that falls in pitch, with a short click: a kick drum.
xm::instrument kick()
{
    random_sequence random(201);
    sound_samples s = synth::silence(0.35);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / sample_rate;
        double f = 47 + 115 * std::exp(-t / 0.028);
        phase += tau * f / sample_rate;
        double attack = std::min(1.0, t / 0.001);
        s[i] = attack * std::exp(-t / 0.11) * std::sin(phase);
    }
    synth::add_noise(s, random, 0, 0.0003, 0.003, 0.35, 4000);
    synth::low_pass(s, 8000);
    fade_end(s, 0.05);
    return drum("kick", at_rate(s, 22050), 22050);
}

// Filtered noise over a low knock: a snare.
xm::instrument snare()
{
    random_sequence random(202);
    sound_samples s = synth::silence(0.3);
    synth::add_mode(s, 0, 185, 0.045, 0.6);
    synth::add_mode(s, 0, 330, 0.03, 0.35);
    sound_samples rattle = synth::silence(0.3);
    synth::add_noise(rattle, random, 0, 0.001, 0.08, 1.0, 9000);
    synth::high_pass(rattle, 1400);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += rattle[i];
    synth::low_pass(s, 9000);
    fade_end(s, 0.06);
    return drum("snare", at_rate(s, 22050), 22050);
}

// Metallic noise: square waves at clashing ratios and hiss, high-passed.
sound_samples hat(double decay, double seconds, std::uint64_t seed)
{
    random_sequence random(seed);
    sound_samples s = synth::silence(seconds);
    const double ratios[] = {1.0, 1.483, 1.932, 2.546, 2.63, 3.897};
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / sample_rate;
        double v = 0;
        for (double r : ratios)
            v += std::sin(tau * 317 * r * t) > 0 ? 1 : -1;
        s[i] = v / 6 * 0.6 + random.uniform(-1, 1) * 0.6;
        double attack = std::min(1.0, t / 0.0008);
        s[i] *= attack * std::exp(-t / decay);
    }
    synth::high_pass(s, 6500);
    synth::high_pass(s, 6500);
    fade_end(s, seconds * 0.3);
    return s;
}

xm::instrument closed_hat()
{
    return drum("closed hat", hat(0.022, 0.1, 203), sample_rate);
}

xm::instrument open_hat()
{
    return drum("open hat", at_rate(hat(0.14, 0.42, 204), 32000), 32000);
}

// A tuned drum (c3 at c4's place is not needed: toms are played at their written pitch).
xm::instrument tom()
{
    random_sequence random(205);
    sound_samples s = synth::silence(0.45);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / sample_rate;
        double f = c3_frequency * (1 + 0.3 * std::exp(-t / 0.04));
        phase += tau * f / sample_rate;
        double attack = std::min(1.0, t / 0.001);
        s[i] = attack * std::exp(-t / 0.15) * std::sin(phase);
    }
    synth::add_noise(s, random, 0, 0.0005, 0.012, 0.25, 2500);
    fade_end(s, 0.08);
    sound_samples low = at_rate(s, 22050);
    xm::instrument in;
    in.name = "tom";
    in.wave = tuned_sample("tom", std::vector<double>(low.begin(), low.end()), 22050, c3_frequency, 0, 0);
    return in;
}

// A soft shaker: band-limited noise that swells and fades.
xm::instrument shaker()
{
    random_sequence random(206);
    sound_samples s = synth::silence(0.16);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / sample_rate;
        double env = t < 0.025 ? (t / 0.025) * (t / 0.025) : std::exp(-(t - 0.025) / 0.03);
        s[i] = env * random.uniform(-1, 1);
    }
    synth::high_pass(s, 3500);
    synth::low_pass(s, 11000);
    fade_end(s, 0.04);
    return drum("shaker", at_rate(s, 32000), 32000);
}

// A rim click: two short woody modes.
xm::instrument rim()
{
    random_sequence random(207);
    sound_samples s = synth::silence(0.08);
    synth::add_mode(s, 0, 1720, 0.012, 0.7);
    synth::add_mode(s, 0, 880, 0.018, 0.4);
    synth::add_noise(s, random, 0, 0.0002, 0.0015, 0.4, 6000);
    fade_end(s, 0.02);
    return drum("rim", at_rate(s, 32000), 32000);
}

} // namespace

bool make_music_instrument(const std::string& sound, xm::instrument& out)
{
    const struct {
        const char* name;
        xm::instrument (*make)();
    } sounds[] = {
        {"plucked_bass", plucked_bass}, {"bright_lead", bright_lead}, {"keys", keys},
        {"warm_pad", warm_pad},         {"mallet", mallet},           {"soft_lead", soft_lead},
        {"round_bass", round_bass},     {"kick", kick},               {"snare", snare},
        {"closed_hat", closed_hat},     {"open_hat", open_hat},       {"tom", tom},
        {"shaker", shaker},             {"rim", rim},
    };
    for (auto& s : sounds) {
        if (sound == s.name) {
            out = s.make();
            return true;
        }
    }
    return false;
}

// The nine effects, synthesised: short 16-bit mono sounds at 44.1 kHz, each under a second.
#include "families.h"
#include "synth.h"

using namespace synth;

namespace {

// Peaks stay a little under full scale so no effect clips when it is mixed or converted.
constexpr double loud = 0.89;

sound_samples click()
{
    sound_samples s = silence(0.06);
    add_mode(s, 0, 1900, 0.005, 0.7);
    add_mode(s, 0, 3300, 0.003, 0.3);
    add_mode(s, 0, 900, 0.008, 0.25);
    low_pass(s, 6000);
    finish(s, 0.01, 0.55);
    return s;
}

// A putter's face meeting the ball: a short, bright "tock".
sound_samples club()
{
    random_sequence random(11);
    sound_samples s = silence(0.25);
    add_noise(s, random, 0, 0.0005, 0.003, 0.6, 7000);
    add_mode(s, 0, 2650, 0.016, 0.6);
    add_mode(s, 0, 4150, 0.009, 0.3);
    add_mode(s, 0, 1240, 0.028, 0.35);
    add_mode(s, 0, 6300, 0.005, 0.15);
    add_mode(s, 0, 165, 0.03, 0.3);
    high_pass(s, 80);
    finish(s, 0.05, loud);
    return s;
}

// The ball knocking on a wooden border: low, dull modes that die fast.
sound_samples hit_border()
{
    random_sequence random(12);
    sound_samples s = silence(0.3);
    add_noise(s, random, 0, 0.0005, 0.004, 0.45, 3000);
    add_mode(s, 0, 385, 0.035, 0.8);
    add_mode(s, 0, 830, 0.024, 0.5);
    add_mode(s, 0, 1480, 0.013, 0.35);
    add_mode(s, 0, 2330, 0.007, 0.2);
    high_pass(s, 60);
    finish(s, 0.06, loud);
    return s;
}

// A splash: a plop, a burst of water and a few rising bubbles.
sound_samples hit_water()
{
    random_sequence random(13);
    sound_samples s = silence(0.8);
    add_chirp(s, 0, 0.07, 260, 110, 0.6);
    sound_samples spray = silence(0.8);
    add_noise(spray, random, 0.005, 0.012, 0.16, 0.9, 5000);
    add_noise(spray, random, 0.04, 0.03, 0.22, 0.35, 1200);
    low_pass(spray, 3500);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += spray[i];
    for (int k = 0; k < 14; ++k) {
        double start = random.uniform(0.03, 0.55);
        double f = random.uniform(500, 1400);
        add_chirp(s, start, random.uniform(0.025, 0.06), f, f * 2.2, random.uniform(0.08, 0.22) * (1 - start));
    }
    high_pass(s, 50);
    finish(s, 0.15, loud);
    return s;
}

// A sandy thud: a soft low knock under grainy noise.
sound_samples hit_sand()
{
    random_sequence random(14);
    sound_samples s = silence(0.35);
    add_mode(s, 0, 95, 0.05, 0.7);
    add_mode(s, 0, 210, 0.025, 0.3);
    add_noise(s, random, 0, 0.003, 0.07, 0.7, 900);
    sound_samples grains = silence(0.35);
    for (int k = 0; k < 90; ++k) {
        double t = random.uniform(0, 0.22);
        t = t * t / 0.22;
        add_mode(grains, t, random.uniform(2500, 6000), 0.0008, random.uniform(0.05, 0.2) * (1 - t / 0.3));
    }
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += grains[i];
    high_pass(s, 40);
    finish(s, 0.08, loud * 0.9);
    return s;
}

// The ball rolling down into a tube: a hollow rumble falling in pitch, then a knock.
sound_samples tunnel_in()
{
    random_sequence random(15);
    sound_samples s = silence(0.7);
    add_noise(s, random, 0, 0.06, 0.25, 1.0, 4000);
    band_pass_sweep(s, 1100, 240, 6);
    comb(s, 0.0045, 0.6);
    finish(s, 0.25, 1.0);
    add_mode(s, 0.42, 120, 0.06, 0.35);
    add_mode(s, 0.42, 460, 0.03, 0.15);
    high_pass(s, 60);
    finish(s, 0.12, loud);
    return s;
}

// The ball shooting out of a tube: a hollow rush rising in pitch and a small pop.
sound_samples tunnel_out()
{
    random_sequence random(16);
    sound_samples s = silence(0.5);
    add_noise(s, random, 0, 0.12, 0.08, 1.0, 4000);
    band_pass_sweep(s, 260, 1200, 6);
    comb(s, 0.0035, 0.55);
    finish(s, 0.2, 1.0);
    add_mode(s, 0.17, 880, 0.02, 0.4);
    add_mode(s, 0.17, 300, 0.03, 0.3);
    high_pass(s, 60);
    finish(s, 0.1, loud);
    return s;
}

// The ball dropping into the cup: a drop, then bounces coming ever quicker and softer.
sound_samples holed()
{
    random_sequence random(17);
    sound_samples s = silence(0.85);
    add_mode(s, 0, 620, 0.03, 0.6);
    add_mode(s, 0, 1500, 0.018, 0.35);
    add_mode(s, 0, 140, 0.04, 0.4);
    double t = 0.12, gap = 0.11, amplitude = 0.75;
    while (amplitude > 0.05 && t < 0.7) {
        double bend = random.uniform(0.95, 1.05);
        add_mode(s, t, 2250 * bend, 0.011, amplitude);
        add_mode(s, t, 3450 * bend, 0.007, amplitude * 0.5);
        add_mode(s, t, 930 * bend, 0.02, amplitude * 0.45);
        t += gap;
        gap *= 0.72;
        amplitude *= 0.74;
    }
    add_mode(s, t + 0.01, 180, 0.05, 0.25);
    high_pass(s, 60);
    finish(s, 0.1, loud);
    return s;
}

// A pusher: a metal clank and the ratchet of its spring.
sound_samples hit_pusher()
{
    random_sequence random(18);
    sound_samples s = silence(0.5);
    add_mode(s, 0, 110, 0.05, 0.5);
    add_noise(s, random, 0, 0.001, 0.006, 0.4, 6000);
    const double modes[][3] = {{523, 0.12, 0.35}, {1347, 0.08, 0.3}, {2473, 0.06, 0.22}, {3891, 0.04, 0.15},
                               {5107, 0.025, 0.1}};
    for (auto& m : modes)
        add_mode(s, 0.005, m[0], m[1], m[2]);
    for (int k = 0; k < 7; ++k) {
        double t = 0.09 + 0.032 * k;
        double a = 0.28 * (1 - k / 8.0);
        add_mode(s, t, 3100 + 150 * (k % 2), 0.002, a);
        add_mode(s, t, 1650, 0.004, a * 0.6);
    }
    high_pass(s, 60);
    finish(s, 0.08, loud);
    return s;
}

} // namespace

bool add_sound_effects(package_writer& package, const make_context&)
{
    const struct {
        const char* name;
        sound_samples (*make)();
    } effects[] = {
        {"sndclick.wav", click},           {"sndclub.wav", club},
        {"sndhitobs.wav", hit_border},     {"sndhitwater.wav", hit_water},
        {"sndhitsand.wav", hit_sand},      {"sndtunnelin.wav", tunnel_in},
        {"sndtunnelout.wav", tunnel_out},  {"sndholed.wav", holed},
        {"sndhittm.wav", hit_pusher},
    };
    for (auto& e : effects) {
        if (!package.add(e.name, encode_wav(e.make())))
            return false;
    }
    return true;
}

/*
 * Synthesizes notes and percussion hits as mono sample buffers. The lead, pad and bass players
 * each pick a voice by its enum kind, render it raw and scale it by a level table indexed with the
 * enum's value, so table and enum must keep the same order. The voices are built from decaying
 * sines, one sine modulating another, a noise-fed delay line, or oscillators under a held
 * envelope. Apart from the caller's Rng, state lives only within a call; every noise draw advances
 * that Rng, so the order of calls affects the sound.
 */
#include "tools/assetgen/sounds/Instruments.h"

#include <algorithm>
#include <cmath>

namespace assetgen::sound {

namespace {

// One sine partial at `ratio` times the fundamental, fading by exp(-t / decay).
struct Partial {
    double ratio;
    double gain;
    double decay;
};

Mono struck(double hz, const std::vector<Partial>& partials, double attack, double seconds) {
    Mono out(framesFor(seconds));
    const double nyquist = kSampleRate * 0.45;
    for (const Partial& p : partials) {
        // A partial above half the sample rate would fold back as a wrong pitch, so those from
        // 0.45 of the rate up are left out. High marimba notes lose their 9.2 partial first.
        if (hz * p.ratio >= nyquist) {
            continue;
        }
        Osc osc(hz * p.ratio);
        PercEnv env(attack, p.decay);
        const auto gain = static_cast<float>(p.gain);
        for (float& v : out) {
            v += osc.sine() * env.next() * gain;
        }
    }
    return out;
}

// A soft noise tick for the strike of a mallet or a hammer.
void addStrike(Mono& out, double centreHz, double level, double seconds, Rng& rng) {
    Svf bp(centreHz, 1.5);
    const std::size_t n = std::min(out.size(), framesFor(seconds));
    for (std::size_t i = 0; i < n; ++i) {
        const double env = 1.0 - static_cast<double>(i) / static_cast<double>(n);
        out[i] += static_cast<float>(bp.band(rng.noise()) * level * env * env);
    }
}

}  // namespace

// Bends the phase of one sine with another. A ratio that is not whole puts the extra partials off
// the harmonic series, and index sets how strong they are.
Mono fmBell(double hz, double ratio, double index, double decay, double seconds) {
    Mono out(framesFor(seconds));
    Osc mod(hz * ratio);
    double carrierPhase = 0.0;
    const double inc = hz / kSampleRate;
    PercEnv amp(0.002, decay);
    PercEnv brightness(0.0, decay * 0.35);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The modulation fades in about a third of the note's decay time, so a bright strike turns
        // mellow; the fixed part keeps some colour. For index 2.2 that floor is 0.176.
        const double idx = index * brightness.next() + index * 0.08;
        const double m = mod.sine() * idx;
        // m is in radians and sinCycles takes cycles, hence the division.
        out[i] = sinCycles(carrierPhase + m / kTwoPi) * amp.next();
        carrierPhase += inc;
        carrierPhase -= std::floor(carrierPhase);
    }
    return out;
}

// Sends a one-period noise burst round a delay line. Each pass blends neighbouring samples, which
// dulls the high harmonics sooner than the low ones, as on a real string.
Mono pluckString(double hz, double seconds, double ringSeconds, double brightness, Rng& rng) {
    Mono out(framesFor(seconds));
    // The blend in the loop delays the signal by up to half a sample, so the line is made shorter
    // to hold the pitch.
    const double period = std::max(2.0, kSampleRate / hz - 0.5);
    DelayLine line(static_cast<std::size_t>(period) + 4);
    // Loss per pass that brings the loop down by 60 dB after ringSeconds: 1.6 s at 100 Hz is 160
    // passes of about 0.958. The lower bound avoids a division by zero.
    const double rho = std::pow(10.0, -3.0 / (std::max(ringSeconds, 0.05) * hz));
    const double stretch = 0.5 + 0.45 * std::clamp(brightness, 0.0, 1.0);
    OnePole excite(300.0 + 9000.0 * brightness * brightness);
    const auto burst = static_cast<std::size_t>(period);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float x = i < burst ? excite.low(rng.noise()) : 0.0f;
        const double y =
            stretch * line.readFrac(period) + (1.0 - stretch) * line.readFrac(period + 1);
        const auto v = static_cast<float>(x + rho * y);
        line.write(v);
        out[i] = v;
    }
    // The first period is the raw burst; a short fade-in keeps the attack round.
    fadeEdges(out, 0.002, 0.02);
    return out;
}

Mono sweptNoise(double seconds, double fromHz, double toHz, double q, double attack, Rng& rng) {
    Mono out(framesFor(seconds));
    Svf bp(fromHz, q);
    const std::size_t n = out.size();
    const double attackFrames = std::max(1.0, attack * kSampleRate);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(std::max<std::size_t>(n, 1));
        // The glide is exponential, with equal time per octave, so both frequencies must be above
        // zero: from 200 to 3200 Hz it passes 800 at the halfway point. Retuning every 16 samples
        // saves work while the steps stay small.
        if (i % 16 == 0) {
            bp.set(fromHz * std::pow(toHz / fromHz, u), q);
        }
        // A straight rise, then a squared fall towards zero at the last frame, with a quarter of
        // the peak left halfway down. An attack longer than the clip never reaches the fall.
        double env = std::min(1.0, static_cast<double>(i) / attackFrames);
        if (static_cast<double>(i) >= attackFrames) {
            const double r = (static_cast<double>(i) - attackFrames) /
                             std::max(1.0, static_cast<double>(n) - attackFrames);
            env = (1.0 - r) * (1.0 - r);
        }
        out[i] = static_cast<float>(bp.band(rng.noise()) * env);
    }
    return out;
}

namespace {

Mono playLeadFull(Lead kind, double hz, double hold, Rng& rng, double ring);

}  // namespace

Mono playLead(Lead kind, double hz, double hold, Rng& rng, double ring) {
    // Levels that make every lead about equally loud over its first half second.
    static constexpr float kLevel[] = {1.0f, 0.9f, 0.95f, 6.0f, 1.15f, 1.05f, 0.9f, 0.95f};
    Mono out = playLeadFull(kind, hz, hold, rng, std::clamp(ring, 0.1, 1.0));
    scale(out, kLevel[static_cast<int>(kind)]);
    // A shortened tail stops while it still sounds: at ring 0.5 a music box note ends after 0.9 s
    // with its fundamental near 37 percent. The fade prevents a click there.
    if (ring < 1.0) {
        fadeEdges(out, 0.0, 0.08);
    }
    return out;
}

namespace {

// `ring` scales the length of the tail that is rendered, never the decay itself.
Mono playLeadFull(Lead kind, double hz, double hold, Rng& rng, double ring) {
    // MusicBox, Bell, Celesta, Marimba and Kalimba ignore hold and take their length from ring
    // alone. Pluck adds hold to its tail, and for Flute and Glass ring scales the envelope's last
    // value.
    switch (kind) {
        case Lead::MusicBox: {
            Mono out =
                struck(hz, {{1.0, 1.0, 0.9}, {2.0, 0.22, 0.4}, {3.0, 0.1, 0.25}, {5.4, 0.14, 0.05}},
                       0.001, 1.8 * ring);
            addStrike(out, 5000.0, 0.05, 0.004, rng);
            return out;
        }
        case Lead::Bell: {
            Mono out = fmBell(hz, 3.5, 2.2, 1.6, 2.8 * ring);
            Mono octave = fmBell(hz * 2.0, 1.0, 0.6, 0.6, 1.2 * ring);
            mixInto(out, octave, 0, 0.15f, false);
            return out;
        }
        case Lead::Celesta: {
            Mono out = struck(hz, {{1.0, 1.0, 1.1}, {2.0, 0.3, 0.45}, {4.0, 0.14, 0.15}}, 0.002,
                              2.0 * ring);
            addStrike(out, 3500.0, 0.04, 0.006, rng);
            return out;
        }
        case Lead::Pluck: {
            Mono out = pluckString(hz, hold + 1.4 * ring, 1.6, 0.55, rng);
            OnePole tone(4500.0);
            for (float& v : out) {
                v = tone.low(v);
            }
            return out;
        }
        case Lead::Marimba: {
            Mono out = struck(hz, {{1.0, 1.0, 0.5}, {3.93, 0.28, 0.08}, {9.2, 0.07, 0.02}}, 0.001,
                              1.2 * ring);
            addStrike(out, 2200.0, 0.08, 0.006, rng);
            return out;
        }
        case Lead::Kalimba: {
            Mono out(framesFor(1.6 * ring));
            double phase = 0.0;
            PercEnv e1(0.001, 0.75), e2(0.001, 0.3), e3(0.001, 0.05);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                // The pitch starts 1.2 percent sharp and settles within a few hundredths of a
                // second: 440 Hz begins at 445.28.
                const double f = hz * (1.0 + 0.012 * std::exp(-t / 0.01));
                phase += f / kSampleRate;
                // The phase is left to grow: wrapping it at 1 would make the 5.9 partial jump,
                // since 5.9 cycles is not a whole number.
                const double p = phase;
                out[i] = sinCycles(p) * e1.next() + 0.12f * sinCycles(2.0 * p) * e2.next() +
                         0.22f * sinCycles(5.9 * p) * e3.next();
            }
            return out;
        }
        case Lead::Flute: {
            const Adsr env{0.07, 0.25, 0.8, 0.28 * ring};
            // Buffer and envelope must use the same hold, because envc is read at every frame of
            // out. The other sustained voices pair them the same way.
            Mono out(framesFor(env.length(hold)));
            const Mono envc = env.curve(hold);
            double phase = 0.0;
            Svf breath(hz * 2.0, 2.5);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                // No vibrato for the first 0.25 s, then a rise over 0.4 s to 0.4 percent, so short
                // notes stay steady. At 0.45 s the depth is 0.002.
                const double depth = 0.004 * std::clamp((t - 0.25) / 0.4, 0.0, 1.0);
                const double f = hz * (1.0 + depth * sinCycles(5.2 * t));
                phase += f / kSampleRate;
                const double p = phase;
                const double e = envc[i];
                const double tone =
                    sinCycles(p) + 0.2 * sinCycles(2.0 * p) + 0.06 * sinCycles(3.0 * p);
                out[i] = static_cast<float>(e * (tone + 0.12 * breath.band(rng.noise())));
            }
            return out;
        }
        case Lead::Glass: {
            const Adsr env{0.02, 0.5, 0.45, 0.9 * ring};
            Mono out(framesFor(env.length(hold)));
            const Mono envc = env.curve(hold);
            // 3.01 is slightly off the third harmonic, 1324.4 Hz and not 1320 for a 440 Hz note,
            // so the waveform slowly changes while the note is held.
            Osc a(hz), b(hz * 2.0), c(hz * 3.01);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                const double trem = 1.0 - 0.08 * (0.5 + 0.5 * sinCycles(4.0 * t));
                out[i] = static_cast<float>(envc[i] * trem *
                                            (a.sine() + 0.4 * b.sine() + 0.15 * c.sine()));
            }
            return out;
        }
    }
    return {};
}

}  // namespace

namespace {

Mono playPadRaw(Pad kind, double hz, double hold, Rng& rng);
Mono playBassRaw(Bass kind, double hz, double hold, Rng& rng);

}  // namespace

Mono playPad(Pad kind, double hz, double hold, Rng& rng) {
    // Levels that make the pads about equally loud while held.
    static constexpr float kLevel[] = {1.0f, 1.45f, 0.9f, 0.5f};
    Mono out = playPadRaw(kind, hz, hold, rng);
    scale(out, kLevel[static_cast<int>(kind)]);
    return out;
}

Mono playBass(Bass kind, double hz, double hold, Rng& rng) {
    static constexpr float kLevel[] = {1.0f, 2.6f, 1.3f};
    Mono out = playBassRaw(kind, hz, hold, rng);
    scale(out, kLevel[static_cast<int>(kind)]);
    return out;
}

namespace {

Mono playPadRaw(Pad kind, double hz, double hold, Rng& rng) {
    switch (kind) {
        case Pad::Warm: {
            const Adsr env{0.9, 1.0, 0.8, 1.5};
            Mono out(framesFor(env.length(hold)));
            const Mono envc = env.curve(hold);
            const double cents[] = {-7.0, 0.0, 7.0};
            std::vector<Osc> oscs;
            for (double c : cents) {
                // Random start phases keep the saws from lining up at the onset. Seven cents
                // either way puts a 220 Hz note's outer saws near 219.1 and 220.9 Hz, which beat
                // slowly.
                oscs.emplace_back(hz * std::pow(2.0, c / 1200.0), rng.uniform());
            }
            Svf lp(hz * 3.0 + 500.0, 0.8);
            const double lfoPhase = rng.uniform();
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                // The cutoff drifts by 35 percent either way over about 6.7 s: for 200 Hz it moves
                // between 715 and 1485. Retuning every 32 samples is enough for so slow a change.
                if (i % 32 == 0) {
                    const double lfo = sinCycles((0.15 * t + lfoPhase));
                    lp.set((hz * 3.0 + 500.0) * (1.0 + 0.35 * lfo), 0.8);
                }
                double v = 0.0;
                for (Osc& o : oscs) {
                    v += o.saw();
                }
                out[i] = static_cast<float>(lp.low(static_cast<float>(v / 3.0)) * envc[i]);
            }
            return out;
        }
        case Pad::Choir: {
            const Adsr env{1.2, 1.0, 0.9, 1.8};
            Mono out(framesFor(env.length(hold)));
            const Mono envc = env.curve(hold);
            const double cents[] = {-11.0, -4.0, 5.0, 12.0};
            std::vector<double> phases, rates;
            for (double c : cents) {
                phases.push_back(rng.uniform());
                rates.push_back(hz * std::pow(2.0, c / 1200.0));
            }
            // f1 and f2 stay at fixed frequencies whatever the note, as the resonances of a vowel
            // do, while body follows the pitch.
            Svf f1(650.0, 3.0), f2(1080.0, 4.0), body(hz * 4.0, 0.7);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                const double vib = 1.0 + 0.003 * sinCycles(5.0 * t);
                double v = 0.0;
                for (std::size_t k = 0; k < phases.size(); ++k) {
                    phases[k] += rates[k] * vib / kSampleRate;
                    phases[k] -= std::floor(phases[k]);
                    // Turns the phase into a triangle wave: 0 gives -1, 0.25 gives 0 and 0.5 gives
                    // 1.
                    v += 1.0 - 4.0 * std::fabs(phases[k] - 0.5);
                }
                const auto x = static_cast<float>(v * 0.25);
                const double shaped = 0.6 * body.low(x) + 0.9 * f1.band(x) + 0.6 * f2.band(x);
                out[i] = static_cast<float>(shaped * envc[i]);
            }
            return out;
        }
        case Pad::Strings: {
            const Adsr env{0.6, 1.0, 0.85, 1.2};
            Mono out(framesFor(env.length(hold)));
            const Mono envc = env.curve(hold);
            Osc a(hz, rng.uniform()), b(hz, rng.uniform());
            const double da = std::pow(2.0, -6.0 / 1200.0), db = std::pow(2.0, 6.0 / 1200.0);
            Svf lp(2200.0, 0.6);
            OnePole hp(120.0);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                const double vib = 1.0 + 0.0035 * sinCycles(5.5 * t);
                // This also runs at frame 0, so the detuning of 6 cents each way is in place
                // before the first sample.
                if (i % 32 == 0) {
                    a.setHz(hz * da * vib);
                    b.setHz(hz * db * vib);
                }
                const float x = lp.low(0.5f * (a.saw() + b.saw()));
                out[i] = static_cast<float>(hp.high(x) * envc[i]);
            }
            return out;
        }
        case Pad::Glass: {
            const Adsr env{1.5, 1.0, 0.9, 2.0};
            Mono out(framesFor(env.length(hold)));
            const Mono envc = env.curve(hold);
            Osc a(hz, rng.uniform()), b(hz * 2.0), c(hz * 4.0);
            const double tremPhase = rng.uniform();
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                // The level swings between 1.0 and 0.85 about every 1.4 s. The random start keeps
                // the notes of a chord from pulsing together.
                const double trem = 1.0 - 0.15 * (0.5 + 0.5 * sinCycles((0.7 * t + tremPhase)));
                out[i] = static_cast<float>(envc[i] * trem *
                                            (a.sine() + 0.3 * b.sine() + 0.08 * c.sine()));
            }
            return out;
        }
    }
    return {};
}

Mono playBassRaw(Bass kind, double hz, double hold, Rng& rng) {
    switch (kind) {
        case Bass::Sine: {
            const Adsr env{0.012, 0.3, 0.7, 0.18};
            Mono out(framesFor(env.length(hold)));
            const Mono envc = env.curve(hold);
            Osc a(hz), b(hz * 2.0);
            for (std::size_t i = 0; i < out.size(); ++i) {
                out[i] = static_cast<float>(envc[i] * (a.sine() + 0.2 * b.sine()));
            }
            return out;
        }
        case Bass::Pluck: {
            Mono out = pluckString(hz, hold + 0.5, 1.2, 0.25, rng);
            Mono body = struck(hz, {{1.0, 0.5, 0.6}}, 0.004, hold + 0.5);
            mixInto(out, body, 0, 1.0f, false);
            // With hold 0.2 the note is cut at 0.7 s, when the sine is still near 31 percent of
            // its peak, so it needs the fade.
            fadeEdges(out, 0.0, 0.12);
            return out;
        }
        case Bass::Round: {
            const Adsr env{0.006, 0.25, 0.6, 0.14};
            Mono out(framesFor(env.length(hold)));
            const Mono envc = env.curve(hold);
            Osc a(hz);
            Svf lp(hz * 4.0, 0.7);
            for (std::size_t i = 0; i < out.size(); ++i) {
                out[i] = static_cast<float>(envc[i] * lp.low(a.triangle()));
            }
            return out;
        }
    }
    return {};
}

}  // namespace

// depth changes only the pitch drop, not the level: 1 starts at 136 Hz and falls towards 46, while
// 0 stays at 46 throughout.
Mono kick(double depth) {
    Mono out(framesFor(0.45));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = 46.0 + 90.0 * depth * std::exp(-t / 0.03);
        // Adding up the frequency step by step keeps the phase continuous while the pitch falls;
        // multiplying f by t would give a wrong pitch.
        phase += f / kSampleRate;
        out[i] = static_cast<float>(sinCycles(phase) * percEnv(t, 0.002, 0.16));
    }
    return out;
}

Mono shaker(Rng& rng) {
    Mono out(framesFor(0.12));
    Svf hp(7000.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        out[i] = static_cast<float>(hp.high(rng.noise()) * percEnv(t, 0.006, 0.035));
    }
    return out;
}

Mono rim(Rng& rng) {
    Mono out(framesFor(0.09));
    Svf bp(1900.0, 5.0);
    Osc body(820.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        out[i] = static_cast<float>((bp.band(rng.noise()) * 0.9 + 0.3 * body.sine()) *
                                    percEnv(t, 0.001, 0.018));
    }
    return out;
}

// A wide band and a 12 ms attack, against 1 ms for the rim, make a swish and not a click.
Mono brush(Rng& rng) {
    Mono out(framesFor(0.3));
    Svf bp(3200.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        out[i] = static_cast<float>(2.5 * bp.band(rng.noise()) * percEnv(t, 0.012, 0.08));
    }
    return out;
}

// The drop is relative to the note, unlike the kick's: a 100 Hz tom starts at 150 and settles with
// a 40 ms constant.
Mono tom(double hz) {
    Mono out(framesFor(0.6));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        phase += hz * (1.0 + 0.5 * std::exp(-t / 0.04)) / kSampleRate;
        out[i] = static_cast<float>(sinCycles(phase) * percEnv(t, 0.003, 0.22));
    }
    return out;
}

// With the ratio 1.41 the nearest extra partials lie at 2.41 and 0.41 times the note, outside its
// harmonics, for a metallic ring.
Mono fingerCymbal(double hz) {
    return fmBell(hz, 1.41, 1.2, 1.1, 2.5);
}

}  // namespace assetgen::sound

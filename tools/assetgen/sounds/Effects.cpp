/*
 * Synthesizes the sound effects in code and lists them by output path. Nearly every effect follows
 * one path: allocate a blank clip, lay parts into it at given times with put, add reverb where
 * wanted, and pass the clip through finish. Effects that use randomness own a generator with a
 * fixed seed, so they do not depend on each other or on the order in which they run. Within one
 * effect the order of draws is part of the sound: adding, removing or moving a draw changes what
 * follows it.
 */
#include "tools/assetgen/sounds/Effects.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/sounds/Instruments.h"

namespace assetgen::sound {

namespace {

// A blank clip of `seconds` to lay the parts of an effect into.
Mono blank(double seconds) {
    return Mono(framesFor(seconds), 0.0f);
}

void put(Mono& dst, const Mono& src, double atSeconds, float gain) {
    // No wrapping: a part that runs past the end of the clip is cut, and one that starts at or
    // after the end is dropped.
    mixInto(dst, src, framesFor(atSeconds), gain, false);
}

// A small room around a dry effect: the clip keeps its length, so leave room for the tail.
void addReverb(Mono& x, double room, float wet) {
    Stereo in(x.size());
    in.left = x;
    in.right = x;
    Reverb verb(room, 0.5);
    // A single pass, since a one-shot must start from a silent reverb instead of one warmed up by
    // its own ending.
    const Stereo out = processLooped(in, verb, false);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Folds both reverb sides back to mono and adds them to the dry signal, which stays at
        // full level; wet only sets how much room comes on top.
        x[i] += wet * 1.5f * (out.left[i] + out.right[i]);
    }
}

// The last step of every effect: a loudness that suits its role, and clean ends.
Mono finish(Mono x, float level) {
    // The fades follow the scaling, so a peak inside the first 1 ms or the last 12 ms ends up
    // below level.
    normalize(x, level);
    fadeEdges(x, 0.001, 0.012);
    return x;
}

// A short burst of filtered noise: the strike of a crack, a tap, a grain of grit.
Mono burst(double seconds, double centreHz, double q, double decay, Rng& rng) {
    Mono out(framesFor(seconds));
    Svf bp(centreHz, q);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // One draw per frame, so the length also decides how far the shared generator moves: 0.03
        // s takes 1323 draws. Changing it alters every later random value in the effect.
        out[i] = static_cast<float>(bp.band(rng.noise()) * percEnv(t, 0.0005, decay));
    }
    return out;
}

// A sine whose pitch glides from `fromHz` to `toHz` over the clip, decaying by `decay`.
Mono glide(double seconds, double fromHz, double toHz, double attack, double decay) {
    Mono out(framesFor(seconds));
    double phase = 0.0;
    // Only protects the divisor; with an empty clip the loop does not run.
    const std::size_t n = std::max<std::size_t>(out.size(), 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = static_cast<double>(i) / static_cast<double>(n);
        // The pitch moves by equal ratios in equal times, so 130 to 38 Hz passes about 70 Hz
        // halfway, and both ends must be above zero. Summing the phase keeps the wave continuous
        // while its frequency changes.
        phase += fromHz * std::pow(toHz / fromHz, u) / kSampleRate;
        out[i] = static_cast<float>(std::sin(kTwoPi * phase) * percEnv(t, attack, decay));
    }
    return out;
}

// A plain sine strike that dies away by `decay`.
Mono struckTone(double hz, double decay) {
    // Eight decay times bring the level down to about 0.03 percent, so the clip can stop there
    // unheard.
    return glide(decay * 8.0, hz, hz, 0.0005, decay);
}

// A light, glassy ting for sparkles and coins.
Mono ting(double hz, double decay) {
    return fmBell(hz, 2.76, 0.9, decay, decay * 5.0);
}

// A card riffling through the air.
Mono whoosh(double seconds, double fromHz, double toHz, Rng& rng) {
    Mono a = sweptNoise(seconds, fromHz, toHz, 1.1, seconds * 0.45, rng);
    // A second sweep an octave lower gives the first one body. Both layers share rng, so keep them
    // as separate statements in this order.
    const Mono b = sweptNoise(seconds, fromHz * 0.5, toHz * 0.5, 0.7, seconds * 0.5, rng);
    mixInto(a, b, 0, 0.6f, false);
    return a;
}

// The soft slap of a card landing on others.
Mono cardTap(Rng& rng) {
    Mono out = burst(0.08, 1200.0, 0.8, 0.012, rng);
    // The noise above is the slap; this falling tone is the thud under it, cut to the same 0.08 s.
    const Mono body = glide(0.08, 260.0, 160.0, 0.001, 0.02);
    mixInto(out, body, 0, 0.5f, false);
    return out;
}

// A sparkling run of bell notes (MIDI notes, `step` seconds apart).
void bellRun(Mono& dst, double at, const std::vector<int>& notes, double step, float gain,
             Lead timbre, Rng& rng) {
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const Mono v = playLead(timbre, midiToHz(notes[k]), 0.3, rng);
        // step sets only the start times, so a note may ring on under the ones after it.
        put(dst, v, at + step * static_cast<double>(k), gain);
    }
}

// Tiny high tings scattered over a span: fairy dust.
void sparkle(Mono& dst, double from, double span, int count, float gain, Rng& rng) {
    for (int k = 0; k < count; ++k) {
        // Divides the span into count equal slots and places each ting at random inside its own,
        // so they are irregular but never bunch up in one part. With 8 tings over 0.5 s from 0.3,
        // ting 2 falls between 0.425 and 0.4875 s.
        const double t = from + span * (static_cast<double>(k) + rng.uniform()) / count;
        const double hz = midiToHz(88 + rng.below(14));
        // Later tings are softer: of 8, the last has a factor of 1 - 0.6 * 7 / 8 = 0.475.
        const float g = gain * static_cast<float>(1.0 - 0.6 * k / std::max(1, count));
        put(dst, ting(hz, 0.12 + 0.1 * rng.uniform()), t, g);
    }
}

Mono btnClick() {
    Rng rng(101);
    Mono x = blank(0.09);
    // This strike lasts 0.096 s, slightly more than the clip. put cuts it and the closing fade in
    // finish covers the cut.
    put(x, struckTone(1750.0, 0.012), 0.0, 1.0f);
    put(x, struckTone(2630.0, 0.006), 0.0, 0.45f);
    put(x, burst(0.01, 5000.0, 0.8, 0.0015, rng), 0.0, 0.5f);
    return finish(std::move(x), 0.6f);
}

Mono cardFly0() {
    Rng rng(102);
    Mono x = blank(0.38);
    put(x, whoosh(0.34, 500.0, 3200.0, rng), 0.0, 1.0f);
    return finish(std::move(x), 0.55f);
}

Mono cardFly1() {
    Rng rng(103);
    Mono x = blank(0.38);
    put(x, whoosh(0.34, 3000.0, 600.0, rng), 0.0, 1.0f);
    // The tap lasts 0.08 s, so it ends exactly with the 0.38 s clip; a later start would cut it.
    put(x, cardTap(rng), 0.3, 0.4f);
    return finish(std::move(x), 0.55f);
}

Mono cardToHolder() {
    Rng rng(104);
    Mono x = blank(0.32);
    put(x, whoosh(0.2, 800.0, 2600.0, rng), 0.0, 0.8f);
    // Lands just before the 0.2 s whoosh ends, so the flight runs into the landing without a gap.
    put(x, cardTap(rng), 0.17, 1.0f);
    return finish(std::move(x), 0.6f);
}

Mono cardsMove() {
    Rng rng(105);
    Mono x = blank(0.95);
    for (int k = 0; k < 7; ++k) {
        // The jitter is at most half the 0.08 s spacing, so cards stay in order. The last starts
        // by 0.52 s, and its tap ends by 0.78 s, inside the clip.
        const double at = 0.08 * k + rng.range(0.0, 0.04);
        const double from = rng.range(500.0, 900.0);
        // One draw a statement, so that every compiler draws in the same order.
        const auto gain = static_cast<float>(rng.range(0.6, 1.0));
        const double to = from * rng.range(2.5, 4.0);
        const double seconds = rng.range(0.16, 0.24);
        put(x, whoosh(seconds, from, to, rng), at, gain);
        put(x, cardTap(rng), at + 0.18, 0.35f);
    }
    return finish(std::move(x), 0.6f);
}

Mono deckCard() {
    Rng rng(106);
    Mono x = blank(0.26);
    put(x, burst(0.05, 2600.0, 1.0, 0.008, rng), 0.0, 1.0f);
    put(x, whoosh(0.13, 1500.0, 3500.0, rng), 0.01, 0.6f);
    put(x, cardTap(rng), 0.13, 0.8f);
    return finish(std::move(x), 0.6f);
}

Mono coin1() {
    Mono x = blank(0.5);
    put(x, fmBell(988.0, 2.0, 0.8, 0.08, 0.2), 0.0, 0.8f);
    // The second note is a fourth above the first and enters while that one still rings; the quiet
    // ting shares its start.
    put(x, fmBell(1319.0, 2.0, 0.8, 0.25, 0.45), 0.07, 1.0f);
    put(x, ting(3950.0, 0.15), 0.07, 0.2f);
    return finish(std::move(x), 0.6f);
}

Mono coin2() {
    Mono x = blank(0.6);
    put(x, fmBell(2093.0, 2.76, 1.0, 0.3, 0.6), 0.0, 1.0f);
    put(x, fmBell(2637.0, 2.76, 1.0, 0.22, 0.5), 0.03, 0.7f);
    return finish(std::move(x), 0.55f);
}

Mono cash() {
    Rng rng(107);
    Mono x = blank(1.0);
    put(x, fmBell(1568.0, 2.0, 0.9, 0.35, 0.8), 0.0, 0.7f);
    put(x, fmBell(1976.0, 2.0, 0.9, 0.35, 0.8), 0.05, 0.7f);
    for (int k = 0; k < 12; ++k) {
        // Coins fall at random between 0.05 and 0.5 s, which leaves the rest of the clip for them
        // to ring out.
        const double t = 0.05 + rng.range(0.0, 0.45);
        const auto gain = static_cast<float>(rng.range(0.2, 0.45));
        const double decay = rng.range(0.06, 0.14);
        const double hz = rng.range(2500.0, 5200.0);
        put(x, ting(hz, decay), t, gain);
        // The centre frequency is drawn before burst begins, as arguments are evaluated before the
        // call, so the order of draws is fixed here too.
        put(x, burst(0.02, rng.range(4000.0, 7000.0), 2.0, 0.003, rng), t, 0.2f);
    }
    return finish(std::move(x), 0.65f);
}

Mono comboStart() {
    Rng rng(108);
    Mono x = blank(1.1);
    bellRun(x, 0.0, {72, 76, 79, 84, 88, 91}, 0.055, 0.6f, Lead::Celesta, rng);
    put(x, sweptNoise(0.5, 3000.0, 9000.0, 0.9, 0.2, rng), 0.0, 0.12f);
    sparkle(x, 0.3, 0.5, 8, 0.25f, rng);
    // Reverb comes after the last part so that all of them share one room, and before finish so
    // that the level is set on the full mix.
    addReverb(x, 0.6, 0.25f);
    return finish(std::move(x), 0.7f);
}

Mono endLevelNormal() {
    Rng rng(109);
    Mono x = blank(2.2);
    // Three notes 0.15 s apart lead up to 0.45 s, where a fourth would fall; the chord and the
    // bass arrive there instead.
    bellRun(x, 0.0, {67, 72, 76}, 0.15, 0.7f, Lead::Celesta, rng);
    for (int midi : {60, 64, 67, 72}) {
        put(x, playPad(Pad::Warm, midiToHz(midi), 0.7, rng), 0.45, 0.14f);
        put(x, playLead(Lead::MusicBox, midiToHz(midi + 12), 0.5, rng), 0.45, 0.35f);
    }
    put(x, playBass(Bass::Sine, midiToHz(48), 0.8, rng), 0.45, 0.5f);
    addReverb(x, 0.7, 0.3f);
    return finish(std::move(x), 0.75f);
}

Mono endLevelPerfect() {
    Rng rng(110);
    Mono x = blank(3.2);
    bellRun(x, 0.0, {60, 64, 67, 72, 76, 79, 84}, 0.08, 0.6f, Lead::Celesta, rng);
    // Chord notes start together and add up, so each one is kept quiet.
    for (int midi : {60, 67, 72, 76, 79}) {
        put(x, playPad(Pad::Choir, midiToHz(midi), 1.2, rng), 0.6, 0.16f);
        put(x, fmBell(midiToHz(midi + 12), 3.5, 1.6, 1.2, 2.4), 0.6, 0.22f);
    }
    put(x, playBass(Bass::Sine, midiToHz(36), 1.3, rng), 0.6, 0.6f);
    put(x, tom(110.0), 0.6, 0.5f);
    sparkle(x, 0.65, 1.4, 16, 0.3f, rng);
    addReverb(x, 0.85, 0.35f);
    return finish(std::move(x), 0.8f);
}

Mono gameOver() {
    Rng rng(111);
    Mono x = blank(2.8);
    const int notes[] = {67, 65, 63, 62};
    for (int k = 0; k < 4; ++k) {
        // Three short notes step down 0.3 s apart, and the fourth is held for 0.9 from 0.9 s,
        // where the strings and the low glide join it.
        put(x, playLead(Lead::Flute, midiToHz(notes[k]), k == 3 ? 0.9 : 0.26, rng), 0.3 * k, 0.5f);
        put(x, playLead(Lead::Kalimba, midiToHz(notes[k] - 12), 0.2, rng), 0.3 * k, 0.25f);
    }
    for (int midi : {48, 55, 63}) {
        put(x, playPad(Pad::Strings, midiToHz(midi), 0.9, rng), 0.9, 0.18f);
    }
    // Ends at 2.3 s, which leaves half a second of the clip to the reverb's tail.
    put(x, glide(1.4, 98.0, 65.0, 0.02, 0.5), 0.9, 0.4f);
    addReverb(x, 0.75, 0.3f);
    return finish(std::move(x), 0.7f);
}

Mono grass() {
    Rng rng(112);
    Mono x = blank(0.65);
    for (int k = 0; k < 70; ++k) {
        const double u = rng.uniform();
        const double at = 0.5 * u;
        // The same u sets both time and gain, so the rustle swells toward 0.25 s and thins out at
        // both ends.
        const float g = static_cast<float>(std::sin(kPi * u) * rng.range(0.3, 1.0));
        const double decay = rng.range(0.003, 0.01);
        const double hz = rng.range(2500.0, 6500.0);
        put(x, burst(0.03, hz, 1.2, decay, rng), at, g);
    }
    put(x, sweptNoise(0.55, 1800.0, 3500.0, 0.6, 0.2, rng), 0.0, 0.25f);
    return finish(std::move(x), 0.55f);
}

Mono iceClear() {
    Rng rng(113);
    Mono x = blank(0.5);
    // Each ting is higher, shorter and softer than the one before, 0.04 s apart.
    put(x, ting(3136.0, 0.1), 0.0, 0.7f);
    put(x, ting(4186.0, 0.08), 0.04, 0.5f);
    put(x, ting(5274.0, 0.06), 0.08, 0.35f);
    put(x, sweptNoise(0.2, 6000.0, 9000.0, 1.5, 0.02, rng), 0.0, 0.08f);
    return finish(std::move(x), 0.45f);
}

Mono play() {
    Rng rng(114);
    Mono x = blank(1.9);
    bellRun(x, 0.0, {69, 72, 76, 81}, 0.11, 0.6f, Lead::Celesta, rng);
    for (int midi : {57, 64, 69, 72, 76}) {
        // The last note of the run starts at 3 * 0.11 = 0.33 s, so the chord, bell and bass land
        // on it.
        put(x, playPad(Pad::Warm, midiToHz(midi), 0.6, rng), 0.33, 0.12f);
    }
    put(x, fmBell(midiToHz(93), 3.5, 1.5, 0.8, 1.5), 0.33, 0.25f);
    put(x, playBass(Bass::Round, midiToHz(45), 0.5, rng), 0.33, 0.4f);
    put(x, sweptNoise(0.35, 800.0, 6000.0, 0.8, 0.3, rng), 0.0, 0.1f);
    addReverb(x, 0.7, 0.3f);
    return finish(std::move(x), 0.7f);
}

Mono puready() {
    Rng rng(115);
    Mono x = blank(0.45);
    put(x, playLead(Lead::Glass, midiToHz(84), 0.05, rng), 0.0, 0.6f);
    put(x, playLead(Lead::Glass, midiToHz(91), 0.1, rng), 0.06, 0.8f);
    put(x, ting(4186.0, 0.08), 0.06, 0.25f);
    return finish(std::move(x), 0.55f);
}

Mono rocksUncovered() {
    Rng rng(116);
    Mono x = blank(1.4);
    Mono rumble = blank(0.8);
    Svf lp(160.0, 0.8);
    for (std::size_t i = 0; i < rumble.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // A low-pass at 160 Hz leaves little of the white noise's energy; the factor of 3 brings
        // the rumble back up before it is mixed.
        rumble[i] = static_cast<float>(lp.low(rng.noise()) * percEnv(t, 0.01, 0.2) * 3.0);
    }
    put(x, rumble, 0.0, 0.8f);
    put(x, burst(0.2, 900.0, 1.0, 0.03, rng), 0.0, 0.5f);
    // Climbs from 0.15 to 0.85 s over a factor of 3 in pitch, and the bell at 0.55 s sounds while
    // it is still rising.
    put(x, glide(0.7, 330.0, 990.0, 0.2, 0.4), 0.15, 0.3f);
    put(x, fmBell(midiToHz(84), 3.5, 1.5, 0.5, 0.9), 0.55, 0.4f);
    sparkle(x, 0.55, 0.5, 6, 0.25f, rng);
    addReverb(x, 0.6, 0.25f);
    return finish(std::move(x), 0.75f);
}

Mono specCardFind() {
    Rng rng(117);
    Mono x = blank(1.3);
    bellRun(x, 0.0, {74, 78, 81, 86, 90}, 0.07, 0.5f, Lead::Bell, rng);
    sparkle(x, 0.3, 0.7, 12, 0.3f, rng);
    put(x, sweptNoise(0.6, 2000.0, 8000.0, 1.0, 0.3, rng), 0.0, 0.08f);
    addReverb(x, 0.7, 0.3f);
    return finish(std::move(x), 0.7f);
}

Mono specCardUse() {
    Rng rng(118);
    Mono x = blank(1.0);
    put(x, whoosh(0.4, 4000.0, 700.0, rng), 0.0, 0.6f);
    // The thump and the bell come 0.02 s before the whoosh ends, so the card seems to strike as it
    // arrives.
    put(x, glide(0.15, 300.0, 120.0, 0.002, 0.05), 0.38, 0.5f);
    put(x, fmBell(midiToHz(88), 2.0, 1.0, 0.3, 0.6), 0.38, 0.4f);
    sparkle(x, 0.4, 0.35, 6, 0.3f, rng);
    addReverb(x, 0.6, 0.2f);
    return finish(std::move(x), 0.7f);
}

Mono stone() {
    Rng rng(119);
    Mono x = blank(0.85);
    put(x, burst(0.04, 3000.0, 0.5, 0.006, rng), 0.0, 1.0f);
    put(x, glide(0.25, 110.0, 55.0, 0.001, 0.08), 0.0, 0.8f);
    put(x, burst(0.12, 700.0, 1.0, 0.03, rng), 0.005, 0.7f);
    for (int k = 0; k < 26; ++k) {
        // The exponent pushes draws toward 0, so debris falls thickly at first and then thins out:
        // a draw of 0.5 gives about 0.195 s instead of 0.28.
        const double at = 0.03 + 0.5 * std::pow(rng.uniform(), 1.6);
        // at is 0.53 at most, so the factor 1 - at stays positive and later pieces are softer.
        const float g = static_cast<float>(rng.range(0.15, 0.55) * (1.0 - at));
        const double decay = rng.range(0.004, 0.012);
        const double hz = rng.range(900.0, 3200.0);
        put(x, burst(0.05, hz, 2.0, decay, rng), at, g);
    }
    return finish(std::move(x), 0.75f);
}

Mono swordFound() {
    Rng rng(120);
    Mono x = blank(1.4);
    put(x, sweptNoise(0.28, 3000.0, 9000.0, 1.2, 0.22, rng), 0.0, 0.5f);
    Mono ring = blank(1.2);
    {
        const double base = 1180.0;
        // Partials that are not whole multiples of the base sound like metal. The highest, 8.93 *
        // 1180 = about 10.5 kHz, stays below half the sample rate.
        const double ratios[] = {1.0, 2.76, 5.40, 8.93};
        const double gains[] = {1.0, 0.6, 0.35, 0.2};
        const double decays[] = {0.7, 0.45, 0.25, 0.15};
        for (int k = 0; k < 4; ++k) {
            Osc o(base * ratios[k]);
            // A twin 0.3 percent sharp makes each partial beat, at about 3.5 Hz for the lowest and
            // faster for the higher ones.
            Osc beat(base * ratios[k] * 1.003);
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                ring[i] += static_cast<float>((o.sine() + beat.sine()) * 0.5 * gains[k] *
                                              percEnv(t, 0.001, decays[k]));
            }
        }
    }
    put(x, ring, 0.2, 0.6f);
    bellRun(x, 0.25, {76, 83, 88}, 0.07, 0.35f, Lead::Celesta, rng);
    addReverb(x, 0.7, 0.25f);
    return finish(std::move(x), 0.75f);
}

Mono useWildcard() {
    Rng rng(121);
    Mono x = blank(1.1);
    put(x, sweptNoise(0.5, 400.0, 6000.0, 1.0, 0.4, rng), 0.0, 0.5f);
    Mono rise = blank(0.55);
    {
        double phase = 0.0;
        Osc wobble(7.0);
        for (std::size_t i = 0; i < rise.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // 0.55 must match the length of rise, so that u runs from 0 to 1 over the clip.
            const double u = t / 0.55;
            // Climbs two octaves, from 440 toward 1760 Hz, with a vibrato of 2 percent seven times
            // a second. sine() steps the oscillator, so call it once per frame.
            const double f = 440.0 * std::pow(4.0, u) * (1.0 + 0.02 * wobble.sine());
            phase += f / kSampleRate;
            // The half-sine envelope starts and ends near zero, so the layer needs no fades of its
            // own.
            rise[i] = static_cast<float>(std::sin(kTwoPi * phase) * std::sin(kPi * u));
        }
    }
    put(x, rise, 0.0, 0.25f);
    put(x, fmBell(midiToHz(88), 3.5, 1.4, 0.45, 0.6), 0.5, 0.5f);
    sparkle(x, 0.5, 0.4, 7, 0.25f, rng);
    addReverb(x, 0.65, 0.25f);
    return finish(std::move(x), 0.7f);
}

Mono water() {
    Rng rng(122);
    Mono x = blank(0.95);
    // The crack of the ice: a few sharp splinters in quick succession.
    for (int k = 0; k < 4; ++k) {
        put(x, burst(0.03, rng.range(2500.0, 5000.0), 0.7, 0.004, rng), 0.012 * k,
            static_cast<float>(1.0 - 0.15 * k));
    }
    for (int k = 0; k < 5; ++k) {
        // Glassy tings follow between 0.02 and 0.07 s, over the end of the splinters.
        const double at = 0.02 + 0.05 * rng.uniform();
        const double decay = rng.range(0.05, 0.1);
        const double hz = rng.range(1800.0, 3500.0);
        put(x, ting(hz, decay), at, 0.25f);
    }
    // Then the melt: little bubbles, each a short rising blip.
    for (int k = 0; k < 9; ++k) {
        // Bubbles start between 0.15 and 0.7 s, after the crack, and each lasts 0.06 s, so they
        // all finish within the clip.
        const double at = 0.15 + 0.55 * rng.uniform();
        const double f = rng.range(500.0, 1300.0);
        put(x, glide(0.06, f, f * 1.6, 0.002, 0.018), at, static_cast<float>(rng.range(0.2, 0.45)));
    }
    return finish(std::move(x), 0.65f);
}

Mono snow() {
    Rng rng(123);
    Mono x = blank(0.6);
    Mono puff = blank(0.4);
    Svf lp(900.0, 0.6);
    for (std::size_t i = 0; i < puff.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        puff[i] = static_cast<float>(lp.low(rng.noise()) * percEnv(t, 0.02, 0.09));
    }
    put(x, puff, 0.0, 1.0f);
    for (int k = 0; k < 45; ++k) {
        // Grains crowd toward the start, as the exponent above 1 pulls draws down; the latest ends
        // by 0.33 s, under the tail of the puff.
        const double at = 0.3 * std::pow(rng.uniform(), 1.3);
        const auto gain = static_cast<float>(rng.range(0.1, 0.35));
        const double decay = rng.range(0.003, 0.008);
        const double hz = rng.range(900.0, 2800.0);
        put(x, burst(0.03, hz, 1.0, decay, rng), at, gain);
    }
    sparkle(x, 0.05, 0.3, 4, 0.06f, rng);
    return finish(std::move(x), 0.55f);
}

Mono batfly() {
    Rng rng(124);
    Mono x = blank(1.3);
    const int flaps = 11;
    for (int k = 0; k < flaps; ++k) {
        // Jitter is small beside the 0.095 s spacing, so flaps keep their order. The first starts
        // no earlier than 0.042 s, and the last ends by 1.078 s.
        const double at = 0.05 + k * 0.095 + rng.range(-0.008, 0.008);
        // The half-step offset keeps the outer flaps audible: k = 0 gives about 0.14 and the
        // middle one, k = 5, gives 1.
        const double swell = std::sin(kPi * (k + 0.5) / flaps);
        Mono flap = blank(0.07);
        // A new filter for each flap gives it its own tone and a start from rest.
        Svf lp(rng.range(700.0, 1100.0), 0.9);
        for (std::size_t i = 0; i < flap.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            flap[i] = static_cast<float>(lp.low(rng.noise()) * percEnv(t, 0.008, 0.018));
        }
        put(x, flap, at, static_cast<float>(swell));
    }
    for (double at : {0.2, 0.55, 0.85}) {
        const double f = rng.range(6000.0, 7500.0);
        put(x, glide(0.05, f, f * 0.75, 0.003, 0.015), at, 0.12f);
    }
    return finish(std::move(x), 0.6f);
}

Mono bomb() {
    Rng rng(125);
    Mono x = blank(1.3);
    put(x, glide(0.8, 130.0, 38.0, 0.003, 0.22), 0.0, 1.0f);
    Mono dust = blank(0.9);
    Svf lp(1200.0, 0.7);
    for (std::size_t i = 0; i < dust.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Recomputing the cutoff every 32 frames, about 0.7 ms, avoids an exp and a tan per
        // sample, and the filter keeps its state across set. The cutoff starts at 1350 Hz, passes
        // about 591 at 0.3 s and tends to 150.
        if (i % 32 == 0) {
            lp.set(1200.0 * std::exp(-t / 0.3) + 150.0, 0.7);
        }
        dust[i] = static_cast<float>(lp.low(rng.noise()) * percEnv(t, 0.004, 0.18));
    }
    put(x, dust, 0.0, 0.9f);
    sparkle(x, 0.1, 0.5, 7, 0.12f, rng);
    addReverb(x, 0.6, 0.2f);
    return finish(std::move(x), 0.8f);
}

// One rising combo step: step 1 to 5 climbs a pentatonic ladder, each a bell with its fifth.
Mono comboStep(int step) {
    Rng rng(130 + static_cast<std::uint64_t>(step));
    static constexpr int kLadder[] = {76, 79, 81, 84, 88};
    // The clamp guards only the ladder index; the seed, the ting's gain and the final level use
    // step as given.
    const int midi = kLadder[std::clamp(step, 1, 5) - 1];
    Mono x = blank(0.7);
    put(x, playLead(Lead::Celesta, midiToHz(midi), 0.3, rng), 0.0, 1.0f);
    put(x, playLead(Lead::Celesta, midiToHz(midi + 7), 0.3, rng), 0.03, 0.45f);
    put(x, ting(midiToHz(midi + 24), 0.08), 0.0, 0.15f * step);
    addReverb(x, 0.5, 0.15f);
    // Each step is also louder, from a peak of 0.58 at step 1 to 0.70 at step 5.
    return finish(std::move(x), 0.55f + 0.03f * step);
}

}  // namespace

const std::vector<Effect>& effects() {
    // Built on the first call and shared by later ones. Entries name functions and do not call
    // them, so making the list synthesizes nothing; the lambdas are there to fix the step that
    // comboStep needs.
    static const std::vector<Effect> list = {
        {"sound/batfly.mp3", batfly},
        {"sound/bomb.mp3", bomb},
        {"sound/btn_click.mp3", btnClick},
        {"sound/card-fly-0.mp3", cardFly0},
        {"sound/card-fly-1.mp3", cardFly1},
        {"sound/card-to-holder.mp3", cardToHolder},
        {"sound/cards-move.mp3", cardsMove},
        {"sound/cash.mp3", cash},
        {"sound/coin-1.mp3", coin1},
        {"sound/coin-2.mp3", coin2},
        {"sound/combo-start.mp3", comboStart},
        {"sound/deck-card.mp3", deckCard},
        {"sound/end-level-normal.mp3", endLevelNormal},
        {"sound/end-level-perfect.mp3", endLevelPerfect},
        {"sound/game-over.mp3", gameOver},
        {"sound/grass.mp3", grass},
        {"sound/ice-clear.mp3", iceClear},
        {"sound/play.mp3", play},
        {"sound/puready.mp3", puready},
        {"sound/rocks-uncovered.mp3", rocksUncovered},
        {"sound/s1.mp3", [] { return comboStep(1); }},
        {"sound/s2.mp3", [] { return comboStep(2); }},
        {"sound/s3.mp3", [] { return comboStep(3); }},
        {"sound/s4.mp3", [] { return comboStep(4); }},
        {"sound/s5.mp3", [] { return comboStep(5); }},
        {"sound/snow.mp3", snow},
        {"sound/spec-card-find.mp3", specCardFind},
        {"sound/spec-card-use.mp3", specCardUse},
        {"sound/stone.mp3", stone},
        {"sound/sword_found.mp3", swordFound},
        {"sound/use-wildcard.mp3", useWildcard},
        {"sound/water.mp3", water},
    };
    return list;
}

}  // namespace assetgen::sound

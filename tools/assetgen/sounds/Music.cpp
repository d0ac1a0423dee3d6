#include "tools/assetgen/sounds/Music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "tools/assetgen/sounds/Instruments.h"

namespace assetgen::sound {

namespace {

using Scale = std::array<int, 7>;
constexpr Scale kMinor = {0, 2, 3, 5, 7, 8, 10};
constexpr Scale kDorian = {0, 2, 3, 5, 7, 9, 10};
constexpr Scale kHarmonicMinor = {0, 2, 3, 5, 7, 8, 11};
constexpr Scale kPhrygian = {0, 1, 3, 5, 7, 8, 10};
constexpr Scale kLydian = {0, 2, 4, 6, 7, 9, 11};
constexpr Scale kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr Scale kMixolydian = {0, 2, 4, 5, 7, 9, 10};

enum class Arp { None, Up, UpDown, Broken, Sparse };
enum class BassLine { Whole, RootFifth, Pulse, Waltz };
enum class Groove { Soft, Heartbeat, Tick, Sparse, Waltz, WaltzSoft };

// Everything that makes one piece sound unlike the others.
struct Style {
    std::uint64_t seed;
    int root;  // the tonic as a MIDI note, octave 3 (48 to 59)
    Scale scale;
    double bpm;
    int beatsPerBar;
    std::array<int, 4> progA;  // scale degrees of the chords, one per bar
    std::array<int, 4> progB;
    Lead lead;
    Lead counter;
    Pad pad;
    Bass bass;
    Arp arp;
    BassLine bassLine;
    Groove groove;
    double swing;      // delay of off-beat sixteenths, in sixteenths
    double room;       // reverb size, 0 to 1
    double wet;        // reverb level
    double echoBeats;  // lead echo time in beats, 0 for none
    bool wind;         // a faint night wind under everything
};

// clang-format off
const std::array<Style, kMusicTrackCount> kStyles = {{
    // 0: the welcome scene and the map; a calm music-box waltz of the moonlit sky.
    {0xB0A7'0001, 50, kDorian, 84, 3, {0, 6, 5, 4}, {3, 0, 6, 4}, Lead::MusicBox, Lead::Celesta,
     Pad::Warm, Bass::Sine, Arp::UpDown, BassLine::Waltz, Groove::WaltzSoft, 0.0, 0.85, 0.5,
     1.5, true},
    // 1: play, plucked and light-footed.
    {0xB0A7'0002, 52, kMinor, 92, 4, {0, 5, 2, 6}, {3, 4, 0, 6}, Lead::Pluck, Lead::Kalimba,
     Pad::Choir, Bass::Pluck, Arp::Broken, BassLine::RootFifth, Groove::Heartbeat, 0.25, 0.7,
     0.35, 0.75, false},
    // 2: play, a marimba dance with a ticking shaker.
    {0xB0A7'0003, 55, kMixolydian, 100, 4, {0, 6, 3, 0}, {5, 3, 6, 4}, Lead::Marimba,
     Lead::MusicBox, Pad::Strings, Bass::Round, Arp::Sparse, BassLine::Pulse, Groove::Tick, 0.3,
     0.6, 0.3, 0.0, false},
    // 3: play, kalimba over glass, a little mysterious.
    {0xB0A7'0004, 57, kHarmonicMinor, 80, 4, {0, 3, 4, 0}, {5, 3, 1, 4}, Lead::Kalimba,
     Lead::Bell, Pad::Glass, Bass::Sine, Arp::Up, BassLine::Whole, Groove::Soft, 0.15, 0.8, 0.45,
     1.0, true},
    // 4: the hundredth levels; slow bells and a choir, wide and solemn.
    {0xB0A7'0005, 53, kLydian, 72, 4, {0, 1, 6, 4}, {5, 1, 3, 4}, Lead::Bell, Lead::Celesta,
     Pad::Choir, Bass::Sine, Arp::UpDown, BassLine::Whole, Groove::Sparse, 0.0, 0.95, 0.6, 2.0,
     true},
    // 5: a quick celesta tune in C minor.
    {0xB0A7'0006, 48, kMinor, 108, 4, {0, 3, 6, 2}, {5, 6, 4, 4}, Lead::Celesta, Lead::Pluck,
     Pad::Warm, Bass::Round, Arp::Broken, BassLine::Pulse, Groove::Heartbeat, 0.2, 0.6, 0.3,
     0.5, false},
    // 6: a slow flute waltz in C sharp dorian.
    {0xB0A7'0007, 49, kDorian, 66, 3, {0, 3, 0, 4}, {6, 3, 2, 4}, Lead::Flute, Lead::MusicBox,
     Pad::Strings, Bass::Sine, Arp::Up, BassLine::Waltz, Groove::Waltz, 0.0, 0.85, 0.45, 1.0,
     true},
    // 7: a spooky music box in G harmonic minor.
    {0xB0A7'0008, 55, kHarmonicMinor, 94, 4, {0, 5, 3, 4}, {0, 6, 5, 4}, Lead::MusicBox,
     Lead::Kalimba, Pad::Choir, Bass::Pluck, Arp::Sparse, BassLine::RootFifth, Groove::Tick,
     0.2, 0.75, 0.4, 0.75, true},
    // 8: glass harmonica in E flat major, dreamy.
    {0xB0A7'0009, 51, kMajor, 76, 4, {0, 5, 3, 4}, {1, 4, 2, 5}, Lead::Glass, Lead::Celesta,
     Pad::Glass, Bass::Round, Arp::UpDown, BassLine::Whole, Groove::Soft, 0.1, 0.9, 0.5, 1.5,
     false},
    // 9: a plucked phrygian night march in B flat.
    {0xB0A7'000A, 58, kPhrygian, 98, 4, {0, 1, 0, 6}, {5, 1, 3, 6}, Lead::Pluck, Lead::Bell,
     Pad::Warm, Bass::Pluck, Arp::Broken, BassLine::Pulse, Groove::Heartbeat, 0.25, 0.7, 0.35,
     0.5, true},
    // 10: a marimba lullaby in A flat major, three in a bar.
    {0xB0A7'000B, 56, kMajor, 90, 3, {0, 3, 4, 0}, {5, 1, 4, 4}, Lead::Marimba, Lead::Glass,
     Pad::Choir, Bass::Round, Arp::UpDown, BassLine::Waltz, Groove::WaltzSoft, 0.0, 0.8, 0.45,
     1.0, false},
}};
// clang-format on

// One note of the score, in beats from the piece's start.
struct Note {
    double beat;
    double length;
    int degree;  // scale step from the tonic of the part's octave
    float velocity;
};

int pitchOf(const Style& s, int baseMidi, int degree) {
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int step = degree - octave * 7;
    return baseMidi + 12 * octave + s.scale[static_cast<std::size_t>(step)];
}

bool isChordTone(int degree, int chordRoot) {
    const int d = ((degree - chordRoot) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

int nearestChordTone(int degree, int chordRoot) {
    for (int dist = 0; dist < 4; ++dist) {
        if (isChordTone(degree - dist, chordRoot)) {
            return degree - dist;
        }
        if (isChordTone(degree + dist, chordRoot)) {
            return degree + dist;
        }
    }
    return degree;
}

const std::vector<std::vector<double>>& rhythms(int beatsPerBar, bool ending) {
    static const std::vector<std::vector<double>> four = {
        {1, 1, 1, 1},     {1.5, 0.5, 1, 1},        {0.5, 0.5, 1, 2}, {2, 1, 1},
        {1, 0.5, 0.5, 2}, {0.5, 0.5, 0.5, 0.5, 2}, {1, 1, 2},        {1.5, 0.5, 2}};
    static const std::vector<std::vector<double>> fourEnd = {{2, 2}, {1, 3}, {4}, {1, 1, 2}};
    static const std::vector<std::vector<double>> three = {
        {1, 1, 1}, {2, 1}, {1.5, 0.5, 1}, {1, 0.5, 0.5, 1}, {0.5, 0.5, 2}, {1, 2}};
    static const std::vector<std::vector<double>> threeEnd = {{3}, {2, 1}, {1, 2}};
    if (beatsPerBar == 3) {
        return ending ? threeEnd : three;
    }
    return ending ? fourEnd : four;
}

// A four-bar phrase over `chords` from `firstBar`. The same seed gives the same phrase, so a
// section comes back recognisably; `ending` is the degree the phrase comes to rest on, and
// `vary` re-rolls the third bar for a varied return.
std::vector<Note> composePhrase(const Style& s, std::uint64_t seed,
                                const std::array<int, 4>& chords, int firstBar, int lift,
                                int ending, bool vary) {
    Rng rng(seed);
    Rng variation(seed ^ 0x5EED5EEDull);
    std::vector<Note> notes;
    int degree = nearestChordTone(4 + lift, chords[0]);
    for (int bar = 0; bar < 4; ++bar) {
        Rng& r = (vary && bar == 2) ? variation : rng;
        const auto& choices = rhythms(s.beatsPerBar, bar == 3);
        const auto& rhythm =
            choices[static_cast<std::size_t>(r.below(static_cast<int>(choices.size())))];
        double beat = 0.0;
        for (std::size_t k = 0; k < rhythm.size(); ++k) {
            const bool last = bar == 3 && k + 1 == rhythm.size();
            const bool strong = beat == 0.0 || (s.beatsPerBar == 4 && beat == 2.0);
            static constexpr int kSteps[] = {-2, -1, -1, -1, 1, 1, 1, 2, 0, 3, -3};
            int step = kSteps[r.below(11)];
            // Pull back toward the middle of the range so the line keeps breathing.
            if (degree > 8 + lift) {
                step = -std::abs(step);
            } else if (degree < 1 + lift) {
                step = std::abs(step);
            }
            degree += step;
            if (strong) {
                degree = nearestChordTone(degree, chords[static_cast<std::size_t>(bar)]);
            }
            if (last) {
                degree = ending + (degree > ending + 4 ? 7 : 0);
            }
            const bool rest = !strong && !last && r.chance(0.12);
            if (!rest) {
                const float vel = strong ? 1.0f : static_cast<float>(r.range(0.7, 0.9));
                notes.push_back({(firstBar + bar) * s.beatsPerBar + beat, rhythm[k], degree, vel});
            }
            beat += rhythm[k];
        }
    }
    return notes;
}

// The pattern of one percussion voice over a bar, a character per step (four steps a beat):
// 'x' a full hit, 'o' a soft one, '.' nothing.
struct GrooveLines {
    const char* kick;
    const char* snare;  // rim or brush
    const char* shake;
    bool brushSnare;
};

GrooveLines grooveOf(Groove g) {
    switch (g) {
        case Groove::Soft:
            return {"x.........x.....", "....o.......o...", "o.o.o.o.o.o.o.o.", false};
        case Groove::Heartbeat:
            return {"x..x....x..x....", "....x.......x...", "..o...o...o...o.", true};
        case Groove::Tick:
            return {"x.......o.......", "......o.......o.", "oooooooooooooooo", false};
        case Groove::Sparse:
            return {"x...............", "........o.......", "....o.......o...", true};
        case Groove::Waltz:
            return {"x...........", "....o...o...", "o.o.o.o.o.o.", false};
        case Groove::WaltzSoft:
            return {"x.....o.....", "....x...x...", "..o...o...o.", true};
    }
    return {"", "", "", false};
}

// The wind: two independent noises through slowly wandering band-passes. The wandering is a
// whole number of cycles per loop, so it runs on over the seam unbroken.
struct Wind {
    std::size_t period;
    std::size_t frame = 0;
    Svf left{400.0, 2.0};
    Svf right{500.0, 2.0};
    void process(float inL, float inR, float& outL, float& outR) {
        if (frame % 64 == 0) {
            const double u = static_cast<double>(frame % period) / static_cast<double>(period);
            left.set(500.0 + 300.0 * std::sin(kTwoPi * 3.0 * u), 2.5);
            right.set(520.0 + 300.0 * std::sin(kTwoPi * (2.0 * u + 0.3)), 2.5);
        }
        const double swell =
            0.6 + 0.4 * std::sin(kTwoPi * 5.0 * static_cast<double>(frame % period) /
                                 static_cast<double>(period));
        outL = static_cast<float>(left.band(inL) * swell);
        outR = static_cast<float>(right.band(inR) * swell);
        ++frame;
    }
};

struct Mixer {
    Stereo dry, verbSend, echoSend;
    bool wrap;
    explicit Mixer(std::size_t frames, bool looped)
        : dry(frames), verbSend(frames), echoSend(frames), wrap(looped) {}
    void add(const Mono& note, std::size_t at, float gain, float pan, float verb,
             float echo = 0.0f) {
        mixInto(dry, note, at, gain, pan, wrap);
        if (verb > 0.0f) {
            mixInto(verbSend, note, at, gain * verb, pan, wrap);
        }
        if (echo > 0.0f) {
            mixInto(echoSend, note, at, gain * echo, pan, wrap);
        }
    }
};

// Rendered notes by instrument, pitch and length. A piece repeats its chords and its tunes, and
// a note played again sounds the same, so each is rendered once.
class NoteCache {
public:
    template <typename Render>
    const Mono& get(int family, int kind, int midi, double seconds, double ring, Render render) {
        const Key key{family, kind, midi, static_cast<int>(std::lround(seconds * 1000.0)),
                      static_cast<int>(std::lround(ring * 100.0))};
        auto it = notes_.find(key);
        if (it == notes_.end()) {
            it = notes_.emplace(key, render()).first;
        }
        return it->second;
    }

private:
    using Key = std::array<int, 5>;
    std::map<Key, Mono> notes_;
};

// The score laid into a mixer: the piece's bars from `fromBar` to `toBar` (exclusive) of
// `sections` (A or B per four bars).
struct Performer {
    const Style& s;
    Mixer& mix;
    Rng rng;
    double beatSeconds;
    int leadBase;
    int padBase;
    int bassBase;
    NoteCache cache;
    Mono kickNote = kick(0.8);

    Performer(const Style& style, Mixer& m)
        : s(style),
          mix(m),
          rng(style.seed * 31 + 7),
          beatSeconds(60.0 / style.bpm),
          leadBase(style.root + 12),
          padBase(style.root),
          bassBase(style.root - 12) {}

    std::size_t at(double beat) const { return framesFor(beat * beatSeconds); }

    void lead(const std::vector<Note>& notes, Lead kind, int base, float gain, float pan,
              float echo) {
        for (const Note& n : notes) {
            const int midi = pitchOf(s, base, n.degree);
            const double hold = n.length * beatSeconds * 0.92;
            const Mono& v = cache.get(0, static_cast<int>(kind), midi, hold, 1.0,
                                      [&] { return playLead(kind, midiToHz(midi), hold, rng); });
            mix.add(v, at(swung(n.beat)), gain * n.velocity, pan, 0.35f, echo);
        }
    }

    double swung(double beat) const {
        const double sixteenths = beat * 4.0;
        const double whole = std::floor(sixteenths + 1e-9);
        if (static_cast<long>(whole) % 2 == 1 && std::fabs(sixteenths - whole) < 1e-9) {
            return (whole + s.swing) / 4.0;
        }
        return beat;
    }

    // The chord of `degree` voiced close around the middle of the pad's octave.
    std::vector<int> voicing(int degree, bool seventh) const {
        std::vector<int> out;
        const int tones = seventh ? 4 : 3;
        for (int k = 0; k < tones; ++k) {
            int p = pitchOf(s, padBase, degree + 2 * k);
            while (p > s.root + 19) {
                p -= 12;
            }
            while (p < s.root + 5) {
                p += 12;
            }
            out.push_back(p);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void padBar(int bar, int degree, bool seventh) {
        const std::vector<int> tones = voicing(degree, seventh);
        const double hold = s.beatsPerBar * beatSeconds;
        for (std::size_t k = 0; k < tones.size(); ++k) {
            const Mono& v = cache.get(1, static_cast<int>(s.pad), tones[k], hold, 1.0, [&] {
                return playPad(s.pad, midiToHz(tones[k]), hold, rng);
            });
            const float pan = tones.size() > 1 ? -0.6f + 1.2f * k / (tones.size() - 1) : 0.0f;
            mix.add(v, at(bar * s.beatsPerBar), 0.075f, pan, 0.6f);
        }
    }

    void bassBar(int bar, int degree) {
        const int root =
            pitchOf(s, bassBase, degree) - (pitchOf(s, bassBase, degree) > s.root - 5 ? 12 : 0);
        const int fifth = root + 7;
        const double b0 = bar * s.beatsPerBar;
        auto hit = [&](int midi, double beat, double len, float gain) {
            const double hold = len * beatSeconds * 0.9;
            const Mono& v = cache.get(2, static_cast<int>(s.bass), midi, hold, 1.0,
                                      [&] { return playBass(s.bass, midiToHz(midi), hold, rng); });
            mix.add(v, at(b0 + beat), gain, 0.0f, 0.05f);
        };
        switch (s.bassLine) {
            case BassLine::Whole:
                hit(root, 0, s.beatsPerBar, 0.34f);
                break;
            case BassLine::RootFifth:
                hit(root, 0, 2, 0.34f);
                hit(fifth, 2, s.beatsPerBar - 2, 0.28f);
                break;
            case BassLine::Pulse:
                hit(root, 0, 1.5, 0.34f);
                hit(root, 1.5, 0.5, 0.22f);
                hit(fifth, 2, 1, 0.28f);
                hit(root + 12, 3, 1, 0.22f);
                break;
            case BassLine::Waltz:
                hit(root, 0, 2, 0.34f);
                hit(fifth, 2, 1, 0.2f);
                break;
        }
    }

    void arpBar(int bar, int degree) {
        if (s.arp == Arp::None) {
            return;
        }
        static constexpr int kUp[] = {0, 1, 2, 3, 0, 1, 2, 3};
        static constexpr int kUpDown[] = {0, 1, 2, 3, 2, 1, 0, 1};
        static constexpr int kBroken[] = {0, 2, 1, 2, 3, 2, 1, 2};
        static constexpr int kSparse[] = {0, -1, 2, -1, 1, -1, 2, -1};
        const int* pattern = s.arp == Arp::Up       ? kUp
                             : s.arp == Arp::UpDown ? kUpDown
                             : s.arp == Arp::Broken ? kBroken
                                                    : kSparse;
        const int steps = s.beatsPerBar * 2;
        const int base = leadBase;
        for (int k = 0; k < steps; ++k) {
            const int idx = pattern[k % 8];
            if (idx < 0) {
                continue;
            }
            const int deg = degree + (idx == 3 ? 7 : 2 * idx) - (degree > 3 ? 7 : 0);
            const int midi = pitchOf(s, base, deg);
            const double hold = 0.45 * beatSeconds;
            const Mono& v = cache.get(0, static_cast<int>(s.counter), midi, hold, 0.5, [&] {
                return playLead(s.counter, midiToHz(midi), hold, rng, 0.5);
            });
            const float gain = (k % 2 == 0 ? 0.12f : 0.09f);
            mix.add(v, at(swung(bar * s.beatsPerBar + 0.5 * k)), gain, k % 2 == 0 ? 0.45f : 0.25f,
                    0.45f);
        }
    }

    void drumBar(int bar, bool fill) {
        const GrooveLines g = grooveOf(s.groove);
        const int steps = s.beatsPerBar * 4;
        for (int k = 0; k < steps; ++k) {
            const double beat = swung(bar * s.beatsPerBar + 0.25 * k);
            const std::size_t where = at(beat);
            const char kc = g.kick[k], sc = g.snare[k], hc = g.shake[k];
            if (kc != '.') {
                mix.add(kickNote, where, kc == 'x' ? 0.2f : 0.12f, 0.0f, 0.05f);
            }
            if (sc != '.') {
                const Mono v = g.brushSnare ? brush(rng) : rim(rng);
                mix.add(v, where, (sc == 'x' ? 0.12f : 0.08f) * (g.brushSnare ? 0.9f : 0.7f), -0.2f,
                        0.2f);
            }
            if (hc != '.') {
                const float accent = (k % 4 == 2) ? 1.0f : 0.7f;
                mix.add(shaker(rng), where, (hc == 'x' ? 0.09f : 0.06f) * accent, 0.35f, 0.1f);
            }
        }
        if (fill) {
            // Two soft toms lead the last bar back into the first.
            const double last = (bar + 1) * s.beatsPerBar;
            mix.add(tom(150.0), at(last - 1.0), 0.16f, -0.3f, 0.2f);
            mix.add(tom(110.0), at(last - 0.5), 0.18f, 0.3f, 0.2f);
        }
    }
};

// The letters of the form for a piece of `sections` four-bar sections.
std::string formOf(int sections) {
    switch (sections) {
        case 3:
            return "ABa";
        case 4:
            return "AaBa";
        case 5:
            return "AaBba";
        default:
            return "AaBbAa";
    }
}

Stereo finish(Mixer& mix, const Style& s, bool looped, float targetRms) {
    const double beat = 60.0 / s.bpm;
    if (s.echoBeats > 0.0) {
        PingPong echo(s.echoBeats * beat, 0.38, 3500.0);
        const Stereo echoed = processLooped(mix.echoSend, echo, looped);
        mixInto(mix.dry, echoed, 0.6f);
        mixInto(mix.verbSend, echoed, 0.3f);
    }
    mix.echoSend = Stereo();
    Reverb verb(s.room, 0.45);
    {
        const Stereo wet = processLooped(mix.verbSend, verb, looped);
        mix.verbSend = Stereo();
        mixInto(mix.dry, wet, static_cast<float>(s.wet * 3.0));
    }
    Stereo& out = mix.dry;
    double sum = 0.0;
    for (std::size_t i = 0; i < out.frames(); ++i) {
        sum += out.left[i] * out.left[i] + out.right[i] * out.right[i];
    }
    const double rms = std::sqrt(sum / std::max<double>(1.0, 2.0 * out.frames()));
    if (rms > 1e-9) {
        scale(out, static_cast<float>(targetRms / rms));
    }
    softClip(out, 0.7f);
    if (peak(out) > 0.97f) {
        normalize(out, 0.97f);
    }
    return std::move(out);
}

}  // namespace

Stereo renderMusicTrack(int index) {
    const Style& s = kStyles[static_cast<std::size_t>(std::clamp(index, 0, kMusicTrackCount - 1))];
    const double barSeconds = s.beatsPerBar * 60.0 / s.bpm;
    // The fewest four-bar sections that last at least 36 seconds; the styles keep it under 60.
    int sections = 3;
    while (sections * 4 * barSeconds < 36.0) {
        ++sections;
    }
    const int bars = sections * 4;
    // A whole number of frames per beat keeps every bar the same length, the seam included.
    const auto beatFrames = static_cast<std::size_t>(std::lround(kSampleRate * 60.0 / s.bpm));
    Mixer mix(beatFrames * static_cast<std::size_t>(bars * s.beatsPerBar), true);
    Style tuned = s;
    tuned.bpm = kSampleRate * 60.0 / static_cast<double>(beatFrames);
    const std::string form = formOf(sections);
    {
        // The performer and its rendered notes live only while the score is laid out.
        Performer play(tuned, mix);
        for (int sec = 0; sec < sections; ++sec) {
            const char letter = form[static_cast<std::size_t>(sec)];
            const bool isB = letter == 'B' || letter == 'b';
            const auto& chords = isB ? s.progB : s.progA;
            const int firstBar = sec * 4;
            const std::uint64_t seed = s.seed * 1000 + (isB ? 2 : 1);
            const bool returning = letter == 'a' || letter == 'b';
            const int ending = (sec + 1 == sections) ? 0 : (returning ? 0 : 4);
            const bool vary = returning && sec >= 2;
            const std::vector<Note> melody =
                composePhrase(s, seed, chords, firstBar, isB ? 2 : 0, ending, vary);
            if (isB && letter == 'B') {
                // The first B hands the tune to the counter voice, more quietly.
                play.lead(melody, s.counter, play.leadBase, 0.26f, -0.2f, 0.3f);
            } else {
                play.lead(melody, s.lead, play.leadBase, 0.32f, -0.15f, 0.3f);
            }
            for (int b = 0; b < 4; ++b) {
                const int bar = firstBar + b;
                const int chord = chords[static_cast<std::size_t>(b)];
                play.padBar(bar, chord, isB && b % 2 == 1);
                play.bassBar(bar, chord);
                if (sec > 0 || b >= 2) {
                    play.arpBar(bar, chord);
                }
                play.drumBar(bar, bar == bars - 1);
            }
            // A high, far-away bell at each section's start: the moon's chime.
            const Mono chime = fingerCymbal(midiToHz(pitchOf(s, s.root + 36, chords[0] + 4)));
            mix.add(chime, play.at(firstBar * s.beatsPerBar), 0.05f, sec % 2 == 0 ? 0.7f : -0.7f,
                    1.0f);
        }
    }
    if (s.wind) {
        Wind wind{mix.dry.frames()};
        Rng noise(s.seed ^ 0xA11DA11Dull);
        Stereo raw(mix.dry.frames());
        for (std::size_t i = 0; i < raw.frames(); ++i) {
            raw.left[i] = noise.noise();
            raw.right[i] = noise.noise();
        }
        const Stereo blown = processLooped(raw, wind, true);
        mixInto(mix.dry, blown, 0.035f);
        mixInto(mix.verbSend, blown, 0.02f);
    }
    return finish(mix, tuned, true, 0.13f);
}

Stereo renderRewardClip() {
    // Bright and quick: four bars of tune, a rising run, a final chord with a shower of coins.
    const Style s{0xC0FFEE,
                  60,
                  kMajor,
                  120,
                  4,
                  {0, 5, 3, 4},
                  {0, 0, 0, 0},
                  Lead::Celesta,
                  Lead::Pluck,
                  Pad::Warm,
                  Bass::Round,
                  Arp::Broken,
                  BassLine::Pulse,
                  Groove::Heartbeat,
                  0.0,
                  0.6,
                  0.35,
                  0.5,
                  false};
    const double beat = 60.0 / s.bpm;
    Mixer mix(framesFor(12.0), false);
    Performer play(s, mix);
    const std::vector<Note> melody = composePhrase(s, s.seed, s.progA, 0, 0, 0, false);
    play.lead(melody, s.lead, play.leadBase, 0.34f, -0.1f, 0.25f);
    for (int bar = 0; bar < 4; ++bar) {
        const int chord = s.progA[static_cast<std::size_t>(bar)];
        play.padBar(bar, chord, false);
        play.bassBar(bar, chord);
        play.arpBar(bar, chord);
        play.drumBar(bar, bar == 3);
    }
    // Bar 5: a sixteenth-note run up the dominant chord into the finish.
    play.padBar(4, 4, true);
    for (int k = 0; k < 16; ++k) {
        const Mono v =
            playLead(Lead::MusicBox, midiToHz(pitchOf(s, play.leadBase, k - 3)), 0.2, play.rng);
        mix.add(v, framesFor((16 + 0.25 * k) * beat), 0.16f + 0.01f * k,
                (k % 2 == 0) ? -0.4f : 0.4f, 0.4f);
    }
    play.bassBar(4, 4);
    play.drumBar(4, false);
    // Bar 6: the tonic chord rings out under bells and falling coins.
    const double endBeat = 20.0;
    const double holdSeconds = 12.0 - endBeat * beat - 1.5;
    for (int midi : play.voicing(0, false)) {
        mix.add(playPad(s.pad, midiToHz(midi), holdSeconds, play.rng), framesFor(endBeat * beat),
                0.09f, 0.0f, 0.6f);
        mix.add(fmBell(midiToHz(midi + 12), 3.5, 1.8, 1.4, 2.5), framesFor(endBeat * beat), 0.12f,
                0.0f, 0.5f);
    }
    mix.add(playBass(s.bass, midiToHz(s.root - 12), holdSeconds, play.rng),
            framesFor(endBeat * beat), 0.34f, 0.0f, 0.05f);
    for (int k = 0; k < 14; ++k) {
        const double t = endBeat * beat + 0.1 + 0.12 * k + play.rng.range(0.0, 0.05);
        const double hz = midiToHz(84 + play.rng.below(12));
        mix.add(fmBell(hz, 2.76, 1.0, 0.3, 0.6), framesFor(t), 0.06f,
                static_cast<float>(play.rng.range(-0.8, 0.8)), 0.5f);
    }
    Stereo out = finish(mix, s, false, 0.14f);
    fadeEdges(out, 0.0, 1.2);
    return out;
}

}  // namespace assetgen::sound

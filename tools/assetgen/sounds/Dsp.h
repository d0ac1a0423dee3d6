#pragma once

// A small signal toolkit for synthesizing the game's music and effects: a seeded random source,
// envelopes, oscillators, filters, a delay and a reverb, and the mixing helpers that place notes
// into a buffer. Everything is deterministic: the same calls give the same samples on every run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen::sound {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

using Mono = std::vector<float>;

struct Stereo {
    Mono left;
    Mono right;

    Stereo() = default;
    explicit Stereo(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t frames() const { return left.size(); }
};

std::size_t framesFor(double seconds);
double midiToHz(double note);
// sin(2 pi x) for x in cycles, from a table: as exact as 16-bit audio needs, far cheaper.
float sinCycles(double x);

// A fixed-seed generator (SplitMix64) so that every noise burst and every composed melody is
// the same on every run and on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n);  // [0, n), 0 when n <= 0
    bool chance(double p) { return uniform() < p; }
    float noise() { return static_cast<float>(uniform() * 2.0 - 1.0); }  // white, [-1, 1)

private:
    std::uint64_t state_;
};

// Attack, exponential decay toward a sustain level, and a smooth release after `hold` seconds.
struct Adsr {
    double attack = 0.005;
    double decay = 0.2;
    double sustain = 0.7;
    double release = 0.3;

    double at(double t, double hold) const;
    double length(double hold) const { return hold + release; }
    // The envelope sampled for every frame of a note of `hold` seconds and its release.
    Mono curve(double hold) const;
};

// A percussive envelope: a short attack, then exp(-t / decay).
double percEnv(double t, double attack, double decay);

// The same envelope stepped frame by frame without a call to exp per sample.
class PercEnv {
public:
    PercEnv(double attack, double decay);
    float next();

private:
    double level_ = 0.0;
    double rise_;
    double fall_;
    bool rising_ = true;
};

// A phase accumulator in cycles with band-limited waveforms (polyBLEP for the edges).
class Osc {
public:
    explicit Osc(double hz = 440.0, double phase = 0.0) : phase_(phase) { setHz(hz); }
    void setHz(double hz) { inc_ = hz / kSampleRate; }
    double phase() const { return phase_; }
    float sine();
    float saw();
    float triangle();

private:
    void advance();
    double phase_;
    double inc_ = 0.0;
};

// The topology-preserving state-variable filter: cheap to sweep per sample, stable at any
// cutoff. One call gives the low-, band- and high-pass outputs of the same input.
class Svf {
public:
    struct Out {
        float low;
        float band;
        float high;
    };
    Svf() { set(1000.0, 0.707); }
    Svf(double cutoffHz, double q) { set(cutoffHz, q); }
    void set(double cutoffHz, double q);
    Out process(float x);
    float low(float x) { return process(x).low; }
    float band(float x) { return process(x).band; }
    float high(float x) { return process(x).high; }

private:
    double g_ = 0.0, k_ = 0.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

// One-pole smoothing filter, used for gentle tone shaping and for Karplus-Strong damping.
class OnePole {
public:
    explicit OnePole(double cutoffHz = 1000.0) { set(cutoffHz); }
    void set(double cutoffHz);
    float low(float x);
    float high(float x) { return x - low(x); }

private:
    double a_ = 0.0;
    double z_ = 0.0;
};

// A circular delay line read at a whole number of samples back.
class DelayLine {
public:
    explicit DelayLine(std::size_t length) : buf_(length > 0 ? length : 1, 0.0f) {}
    float read(std::size_t delay) const;  // delay 1..length
    float readFrac(double delay) const;   // linear interpolation
    void write(float x);
    std::size_t length() const { return buf_.size(); }

private:
    std::vector<float> buf_;
    std::size_t pos_ = 0;
};

// A stereo reverb: eight damped feedback combs and four allpasses per side, the right side a
// little detuned from the left for width.
class Reverb {
public:
    Reverb(double roomSize, double damping);
    void process(float inL, float inR, float& outL, float& outR);

private:
    struct Line {
        std::vector<float> buf;
        std::size_t pos = 0;
        double store = 0.0;
    };
    float side(std::vector<Line>& combs, std::vector<Line>& alls, double input);
    std::vector<Line> combsL_, combsR_;
    std::vector<Line> allL_, allR_;
    double feedback_;
    double damp_;
};

// A stereo feedback delay whose repeats cross from side to side.
class PingPong {
public:
    PingPong(double seconds, double feedback, double toneHz);
    void process(float inL, float inR, float& outL, float& outR);

private:
    DelayLine l_, r_;
    std::size_t delay_;
    double feedback_;
    OnePole toneL_, toneR_;
};

// Runs a stateful stereo effect over `in` as over an endless loop: a first pass warms the
// effect's state up on the loop's last `warmSeconds`, the second pass writes the output, so the
// tail of the loop's last bars rings on into its first ones exactly as it would on a repeat.
// The warm-up must outlast the effect's tail (a reverb falls by far more than 96 dB in 15 s).
template <typename Effect>
Stereo processLooped(const Stereo& in, Effect& fx, bool looped, double warmSeconds = 15.0) {
    Stereo out(in.frames());
    const std::size_t n = in.frames();
    const std::size_t warm = std::min(n, framesFor(warmSeconds));
    for (int pass = looped ? 0 : 1; pass < 2; ++pass) {
        for (std::size_t i = pass == 0 ? n - warm : 0; i < n; ++i) {
            float l = 0.0f, r = 0.0f;
            fx.process(in.left[i], in.right[i], l, r);
            if (pass == 1) {
                out.left[i] = l;
                out.right[i] = r;
            }
        }
    }
    return out;
}

// Adds `src` into `dst` from frame `start`. With `wrap`, samples past the end continue at the
// start (a note ringing over a loop's end is heard at its beginning); otherwise they are cut.
void mixInto(Mono& dst, const Mono& src, std::size_t start, float gain, bool wrap);
// The same into a stereo buffer with an equal-power pan in [-1, 1].
void mixInto(Stereo& dst, const Mono& src, std::size_t start, float gain, float pan, bool wrap);
void mixInto(Stereo& dst, const Stereo& src, float gain);

float peak(const Mono& x);
float peak(const Stereo& x);
void scale(Mono& x, float gain);
void scale(Stereo& x, float gain);
void normalize(Mono& x, float targetPeak);
void normalize(Stereo& x, float targetPeak);
// Gentle saturation that leaves quiet signals alone and rounds off peaks above `knee`.
void softClip(Stereo& x, float knee);
// Short fades at both ends so that a one-shot effect starts and stops without a click.
void fadeEdges(Mono& x, double fadeInSeconds, double fadeOutSeconds);
void fadeEdges(Stereo& x, double fadeInSeconds, double fadeOutSeconds);

}  // namespace assetgen::sound

/*
 * Builds sound one sample at a time: time and pitch conversion, seeded noise, envelopes,
 * oscillators, filters, delays, a reverb and in-place buffer arithmetic. Oscillators, filters and
 * delay lines keep state between calls, so each call stands for one frame, and both the order and
 * the number of calls shape the result. Envelopes and sources fill Mono buffers, mixInto lays
 * those into larger ones, and the level and fade helpers then work on the finished mix.
 */
#include "tools/assetgen/sounds/Dsp.h"

#include <algorithm>
#include <cmath>

namespace assetgen::sound {

// Rounds to the nearest frame, so 0.09 s gives 3969. Zero and negative times give 0, and a buffer
// sized from them is empty.
std::size_t framesFor(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

float sinCycles(double x) {
    static constexpr int kSize = 4096;
    static const std::vector<float> table = [] {
        // The extra entry lets the interpolation read table[i + 1] when i is the last index, 4095.
        std::vector<float> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) {
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSize));
        }
        return t;
    }();
    auto whole = static_cast<long long>(x);
    // The cast truncates toward zero, so negative input must step down once more: -0.25 gives
    // whole = -1 and position 0.75 * 4096 = 3072.
    if (x < static_cast<double>(whole)) {
        --whole;
    }
    const double pos = (x - static_cast<double>(whole)) * kSize;
    const auto i = static_cast<std::size_t>(pos);
    const auto frac = static_cast<float>(pos - static_cast<double>(i));
    return table[i] + (table[i + 1] - table[i]) * frac;
}

std::uint64_t Rng::next() {
    // The state is only a counter that grows by a fixed odd step and wraps; the mixing below works
    // on a copy and never feeds back into it.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so 1.0 itself
    // cannot come out.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

int Rng::below(int n) {
    // Returns before drawing, so an empty range does not advance the sequence.
    if (n <= 0) {
        return 0;
    }
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

double Adsr::at(double t, double hold) const {
    if (t < 0.0) {
        return 0.0;
    }
    // The level while the note is held: a quarter sine up to 1, then a decay from 1 toward
    // sustain, so the two pieces meet without a jump. An attack of 0 skips the division.
    auto held = [this](double u) {
        if (u < attack) {
            const double x = u / attack;
            return std::sin(x * kPi * 0.5);
        }
        return sustain + (1.0 - sustain) * std::exp(-(u - attack) / std::max(decay, 1e-4));
    };
    if (t < hold) {
        return held(t);
    }
    if (release <= 0.0) {
        return 0.0;
    }
    const double u = (t - hold) / release;
    if (u >= 1.0) {
        return 0.0;
    }
    const double fall = 1.0 - u;
    // Release starts from the level reached at hold, even in mid-attack, so there is no step.
    // Halfway through, a quarter of that level is left.
    return held(hold) * fall * fall;
}

Mono Adsr::curve(double hold) const {
    Mono out(framesFor(length(hold)));
    // Exact every 32 frames, straight lines between: smooth enough for any of our attacks.
    static constexpr std::size_t kStep = 32;
    double prev = at(0.0, hold);
    for (std::size_t i = 0; i < out.size(); i += kStep) {
        // The target lies a full step ahead even when the last block is cut short, which keeps its
        // slope right.
        const double next = at(static_cast<double>(i + kStep) / kSampleRate, hold);
        const std::size_t end = std::min(out.size(), i + kStep);
        for (std::size_t k = i; k < end; ++k) {
            const double u = static_cast<double>(k - i) / kStep;
            out[k] = static_cast<float>(prev + (next - prev) * u);
        }
        prev = next;
    }
    return out;
}

PercEnv::PercEnv(double attack, double decay)
    : rise_(attack > 0.0 ? 1.0 / (attack * kSampleRate) : 1.0),
      fall_(std::exp(-1.0 / (std::max(decay, 1e-5) * kSampleRate))) {}

float PercEnv::next() {
    // Returns the level from before the update, so the first frame is 0 even with no attack.
    const double v = level_;
    if (rising_) {
        level_ += rise_;
        if (level_ >= 1.0) {
            level_ = 1.0;
            rising_ = false;
        }
    } else {
        level_ *= fall_;
    }
    return static_cast<float>(v);
}

double percEnv(double t, double attack, double decay) {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) / decay);
}

namespace {

// The polyBLEP residual that rounds off a waveform's jump at phase 0.
double polyBlep(double t, double dt) {
    if (dt <= 0.0) {
        return 0.0;
    }
    // Within one step after the jump the residual runs from -1 to 0; the branch below covers the
    // step before it, from 0 to 1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

void Osc::advance() {
    phase_ += inc_;
    phase_ -= std::floor(phase_);
}

float Osc::sine() {
    const float v = sinCycles(phase_);
    advance();
    return v;
}

float Osc::saw() {
    // The plain ramp falls from 1 to -1 at the wrap. At phase 0 the residual is -1, which lifts
    // the sample from -1 to the midpoint 0.
    const double v = 2.0 * phase_ - 1.0 - polyBlep(phase_, inc_);
    advance();
    return static_cast<float>(v);
}

float Osc::triangle() {
    const double v = 1.0 - 4.0 * std::fabs(phase_ - 0.5);
    advance();
    return static_cast<float>(v);
}

void Svf::set(double cutoffHz, double q) {
    // The upper limit keeps tan away from its pole at half the sample rate. Only coefficients
    // change here, so the cutoff can move while a signal is running.
    const double fc = std::clamp(cutoffHz, 10.0, kSampleRate * 0.45);
    g_ = std::tan(kPi * fc / kSampleRate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

Svf::Out Svf::process(float x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // Both integrators advance on each call, so take several outputs of one sample from a single
    // process call.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - k_ * v1 - v2)};
}

void OnePole::set(double cutoffHz) {
    a_ = std::exp(-kTwoPi * std::clamp(cutoffHz, 1.0, kSampleRate * 0.49) / kSampleRate);
}

float OnePole::low(float x) {
    z_ = x * (1.0 - a_) + z_ * a_;
    return static_cast<float>(z_);
}

float DelayLine::read(std::size_t delay) const {
    const std::size_t n = buf_.size();
    delay = std::clamp<std::size_t>(delay, 1, n);
    // pos_ is the next slot to write, so a delay of 1 is the newest sample and n the oldest.
    // Adding n first keeps the unsigned subtraction from wrapping.
    return buf_[(pos_ + n - delay) % n];
}

float DelayLine::readFrac(double delay) const {
    // Stops one short of the length so that whole + 1 is still in the line, which must therefore
    // hold at least two samples. A delay of 2.25 takes 0.75 of read(2) and 0.25 of read(3).
    const double d = std::clamp(delay, 1.0, static_cast<double>(buf_.size() - 1));
    const auto whole = static_cast<std::size_t>(d);
    const double frac = d - static_cast<double>(whole);
    return static_cast<float>(read(whole) * (1.0 - frac) + read(whole + 1) * frac);
}

void DelayLine::write(float x) {
    buf_[pos_] = x;
    pos_ = (pos_ + 1) % buf_.size();
}

Reverb::Reverb(double roomSize, double damping)
    : feedback_(0.7 + 0.28 * std::clamp(roomSize, 0.0, 1.0)),
      damp_(0.4 * std::clamp(damping, 0.0, 1.0)) {
    static constexpr int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kAllpasses[] = {556, 441, 341, 225};
    static constexpr int kSpread = 23;
    auto line = [](int length) {
        return Line{std::vector<float>(static_cast<std::size_t>(length))};
    };
    for (int c : kCombs) {
        combsL_.push_back(line(c));
        combsR_.push_back(line(c + kSpread));
    }
    for (int a : kAllpasses) {
        allL_.push_back(line(a));
        allR_.push_back(line(a + kSpread));
    }
}

float Reverb::side(std::vector<Line>& combs, std::vector<Line>& alls, double input) {
    double acc = 0.0;
    for (Line& c : combs) {
        // The slot about to be overwritten holds the oldest sample, so each buffer's length is its
        // delay. Combs run in parallel and are summed; the allpasses below run in series.
        const double y = c.buf[c.pos];
        c.store = y * (1.0 - damp_) + c.store * damp_;
        c.buf[c.pos] = static_cast<float>(input + c.store * feedback_);
        if (++c.pos == c.buf.size()) {
            c.pos = 0;
        }
        acc += y;
    }
    for (Line& a : alls) {
        const double buffered = a.buf[a.pos];
        a.buf[a.pos] = static_cast<float>(acc + buffered * 0.5);
        if (++a.pos == a.buf.size()) {
            a.pos = 0;
        }
        acc = buffered - acc;
    }
    return static_cast<float>(acc);
}

void Reverb::process(float inL, float inR, float& outL, float& outR) {
    const double input = (inL + inR) * 0.015;
    outL = side(combsL_, allL_, input);
    outR = side(combsR_, allR_, input);
}

PingPong::PingPong(double seconds, double feedback, double toneHz)
    : l_(framesFor(seconds) + 1),
      r_(framesFor(seconds) + 1),
      delay_(std::max<std::size_t>(1, framesFor(seconds))),
      feedback_(feedback),
      toneL_(toneHz),
      toneR_(toneHz) {}

void PingPong::process(float inL, float inR, float& outL, float& outR) {
    // Both reads come before the writes. Input enters only on the left and the right is fed only
    // by the left's output, so repeats alternate.
    outL = l_.read(delay_);
    outR = r_.read(delay_);
    l_.write(static_cast<float>((inL + inR) * 0.5f + feedback_ * toneR_.low(outR)));
    r_.write(static_cast<float>(feedback_ * toneL_.low(outL)));
}

void mixInto(Mono& dst, const Mono& src, std::size_t start, float gain, bool wrap) {
    const std::size_t n = dst.size();
    if (n == 0) {
        return;
    }
    std::size_t at = start % n;
    if (!wrap && start >= n) {
        return;
    }
    for (std::size_t i = 0; i < src.size();) {
        // Copies up to the end of dst, then goes on from 0. With n = 100, start = 90 and 250
        // source samples the runs are 10, 100, 100 and 40.
        const std::size_t run = std::min(src.size() - i, n - at);
        for (std::size_t k = 0; k < run; ++k) {
            dst[at + k] += src[i + k] * gain;
        }
        i += run;
        at = 0;
        if (!wrap) {
            break;
        }
    }
}

void mixInto(Stereo& dst, const Mono& src, std::size_t start, float gain, float pan, bool wrap) {
    // Pan -1 to 1 becomes an angle of 0 to 90 degrees. The factor sqrt(2) makes a centred source
    // keep its gain on both sides.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi * 0.25;
    const auto gl = static_cast<float>(std::cos(angle) * std::sqrt(2.0) * gain);
    const auto gr = static_cast<float>(std::sin(angle) * std::sqrt(2.0) * gain);
    mixInto(dst.left, src, start, gl, wrap);
    mixInto(dst.right, src, start, gr, wrap);
}

void mixInto(Stereo& dst, const Stereo& src, float gain) {
    mixInto(dst.left, src.left, 0, gain, false);
    mixInto(dst.right, src.right, 0, gain, false);
}

float peak(const Mono& x) {
    float p = 0.0f;
    for (float v : x) {
        p = std::max(p, std::fabs(v));
    }
    return p;
}

float peak(const Stereo& x) {
    return std::max(peak(x.left), peak(x.right));
}

void scale(Mono& x, float gain) {
    for (float& v : x) {
        v *= gain;
    }
}

void scale(Stereo& x, float gain) {
    scale(x.left, gain);
    scale(x.right, gain);
}

void normalize(Mono& x, float targetPeak) {
    const float p = peak(x);
    if (p > 1e-9f) {
        scale(x, targetPeak / p);
    }
}

void normalize(Stereo& x, float targetPeak) {
    const float p = peak(x);
    // One gain for both channels keeps their balance, and silence is left alone instead of being
    // divided by zero.
    if (p > 1e-9f) {
        scale(x, targetPeak / p);
    }
}

void softClip(Stereo& x, float knee) {
    auto clip = [knee](float& v) {
        const float a = std::fabs(v);
        if (a > knee) {
            const float room = 1.0f - knee;
            // Squeezes everything above the knee into the room below 1, so knee must be less than
            // 1. With a knee of 0.8, an input of 1.0 becomes about 0.95.
            const float shaped = knee + room * std::tanh((a - knee) / room);
            v = v < 0.0f ? -shaped : shaped;
        }
    };
    for (float& v : x.left) {
        clip(v);
    }
    for (float& v : x.right) {
        clip(v);
    }
}

void fadeEdges(Mono& x, double fadeInSeconds, double fadeOutSeconds) {
    const std::size_t n = x.size();
    // Each fade is limited to the clip; if the two overlap, both gains apply.
    const std::size_t in = std::min(n, framesFor(fadeInSeconds));
    const std::size_t out = std::min(n, framesFor(fadeOutSeconds));
    for (std::size_t i = 0; i < in; ++i) {
        x[i] *= static_cast<float>(i) / static_cast<float>(in);
    }
    for (std::size_t i = 0; i < out; ++i) {
        x[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

void fadeEdges(Stereo& x, double fadeInSeconds, double fadeOutSeconds) {
    fadeEdges(x.left, fadeInSeconds, fadeOutSeconds);
    fadeEdges(x.right, fadeInSeconds, fadeOutSeconds);
}

}  // namespace assetgen::sound

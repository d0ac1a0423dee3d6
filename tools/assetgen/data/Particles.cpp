/*
 * Builds the text of one particle effect as JSON, written straight into a rapidjson buffer in the
 * order of the calls. Two small helpers write a numeric member or an array of numbers, so that
 * each setting takes one line. Nothing is kept between calls, so the text comes out the same each
 * time.
 */
#include "tools/assetgen/data/Particles.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <initializer_list>

namespace assetgen::data {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// A whole value goes out as an integer and any other as a double: 150 is written 150, not 150.0,
// while 0.5 stays 0.5. The cast needs `v` within the range of int; beyond it the behaviour is
// undefined.
void number(Writer& w, const char* key, double v) {
    w.Key(key);
    if (v == static_cast<double>(static_cast<int>(v))) {
        w.Int(static_cast<int>(v));
    } else {
        w.Double(v);
    }
}

void numbers(Writer& w, const char* key, std::initializer_list<double> vs) {
    w.Key(key);
    w.StartArray();
    for (double v : vs) {
        if (v == static_cast<double>(static_cast<int>(v))) {
            w.Int(static_cast<int>(v));
        } else {
            w.Double(v);
        }
    }
    w.EndArray();
}

}  // namespace

std::string smokeParticle() {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.SetIndent(' ', 2);
    // Keeps each array on one line, as in [0.2, 0.2, 0.2, 1]; object members still get a line
    // each.
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();
    w.Key("format");
    w.String("moonfold-particle-1");
    w.Key("texture");
    w.String("effect/smoke.png");
    // The smoke preset's look, but as a short puff: the users of this file let the system
    // remove itself when it has finished, which an endless emitter never does.
    number(w, "maxParticles", 150);
    // A duration of 0.5 at a rate of 150 comes to 75 particles, half of maxParticles.
    number(w, "duration", 0.5);
    number(w, "emissionRate", 150);
    numbers(w, "gravity", {-10, 0});
    number(w, "speed", 25);
    number(w, "speedVariance", 2);
    number(w, "tangentialAccel", 0);
    number(w, "tangentialAccelVariance", 0);
    number(w, "radialAccel", 0);
    number(w, "radialAccelVariance", 20);
    number(w, "angle", 90);
    number(w, "angleVariance", 0);
    numbers(w, "sourcePosition", {0, 0});
    numbers(w, "posVariance", {40, 20});
    number(w, "life", 1.0);
    number(w, "lifeVariance", 0.25);
    number(w, "startSize", 20);
    number(w, "startSizeVariance", 0);
    number(w, "endSize", 60);
    number(w, "endSizeVariance", 0);
    number(w, "startSpin", 0);
    number(w, "startSpinVariance", 0);
    number(w, "endSpin", 0);
    number(w, "endSpinVariance", 0);
    numbers(w, "startColor", {0.2, 0.2, 0.2, 1});
    numbers(w, "startColorVariance", {0, 0, 0, 0.5});
    numbers(w, "endColor", {0.3, 0.3, 0.3, 0});
    numbers(w, "endColorVariance", {0, 0, 0, 0.1});
    w.Key("additive");
    w.Bool(true);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

}  // namespace assetgen::data

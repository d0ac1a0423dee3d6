#include "tools/assetgen/data/MapPath.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>

namespace assetgen::data {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCycle = kPageWidth * kMapKinds;  // the path repeats after the 10 kinds

// Height of the path at map position X: two waves whose periods divide the cycle, so that the
// last page of kind 9 joins the next page of kind 0. It stays between 170 (clear of the
// settings button and a button's star badge below) and 440 (the hint pointer over an open
// level stays clear of the gold label above).
double pathY(double X) {
    const double y = 305 + 102 * std::sin(2 * kPi * 13 * X / kCycle + 0.4) +
                     30 * std::sin(2 * kPi * 3 * X / kCycle + 1.3);
    return std::clamp(y, 170.0, 440.0);
}

}  // namespace

std::vector<std::vector<MapPoint>> mapPoints() {
    std::vector<std::vector<MapPoint>> kinds(kMapKinds);
    for (int kind = 0; kind < kMapKinds; ++kind) {
        for (int k = 0; k < kButtonsPerPage; ++k) {
            // Evenly spread with a little sway, so that the steps along the path vary.
            const double x = 95 + k * 135 + 12 * std::sin(k * 1.7 + kind * 2.3);
            const double X = kind * kPageWidth + x;
            kinds[static_cast<size_t>(kind)].push_back(
                {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(pathY(X)))});
        }
    }
    return kinds;
}

std::string mapJson() {
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    w.StartObject();
    const auto kinds = mapPoints();
    for (size_t k = 0; k < kinds.size(); ++k) {
        const std::string key = "map" + std::to_string(k + 1);
        w.Key(key.c_str());
        w.StartArray();
        for (const MapPoint& p : kinds[k]) {
            w.StartObject();
            w.Key("x");
            w.Int(p.x);
            w.Key("y");
            w.Int(p.y);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

}  // namespace assetgen::data

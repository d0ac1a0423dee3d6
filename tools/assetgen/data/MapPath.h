#pragma once

#include <string>
#include <vector>

// The level buttons of the map pages: 10 kinds of page, 8 buttons each, in page coordinates.
// Page i of the map is of kind i mod 10, so kind 9 is followed by kind 0; the buttons of all
// kinds together follow one winding path that runs on across the page boundaries.
namespace assetgen::data {

constexpr int kMapKinds = 10;
constexpr int kButtonsPerPage = 8;
constexpr double kPageWidth = 1136;
constexpr double kPageHeight = 640;

struct MapPoint {
    int x = 0;
    int y = 0;
};

std::vector<std::vector<MapPoint>> mapPoints();

// The JSON text of "map/map.json".
std::string mapJson();

}  // namespace assetgen::data

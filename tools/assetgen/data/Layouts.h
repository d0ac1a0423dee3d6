#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/data/Layout.h"

namespace assetgen::data {

// Every layout file of the game with its path in the asset pack.
std::vector<std::pair<std::string, LayoutDocument>> layouts();

}  // namespace assetgen::data

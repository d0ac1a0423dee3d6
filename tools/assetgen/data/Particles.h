#pragma once

#include <string>

namespace assetgen::data {

// The JSON text of "effect/smoke.plist": the smoke puff of the score header and of the
// five-more-cards bats.
std::string smokeParticle();

}  // namespace assetgen::data

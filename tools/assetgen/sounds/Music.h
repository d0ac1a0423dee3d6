#pragma once

// The background music: eleven short pieces that loop seamlessly, and the sound track of the
// rewarded clip.

#include "tools/assetgen/sounds/Dsp.h"

namespace assetgen::sound {

inline constexpr int kMusicTrackCount = 11;

// Background track `index` (0 to kMusicTrackCount - 1), stereo. The buffer is exactly one
// period of an endless loop: its last sample runs on into its first with no jump.
Stereo renderMusicTrack(int index);

// The 12-second jingle under the rewarded clip: it starts from silence and ends on a fading
// chord.
Stereo renderRewardClip();

}  // namespace assetgen::sound

#pragma once

// Adds the dialogs', the rewarded video's and the statistics' sections to the script driver's state
// dump:
//   "rewardedVideo": {"available", "showing", "totalReward"}
//   "modalLayers": [{"kind", "rect": [x, y, w, h], "hidden"}, ...] for every modal layer of the
//   running scene, in tree order ("kind" is the dialog's type name, null without a dialog).
//   "stats": the statistics as stored under "stats", with "winRate" (percent) added.
// Calling it again replaces the same sections.
void registerUiStateDump();

#pragma once

// Adds the dialogs' and the rewarded video's sections to the script driver's state dump:
//   "rewardedVideo": {"available", "showing", "totalReward"}
//   "modalLayers": [{"kind", "rect": [x, y, w, h], "hidden"}, ...] for every modal layer of the
//   running scene, in tree order ("kind" is the dialog's type name, null without a dialog).
// Calling it again replaces the same two sections.
void registerUiStateDump();

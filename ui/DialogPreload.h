#pragma once

// Loads the pictures of every dialog, of the toasts and of the rewarded clip into the texture
// cache, so that the first opening of a dialog costs no more than the later ones (decoding a
// picture and handing it to the renderer takes far longer than a frame's work). Meant for the
// loading screen; a missing file is logged by the loader and skipped.
void preloadDialogPictures();

#pragma once

namespace mf {

class Application;
struct RuntimeOptions;

// The headless runtime: no window and no waiting. Frames of exactly 1/60 s follow each other
// as fast as they can be drawn. Drawing goes to an offscreen SDL surface (the SDL offscreen
// video driver unless SDL_VIDEODRIVER says otherwise; sound to the dummy driver unless
// SDL_AUDIODRIVER says otherwise), so screenshots hold real pixels; when SDL cannot start, the
// game draws into a NullRenderView and screenshots are not possible (logged).
//
// The run plays the options' script and ends with it; without a script it runs one second of
// frames. It also ends when the game ends the director. `--screenshot` saves the last frame.
// With `--monkey N` random play (see Monkey) takes the script's place and nothing is drawn.
// Gives the process exit code: 0, 1 when the game could not start, 2 for a bad script, 3 when
// random play broke an invariant.
int runHeadless(Application& app, const RuntimeOptions& options);

// The length of one headless frame.
inline constexpr float kHeadlessFrame = 1.0f / 60.0f;

}  // namespace mf

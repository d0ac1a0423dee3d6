#pragma once

#include <sys/types.h>
#include <string>

namespace mf {

// Learns the GL driver's renderer string (GL_RENDERER) in a child process, so that a driver the
// game will not draw with (a software rasteriser maps tens of MiB) is never loaded into the game
// itself, and so that asking costs the game's start nothing once a run has asked before.
//
// The child opens SDL's video, a hidden GL context, reads the string, writes it to the parent
// through a pipe and to the cache file (for the next run), and exits. A cached answer is used at
// once and refreshed by the child for the next start, so a change of driver shows one run late.
class GlProbe {
public:
    GlProbe() = default;
    ~GlProbe();
    GlProbe(const GlProbe&) = delete;
    GlProbe& operator=(const GlProbe&) = delete;

    // Forks the child. Call before SDL starts in this process and before it has other threads.
    // `cachePath` may be "" (no cache: the answer is always waited for).
    void start(const std::string& cachePath);
    // The renderer string: the cached one if there is one, else the child's (waited for at most
    // `waitMs`). "" when GL cannot be had or the child gave no answer in time.
    std::string renderer(int waitMs = 3000);
    // Whether the answer came from the cache.
    bool fromCache() const { return _fromCache; }

private:
    void reap(bool wait);

    pid_t _child = -1;
    int _pipe = -1;
    bool _fromCache = false;
    bool _answered = false;
    std::string _answer;
};

}  // namespace mf

#include "engine/backend/sdl/GlProbe.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/base/Log.h"

namespace mf {

namespace {

// The longest renderer string kept; real ones are under a hundred characters.
constexpr size_t kMaxAnswer = 256;

std::string firstLine(std::string text) {
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) {
        text.resize(end);
    }
    if (text.size() > kMaxAnswer) {
        text.resize(kMaxAnswer);
    }
    return text;
}

// Runs in the child: never returns.
[[noreturn]] void probeAndExit(int out, const std::string& cachePath) {
    // A parent that had its answer from the cache may have closed the pipe already.
    std::signal(SIGPIPE, SIG_IGN);
    std::string answer;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        answer = firstLine(probeGlRenderer());
    }
    const std::string line = answer + "\n";
    ssize_t ignored = write(out, line.data(), line.size());
    (void)ignored;
    close(out);
    if (!cachePath.empty()) {
        // Written aside and renamed, so a reader sees the old answer or the new one.
        const std::string tmp = cachePath + ".tmp";
        if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) {
            const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
            if (std::fclose(f) == 0 && ok) {
                std::rename(tmp.c_str(), cachePath.c_str());
            } else {
                std::remove(tmp.c_str());
            }
        }
    }
    // No exit handlers: they belong to the parent's libraries.
    _exit(0);
}

}  // namespace

GlProbe::~GlProbe() {
    reap(true);
}

void GlProbe::start(const std::string& cachePath) {
    if (_child > 0 || _answered) {
        return;
    }
    if (!cachePath.empty()) {
        // Read no further than an answer can be long: the file may be anything.
        std::ifstream in(cachePath, std::ios::binary);
        char head[kMaxAnswer + 1];
        in.read(head, sizeof head);
        const std::string line = firstLine(std::string(head, size_t(in.gcount())));
        if (!line.empty()) {
            _answer = line;
            _answered = true;
            _fromCache = true;
        }
    }
    int fds[2];
    if (pipe(fds) != 0) {
        log("GlProbe: no pipe (%s); GL is not asked about", std::strerror(errno));
        _answered = true;
        return;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        probeAndExit(fds[1], cachePath);
    }
    close(fds[1]);
    if (child < 0) {
        log("GlProbe: cannot start the probe (%s)", std::strerror(errno));
        close(fds[0]);
        _answered = true;
        return;
    }
    _child = child;
    _pipe = fds[0];
}

std::string GlProbe::renderer(int waitMs) {
    if (!_answered && _pipe >= 0) {
        std::string got;
        pollfd p{_pipe, POLLIN, 0};
        char buf[512];
        for (;;) {
            const int ready = poll(&p, 1, waitMs);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                log("GlProbe: no answer within %d ms", waitMs);
                break;
            }
            const ssize_t n = read(_pipe, buf, sizeof buf);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got.append(buf, size_t(n));
            if (got.find('\n') != std::string::npos || got.size() > kMaxAnswer) {
                break;
            }
        }
        _answer = firstLine(got);
        _answered = true;
    }
    reap(false);
    return _answer;
}

void GlProbe::reap(bool wait) {
    if (_pipe >= 0 && (wait || _answered)) {
        close(_pipe);
        _pipe = -1;
    }
    if (_child <= 0) {
        return;
    }
    int status = 0;
    pid_t done = waitpid(_child, &status, WNOHANG);
    // At the end the child gets a while to finish its cache file; a driver that hangs must not
    // hold the exit up for longer. The file is replaced by a rename, so a kill cannot tear it.
    for (int i = 0; wait && done == 0 && i < 200; ++i) {
        SDL_Delay(10);
        done = waitpid(_child, &status, WNOHANG);
    }
    if (done == 0 && wait) {
        kill(_child, SIGKILL);
        waitpid(_child, &status, 0);
        done = _child;
    }
    if (done != 0) {
        _child = -1;
    }
}

}  // namespace mf

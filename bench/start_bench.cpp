// The time from exec to the first frame shown, as a player sees it: this program notes the
// monotonic clock, starts the game (fork and exec) and reads the clock the game logs with its
// first frame shown. The same for a bare SDL program (window, renderer, one present) started
// the same way, for the ratio. Each is run `--runs` times in turn (default 12) after one warm-up
// run, each with a fresh data folder but the first (so the start the player sees after the
// first one); medians are reported. Target: the game's median <= 100 ms.
//
//   bench_start_bench [--binary PATH] [--runs N]
//
// Prints "figure NAME VALUE" lines for bench/report.sh.

#include <SDL2/SDL.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef MOONFOLD_BENCH_BINARY
#define MOONFOLD_BENCH_BINARY "moonfold"
#endif

namespace {

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The bare SDL program: the same renderer choice as the game's on a software GL driver.
int bareChild() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1136,
                                     640, SDL_WINDOW_SHOWN);
    SDL_Renderer* r = w != nullptr ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (r == nullptr) {
        return 1;
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    std::fprintf(stderr, "bare: first frame shown (monotonic clock %.6f s)\n", nowSeconds());
    std::fflush(stderr);
    // Then an idle loop at 60 frames a second, for the idle figures of bench/report.sh.
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
        }
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        SDL_Delay(16);
    }
}

// Starts `argv`, reads its standard error until a line holds "monotonic clock", and gives the
// milliseconds from just before the fork to the clock it read; -1 when it never said.
double timeToFirstFrame(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const double t0 = nowSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    double shown = -1;
    char buf[4096];
    for (ssize_t n; shown < 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) {
        text.append(buf, size_t(n));
        const size_t at = text.find("monotonic clock ");
        if (at != std::string::npos && text.find(" s)", at) != std::string::npos) {
            shown = std::atof(text.c_str() + at + 16);
        }
    }
    kill(pid, SIGTERM);
    // Drain what it still writes as it ends, then reap it.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return shown < 0 ? -1 : (shown - t0) * 1000.0;
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string binary = MOONFOLD_BENCH_BINARY;
    int runs = 12;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare-child") == 0) {
            return bareChild();
        } else if (std::strcmp(argv[i], "--binary") == 0 && i + 1 < argc) {
            binary = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        }
    }
    char tmpl[] = "/tmp/mf-start-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        return 1;
    }
    const std::string dir = tmpl;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::vector<std::string> game = {binary, "--data-dir", dir + "/data"};
    const std::vector<std::string> bare = {self, "--bare-child"};
    const double firstStart = timeToFirstFrame(game);  // also makes the store and the caches
    timeToFirstFrame(bare);
    std::vector<double> g, b;
    for (int i = 0; i < runs; ++i) {
        g.push_back(timeToFirstFrame(game));
        b.push_back(timeToFirstFrame(bare));
    }
    std::filesystem::remove_all(dir);
    const double gm = median(g), bm = median(b);
    std::printf("exec to first frame shown, %d runs each, medians (first start ever: %.0f ms)\n",
                runs, firstStart);
    std::printf("  moonfold      %6.1f ms  (min %.1f, max %.1f)\n", gm,
                *std::min_element(g.begin(), g.end()), *std::max_element(g.begin(), g.end()));
    std::printf("  bare SDL      %6.1f ms\n", bm);
    std::printf("  ratio         %6.2f\n", bm > 0 ? gm / bm : 0.0);
    std::printf("target: median <= 100 ms (%s)\n", gm >= 0 && gm <= 100 ? "met" : "MISSED");
    std::printf("figure start_median_ms %.1f\nfigure bare_start_median_ms %.1f\n", gm, bm);
    std::printf("figure start_first_ms %.1f\n", firstStart);
    return 0;
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/data/FileOut.h"
#include "tools/assetgen/levels/LevelGen.h"

namespace assetgen {

namespace {

// The threads of the work: every core, or MOONFOLD_JOBS when set, as it caps the build's jobs.
// Every level is built from its own number alone, so the order changes nothing.
unsigned threadCount() {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (const char* jobs = std::getenv("MOONFOLD_JOBS")) {
        threads = static_cast<unsigned>(std::clamp(std::atoi(jobs), 1, 256));
    }
    return threads;
}

// Runs `task` for 1 to `count` on the threads.
void forEach(int count, const std::function<void(int)>& task) {
    std::atomic<int> next{1};
    auto work = [&] {
        for (int k = next++; k <= count; k = next++) {
            task(k);
        }
    };
    const unsigned threads = threadCount();
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
}

}  // namespace

bool generateLevels(const std::filesystem::path& out) {
    std::vector<levels::Level> made(static_cast<size_t>(levels::kLevelCount));
    forEach(levels::kLevelCount,
            [&](int number) { made[static_cast<size_t>(number - 1)] = levels::makeLevel(number); });
    bool ok = true;
    for (int number = 1; number <= levels::kLevelCount; ++number) {
        const levels::Level& level = made[static_cast<size_t>(number - 1)];
        for (const std::string& p : levels::checkLevel(level)) {
            std::fprintf(stderr, "assetgen: level %d: %s\n", number, p.c_str());
            ok = false;
        }
        ok = data::writeFile(out / levels::levelFileName(number), levels::toJson(level)) && ok;
    }
    return ok;
}

bool tuneLevels(const std::filesystem::path& file) {
    const int count = levels::kLevelCount;
    std::vector<levels::TunedLevel> tuned(static_cast<size_t>(count));
    std::atomic<int> done{0};
    // A level keeps its pin when it has one; the rest are searched.
    forEach(levels::kLevelCount, [&](int number) {
        std::optional<levels::TunedLevel> pin = levels::pinnedLevel(number);
        tuned[static_cast<size_t>(number - 1)] = pin ? *pin : levels::tuneLevel(number);
        const int n = ++done;
        if (n % 50 == 0) {
            std::fprintf(stderr, "assetgen: %d of %d levels tuned\n", n, count);
        }
    });
    std::vector<int> shapes;
    for (const levels::TunedLevel& t : tuned) {
        shapes.push_back(t.tuning.shape);
    }
    // Every level is checked on fresh deals; one that fails there, or whose sub-shape could
    // not meet the aims, tries others that may stand there, in order from its own on, all at
    // once; the first that meets them on both wins, else the best.
    std::vector<char> holds(static_cast<size_t>(count));
    forEach(count, [&](int number) {
        const levels::TunedLevel& t = tuned[static_cast<size_t>(number - 1)];
        holds[static_cast<size_t>(number - 1)] =
            t.met && levels::holdsOnFreshDeals(number, t.level);
    });
    const int kinds = static_cast<int>(levels::layoutNames().size());
    constexpr int kTries = 8;
    int unmet = 0;
    for (int number = 1; number <= count; ++number) {
        levels::TunedLevel& best = tuned[static_cast<size_t>(number - 1)];
        if (holds[static_cast<size_t>(number - 1)]) {
            continue;
        }
        if (best.met) {
            best.met = false;  // it met them on its trial deals only
            best.losses = 0;
        }
        std::vector<int> others;
        for (int k = 1; k < kinds && static_cast<int>(others.size()) < kTries; ++k) {
            const int shape = (shapes[static_cast<size_t>(number - 1)] + k * 7) % kinds;
            if (levels::shapeFits(shapes, number, shape)) {
                others.push_back(shape);
            }
        }
        std::vector<levels::TunedLevel> tries(others.size());
        forEach(static_cast<int>(others.size()), [&](int k) {
            levels::TunedLevel t = levels::tuneLevel(number, others[static_cast<size_t>(k - 1)]);
            t.met = t.met && levels::holdsOnFreshDeals(number, t.level);
            tries[static_cast<size_t>(k - 1)] = t;
        });
        for (const levels::TunedLevel& t : tries) {
            if (t.level.cards.empty()) {
                continue;  // that sub-shape made no candidate at all
            }
            const bool better = t.met ? !best.met
                                      : !best.met && std::pair(t.losses, t.miss) <
                                                         std::pair(best.losses, best.miss);
            if (better) {
                best = t;
            }
            if (best.met) {
                break;
            }
        }
        shapes[static_cast<size_t>(number - 1)] = best.tuning.shape;
        unmet += best.met ? 0 : 1;
    }
    std::fprintf(stderr, "assetgen: %d of %d levels miss an aim on their trial deals\n", unmet,
                 count);
    std::vector<levels::LevelTuning> tunings;
    for (const levels::TunedLevel& t : tuned) {
        tunings.push_back(t.tuning);
    }
    return data::writeFile(file, levels::tuningText(tunings));
}

}  // namespace assetgen

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/data/FileOut.h"
#include "tools/assetgen/levels/LevelGen.h"

namespace assetgen {

namespace {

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

// The search for level `number` built of sub-shape `shape`, which meets the aims only when
// it holds on fresh deals too.
levels::TunedLevel tuneAndCheck(int number, int shape) {
    levels::TunedLevel t = levels::tuneLevel(number, shape);
    t.met = t.met && levels::holdsOnFreshDeals(number, t.level);
    return t;
}

}  // namespace

// Every level is built from its own number alone, so the order of the threads changes nothing.
unsigned threadCount(unsigned most) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (const char* jobs = std::getenv("MOONFOLD_JOBS")) {
        threads = static_cast<unsigned>(std::clamp(std::atoi(jobs), 1, 256));
    }
    return std::clamp(threads, 1u, std::max(1u, most));
}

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
    // not meet the aims, is searched again: on its own sub-shape first, then on every other
    // that may stand there, the least used first, a few at a time on the threads; the first
    // that meets them on both wins, else the best (the pin, when none does better).
    std::vector<char> holds(static_cast<size_t>(count));
    forEach(count, [&](int number) {
        const levels::TunedLevel& t = tuned[static_cast<size_t>(number - 1)];
        std::string why = "no candidate met the aims on its trial deals";
        const bool held = t.met && levels::holdsOnFreshDeals(number, t.level, &why);
        holds[static_cast<size_t>(number - 1)] = held;
        if (!held) {
            std::fprintf(stderr, "assetgen: level %d: %s\n", number, why.c_str());
        }
    });
    const int kinds = static_cast<int>(levels::layoutNames().size());
    int unmet = 0;
    const int unheld = static_cast<int>(std::count(holds.begin(), holds.end(), 0));
    // Its own sub-shape changes no other level's choice, so those searches run all at once.
    std::vector<int> again;
    for (int number = 1; number <= count; ++number) {
        if (!holds[static_cast<size_t>(number - 1)]) {
            again.push_back(number);
        }
    }
    std::fprintf(stderr, "assetgen: %d levels miss an aim on fresh deals; searching again\n",
                 unheld);
    done = 0;
    forEach(static_cast<int>(again.size()), [&](int k) {
        const int number = again[static_cast<size_t>(k - 1)];
        // The pinned table with another deck length first, so that the table stays where
        // only the deck misses; else a search on its own sub-shape.
        levels::TunedLevel t = levels::retuneDeck(number);
        const levels::TunedLevel& was = tuned[static_cast<size_t>(number - 1)];
        t.met =
            t.met && t.tuning.deck != was.tuning.deck && levels::holdsOnFreshDeals(number, t.level);
        if (!t.met) {
            t = tuneAndCheck(number, shapes[static_cast<size_t>(number - 1)]);
        }
        if (t.met) {
            tuned[static_cast<size_t>(number - 1)] = t;
            holds[static_cast<size_t>(number - 1)] = 1;
        }
        const int n = ++done;
        if (n % 20 == 0) {
            std::fprintf(stderr, "assetgen: %d of %zu levels searched again\n", n, again.size());
        }
    });
    std::vector<int> uses(static_cast<size_t>(kinds));
    // How many levels use each sub-shape, kept up to date as levels change theirs.
    auto use = [&](int shape, int by) {
        if (shape >= 0 && shape < kinds) {
            uses[static_cast<size_t>(shape)] += by;
        }
    };
    for (const int shape : shapes) {
        use(shape, 1);
    }
    for (int number = 1; number <= count; ++number) {
        levels::TunedLevel& best = tuned[static_cast<size_t>(number - 1)];
        if (holds[static_cast<size_t>(number - 1)]) {
            continue;
        }
        if (best.met) {
            best.met = false;  // it met them on its trial deals only
            best.losses = 0;
        }
        // The other sub-shapes that may stand there, the least used first (so that every one
        // finds levels of its own), else in a spread order from the level's own.
        const int own = shapes[static_cast<size_t>(number - 1)];
        std::vector<std::pair<int, int>> order;  // (uses, k)
        for (int k = 1; k < kinds; ++k) {
            const int shape = (own + k * 7) % kinds;
            if (levels::shapeFits(shapes, number, shape)) {
                order.emplace_back(uses[static_cast<size_t>(shape)], k);
            }
        }
        std::sort(order.begin(), order.end());
        std::vector<int> others;
        for (const auto& [u, k] : order) {
            others.push_back((own + k * 7) % kinds);
        }
        const size_t batch = threadCount();
        for (size_t from = 0; from < others.size() && !best.met; from += batch) {
            const size_t n = std::min(batch, others.size() - from);
            std::vector<levels::TunedLevel> tries(n);
            forEach(static_cast<int>(n), [&](int k) {
                tries[static_cast<size_t>(k - 1)] =
                    tuneAndCheck(number, others[from + static_cast<size_t>(k - 1)]);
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
        }
        use(own, -1);
        shapes[static_cast<size_t>(number - 1)] = best.tuning.shape;
        use(best.tuning.shape, 1);
        unmet += best.met ? 0 : 1;
        std::fprintf(stderr, "assetgen: level %d %s on %s\n", number,
                     best.met ? "meets the aims" : "still misses an aim",
                     levels::layoutNames()[static_cast<size_t>(best.tuning.shape)].c_str());
    }
    // A sub-shape on no level yet takes the first level, in a spread order, where it meets the
    // aims, in place of the one there.
    constexpr int kPlaceTries = 48;
    for (int shape = 0; shape < kinds; ++shape) {
        if (uses[static_cast<size_t>(shape)] > 0) {
            continue;
        }
        std::vector<int> at;
        for (int i = 0; i < count && static_cast<int>(at.size()) < kPlaceTries; ++i) {
            const int number = 1 + (i * 389 + shape * 61) % count;
            if (levels::shapeFits(shapes, number, shape)) {
                at.push_back(number);
            }
        }
        std::vector<levels::TunedLevel> tries(at.size());
        forEach(static_cast<int>(at.size()), [&](int k) {
            tries[static_cast<size_t>(k - 1)] = tuneAndCheck(at[static_cast<size_t>(k - 1)], shape);
        });
        for (size_t k = 0; k < at.size(); ++k) {
            if (!tries[k].met) {
                continue;
            }
            levels::TunedLevel& there = tuned[static_cast<size_t>(at[k] - 1)];
            unmet -= there.met ? 0 : 1;
            use(there.tuning.shape, -1);
            there = tries[k];
            shapes[static_cast<size_t>(at[k] - 1)] = shape;
            use(shape, 1);
            break;
        }
        if (uses[static_cast<size_t>(shape)] == 0) {
            std::fprintf(stderr, "assetgen: sub-shape %s meets the aims on none of %zu levels\n",
                         levels::layoutNames()[static_cast<size_t>(shape)].c_str(), at.size());
        }
    }
    for (int number = 1; number <= count; ++number) {
        if (!tuned[static_cast<size_t>(number - 1)].met) {
            std::fprintf(stderr, "assetgen: level %d misses an aim\n", number);
        }
    }
    std::fprintf(stderr,
                 "assetgen: %d of %d levels missed an aim on fresh deals; %d still miss one\n",
                 unheld, count, unmet);
    std::vector<levels::LevelTuning> tunings;
    for (const levels::TunedLevel& t : tuned) {
        tunings.push_back(t.tuning);
    }
    return data::writeFile(file, levels::tuningText(tunings));
}

bool retuneLevels(const std::filesystem::path& file, const std::vector<int>& only,
                  const std::optional<CurveRun>& alsoOn) {
    const int count = levels::kLevelCount;
    for (const int number : only) {
        if (number < 1 || number > count) {
            std::fprintf(stderr, "assetgen: no level %d (levels 1 to %d)\n", number, count);
            return false;
        }
    }
    std::vector<levels::TunedLevel> tuned(static_cast<size_t>(count));
    for (int number = 1; number <= count; ++number) {
        std::optional<levels::TunedLevel> pin = levels::pinnedLevel(number);
        if (!pin) {
            std::fprintf(stderr, "assetgen: level %d has no pin to keep\n", number);
            return false;
        }
        tuned[static_cast<size_t>(number - 1)] = *pin;
    }
    std::vector<int> shapes;
    for (const levels::TunedLevel& t : tuned) {
        shapes.push_back(t.tuning.shape);
    }
    const int kinds = static_cast<int>(levels::layoutNames().size());
    // The single runs first, as the greedy player costs least; perfect play last.
    auto onRun = [&alsoOn](int number, const levels::Level& level, std::string* why) {
        return !alsoOn || levels::nearCurveOnRun(number, level, alsoOn->start, alsoOn->slack, why);
    };
    auto steady = [&onRun](int number) {
        return [number, &onRun](const levels::Level& level) {
            return onRun(number, level, nullptr) && levels::steadyOnRuns(number, level) &&
                   levels::holdsOnFreshDeals(number, level);
        };
    };
    // The level's own sub-shape first, then every other that may stand there; a level none
    // of them steadies keeps its pin.
    std::vector<char> changed(only.size());
    forEach(static_cast<int>(only.size()), [&](int k) {
        const int number = only[static_cast<size_t>(k - 1)];
        const int own = shapes[static_cast<size_t>(number - 1)];
        for (int step = 0; step < kinds; ++step) {
            const int shape = (own + step * 7) % kinds;
            if (step > 0 && !levels::shapeFits(shapes, number, shape)) {
                continue;
            }
            const levels::TunedLevel t = levels::tuneLevel(number, shape, steady(number));
            if (t.met) {
                tuned[static_cast<size_t>(number - 1)] = t;
                changed[static_cast<size_t>(k - 1)] = 1;
                break;
            }
        }
        const levels::TunedLevel& t = tuned[static_cast<size_t>(number - 1)];
        std::string why;
        if (!changed[static_cast<size_t>(k - 1)] && !onRun(number, t.level, &why)) {
            why = ", still off the curve: " + why;
        }
        std::fprintf(stderr, "assetgen: level %d %s on %s%s\n", number,
                     changed[static_cast<size_t>(k - 1)] ? "re-pinned" : "keeps its pin",
                     levels::layoutNames()[static_cast<size_t>(t.tuning.shape)].c_str(),
                     why.c_str());
    });
    std::vector<levels::LevelTuning> tunings;
    for (const levels::TunedLevel& t : tuned) {
        tunings.push_back(t.tuning);
    }
    return data::writeFile(file, levels::tuningText(tunings));
}

}  // namespace assetgen

#include "tools/levels/Rate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <cairo.h>

#include "engine/base/Clock.h"

namespace levels {

namespace {

std::string obstaclesOf(const solver::Deal& deal) {
    bool ice = false, ivy = false, rocks = false, rice = false;
    for (const CardInfo& c : deal.table) {
        ice = ice || c.prop == PropIce || c.prop == PropSnow;
        ivy = ivy || c.prop == PropIvy;
        rocks = rocks || c.prop == PropRocks || c.suit == SuitHammer;
        rice = rice || c.prop == PropRice || c.prop == PropRedSnow;
    }
    std::string s;
    for (const auto& [on, name] : {std::pair{ice, "ice"}, std::pair{ivy, "ivy"},
                                   std::pair{rocks, "rocks"}, std::pair{rice, "rice"}}) {
        if (on) {
            s += (s.empty() ? "" : "+") + std::string(name);
        }
    }
    return s;
}

// What the rating learns of one deal.
struct Outcome {
    bool known = false;  // whether the fewest cards left with perfect play is settled
    int fewestLeft = 0;  // when known
    // Whether perfect play can end with at least one star, when the fewest left is not known:
    // -1 not settled either, 0 no, else the stars a line found reaches (1 or 2).
    int stars = -1;
    bool greedyStar = false;
    bool greedyClear = false;
    double millis = 0;
};

// One deal rated with the least search. A greedy clear proves the deal clearable at once.
// Otherwise one search for the fewest cards left that stops at the first clear: a search that
// finds a clear has nothing lower to look for, and one that finds none has worked out the
// fewest left on the way, which settles every star rate too. When that search runs out of
// states, a line it played out, or the greedy player's, may still show a star; failing that, a
// search for the first line with a star, far cheaper than one for a clear, settles it.
Outcome rateDeal(const solver::Deal& deal, const solver::Options& options) {
    Outcome out;
    const double t0 = mf::clock::monotonic();
    const solver::Play greedy = solver::playGreedy(deal);
    out.greedyStar = solver::starsFor(greedy.cardsLeft) > 0;
    out.greedyClear = greedy.cardsLeft == 0;
    solver::Options o = options;
    o.bestScore = false;
    o.goal = 0;
    const solver::Result best = out.greedyClear ? solver::Result{} : solver::solve(deal, o);
    if (out.greedyClear || best.known) {
        out.known = true;
        out.fewestLeft = out.greedyClear ? 0 : best.cardsLeft;
    } else {
        const int found =
            best.partial ? std::min(best.bestFound.cardsLeft, greedy.cardsLeft) : greedy.cardsLeft;
        out.stars = solver::starsFor(found);
        if (out.stars == 0) {
            o.goal = 2;
            const solver::Result star = solver::solve(deal, o);
            out.stars = star.known ? star.stars : -1;
        }
    }
    out.millis = (mf::clock::monotonic() - t0) * 1000;
    return out;
}

void add(LevelRating& r, const Outcome& o) {
    r.shuffles += 1;
    r.millisSum += o.millis;
    r.millisMax = std::max(r.millisMax, o.millis);
    r.greedyWins += o.greedyStar ? 1 : 0;
    r.greedyClears += o.greedyClear ? 1 : 0;
    if (!o.known) {
        r.unknown += 1;
        r.starUnknown += o.stars < 0 ? 1 : 0;
        r.starsOfUnknown += o.stars > 0 ? 1 : 0;
        return;
    }
    r.cleared += o.fewestLeft == 0 ? 1 : 0;
    for (int s = 1; s <= 3; ++s) {
        r.stars[s] += solver::starsFor(o.fewestLeft) >= s ? 1 : 0;
    }
    r.leftSum += o.fewestLeft;
}

// The progress line: the deals done, the time so far and the time still to go at the pace so
// far.
void printProgress(size_t deals, size_t total, double seconds) {
    const double eta = deals > 0 ? seconds * double(total - deals) / double(deals) : 0;
    std::fprintf(stderr, "\rrate: %zu of %zu deals (%.0f %%), %.0f s, about %.0f s to go   ", deals,
                 total, total > 0 ? 100.0 * double(deals) / double(total) : 100.0, seconds, eta);
    std::fflush(stderr);
}

}  // namespace

std::vector<LevelRating> rateLevels(const std::vector<int>& indexes,
                                    const std::vector<std::string>& texts,
                                    const RateOptions& options) {
    const size_t levelCount = indexes.size();
    const size_t shuffles = size_t(std::max(options.shuffles, 0));
    std::vector<solver::LevelDealer> dealers;
    dealers.reserve(levelCount);
    for (size_t i = 0; i < levelCount; ++i) {
        dealers.emplace_back(indexes[i], texts[i]);
    }
    // The threads take deals, not levels, one at a time from a shared counter, so that a slow
    // level keeps every thread busy to the end; each deal's outcome has a place of its own,
    // and the levels are summed in order afterwards, so the result does not depend on the
    // threads.
    const size_t total = levelCount * shuffles;
    std::vector<Outcome> outcomes(total);
    std::atomic<size_t> next{0}, done{0};
    std::mutex printing;
    const double start = mf::clock::monotonic();
    double lastPrint = start;
    auto work = [&] {
        for (size_t j = next++; j < total; j = next++) {
            // Shuffle by shuffle across the levels, so that the pace stays even and the time
            // still to go can be told from the time so far.
            const size_t level = j % levelCount;
            const long long clock = options.firstClock + static_cast<long long>(j / levelCount);
            outcomes[j] = rateDeal(dealers[level].deal(clock), options.solver);
            const size_t n = ++done;
            if (!options.progress) {
                continue;
            }
            const double now = mf::clock::monotonic();
            const std::unique_lock<std::mutex> lock(printing, std::try_to_lock);
            if (lock.owns_lock() && now - lastPrint >= 1) {
                lastPrint = now;
                printProgress(n, total, now - start);
            }
        }
    };
    unsigned threads = options.threads > 0 ? unsigned(options.threads)
                                           : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, unsigned(std::max<size_t>(total, 1)));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }
    for (std::thread& t : pool) {
        t.join();
    }
    if (options.progress) {
        printProgress(total, total, mf::clock::monotonic() - start);
        std::fprintf(stderr, "\n");
    }
    std::vector<LevelRating> out(levelCount);
    for (size_t i = 0; i < levelCount; ++i) {
        LevelRating& r = out[i];
        r.level = indexes[i];
        if (shuffles > 0) {
            const solver::Deal first = dealers[i].deal(options.firstClock);
            r.tableCards = int(first.table.size());
            r.deckCards = int(first.deck.size());
            r.obstacles = obstaclesOf(first);
        }
        for (size_t k = 0; k < shuffles; ++k) {
            add(r, outcomes[k * levelCount + i]);
        }
    }
    return out;
}

std::string toCsv(const std::vector<LevelRating>& ratings) {
    std::string s =
        "level,table_cards,deck_cards,obstacles,shuffles,unknown,clear_rate,star1_rate,"
        "star2_rate,star3_rate,greedy_win_rate,greedy_clear_rate,mean_fewest_left,"
        "mean_solve_ms,max_solve_ms\n";
    char line[512];
    for (const LevelRating& r : ratings) {
        std::snprintf(line, sizeof line,
                      "%d,%d,%d,%s,%d,%d,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.3f,%.4f,%.3f\n",
                      r.level + 1, r.tableCards, r.deckCards,
                      r.obstacles.empty() ? "none" : r.obstacles.c_str(), r.shuffles, r.unknown,
                      r.rate(r.cleared), r.starRate(), r.rate(r.stars[2]), r.rate(r.stars[3]),
                      double(r.greedyWins) / std::max(r.shuffles, 1),
                      double(r.greedyClears) / std::max(r.shuffles, 1),
                      r.known() > 0 ? r.leftSum / r.known() : 0.0,
                      r.millisSum / std::max(r.shuffles, 1), r.millisMax);
        s += line;
    }
    return s;
}

bool writeChart(const std::vector<LevelRating>& ratings, const std::string& path) {
    constexpr int kW = 1800, kH = 700, kLeft = 60, kRight = 20, kTop = 40, kBottom = 90;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    const int count = std::max<int>(int(ratings.size()), 1);
    auto px = [&](size_t i) { return kLeft + plotW * (double(i) + 0.5) / count; };
    auto py = [&](double rate) { return kTop + plotH * (1 - rate); };

    // Grid lines every 10 points, labelled every 20.
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_set_line_width(cr, 1);
    for (int p = 0; p <= 100; p += 10) {
        cairo_set_source_rgb(cr, p % 50 == 0 ? 0.7 : 0.88, p % 50 == 0 ? 0.7 : 0.88,
                             p % 50 == 0 ? 0.7 : 0.88);
        cairo_move_to(cr, kLeft, py(p / 100.0) + 0.5);
        cairo_line_to(cr, kW - kRight, py(p / 100.0) + 0.5);
        cairo_stroke(cr);
        if (p % 20 == 0) {
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_move_to(cr, 12, py(p / 100.0) + 4);
            cairo_show_text(cr, (std::to_string(p) + "%").c_str());
        }
    }
    for (size_t i = 0; i < ratings.size(); ++i) {
        if ((ratings[i].level + 1) % 100 == 0) {
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_move_to(cr, px(i) - 12, kH - kBottom + 18);
            cairo_show_text(cr, std::to_string(ratings[i].level + 1).c_str());
        }
    }

    // Obstacle levels: a mark per kind under the plot.
    const struct {
        const char* name;
        double r, g, b;
    } kinds[] = {{"ice", 0.3, 0.6, 0.95},
                 {"ivy", 0.2, 0.65, 0.2},
                 {"rocks", 0.45, 0.35, 0.3},
                 {"rice", 0.9, 0.4, 0.4}};
    for (size_t k = 0; k < 4; ++k) {
        const double y = kH - kBottom + 26 + 10 * double(k);
        for (size_t i = 0; i < ratings.size(); ++i) {
            if (ratings[i].obstacles.find(kinds[k].name) != std::string::npos) {
                cairo_set_source_rgb(cr, kinds[k].r, kinds[k].g, kinds[k].b);
                cairo_rectangle(cr, px(i) - plotW / count / 2, y, std::max(plotW / count, 1.0), 7);
                cairo_fill(cr);
            }
        }
    }

    const struct {
        const char* name;
        double r, g, b;
        double (*rate)(const LevelRating&);
    } series[] = {
        {"at least one star, perfect play", 0.1, 0.3, 0.8,
         [](const LevelRating& r) { return r.starRate(); }},
        {"cleared, perfect play", 0.55, 0.2, 0.7,
         [](const LevelRating& r) { return r.rate(r.cleared); }},
        {"greedy win (at least one star)", 0.9, 0.45, 0.0,
         [](const LevelRating& r) { return double(r.greedyWins) / std::max(r.shuffles, 1); }},
    };
    double legendX = kLeft + 10;
    // A swatch and a name along the top, `width` apart.
    auto legend = [&](const char* name, double r, double g, double b, double width) {
        cairo_set_source_rgb(cr, r, g, b);
        cairo_rectangle(cr, legendX, 14, 18, 8);
        cairo_fill(cr);
        cairo_move_to(cr, legendX + 24, 23);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_show_text(cr, name);
        legendX += width;
    };
    // Each rate level by level, faint, and its mean over a page of ten levels (the level and
    // the nine before it) over it.
    for (const auto& s : series) {
        for (const bool mean : {false, true}) {
            cairo_set_source_rgba(cr, s.r, s.g, s.b, mean ? 1.0 : 0.3);
            cairo_set_line_width(cr, mean ? 2.2 : 1.0);
            double sum = 0;
            for (size_t i = 0; i < ratings.size(); ++i) {
                sum += s.rate(ratings[i]);
                const size_t n = std::min<size_t>(i + 1, 10);
                if (i >= 10) {
                    sum -= s.rate(ratings[i - 10]);
                }
                const double y = py(mean ? sum / double(n) : s.rate(ratings[i]));
                if (i == 0) {
                    cairo_move_to(cr, px(i), y);
                } else {
                    cairo_line_to(cr, px(i), y);
                }
            }
            cairo_stroke(cr);
        }
        legend(s.name, s.r, s.g, s.b, 300);
    }
    for (const auto& k : kinds) {
        legend(k.name, k.r, k.g, k.b, 80);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace levels

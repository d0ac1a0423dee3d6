/*
 * Turns the command line into one of two jobs: a tuning run when the first argument is
 * --tune-levels and a file name follows, otherwise a build of the asset pack under --out. The
 * tuning path reads its options in pairs, checks them against each other once all are known, and
 * passes them to a full or a partial search. The build path creates the directory first, then runs
 * four generators at the same time and waits for them. Both paths share the exit codes: 0 for
 * success, 1 when the work failed, 2 for bad usage.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assetgen/Generators.h"

namespace {

const char* kUsage =
    "usage: assetgen --out DIR\n"
    "       assetgen --tune-levels FILE [--only N,N,... [--rating-base CLOCK [--rating-within "
    "POINTS]]]\n";

// A whole number from `lo` to `hi`, or nothing.
std::optional<long long> wholeNumber(const std::string& text, long long lo, long long hi) {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older error would make a good
    // number look bad.
    errno = 0;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    // For empty text `end` also points at the terminator, hence the separate test; "12x" stops at
    // the x and is refused.
    if (text.empty() || *end != '\0' || errno != 0 || n < lo || n > hi) {
        return std::nullopt;
    }
    return n;
}

// `--tune-levels FILE` and what follows it: every level searched afresh, or only the listed ones
// (1-based, comma-separated), the rest kept, and those perhaps also held near the curve on the
// run of clocks a rating deals.
int tuneLevels(int argc, char** argv) {
    std::vector<int> only;
    std::optional<assetgen::CurveRun> alsoOn;
    std::optional<double> within;
    // argv[2] is the file, so options start at 3 and each takes exactly one value.
    for (int i = 3; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "assetgen: %s needs a value\n%s", option.c_str(), kUsage);
            return 2;
        }
        const std::string value = argv[i + 1];
        if (option == "--only") {
            std::stringstream list(value);
            // "3,,5" yields an empty item and is refused, while the trailing comma of "3,5,"
            // yields none and passes.
            for (std::string item; std::getline(list, item, ',');) {
                const std::optional<long long> n = wholeNumber(item, 1, 100000);
                if (!n) {
                    std::fprintf(stderr, "assetgen: not a level number: '%s'\n", item.c_str());
                    return 2;
                }
                only.push_back(static_cast<int>(*n));
            }
            if (only.empty()) {
                std::fprintf(stderr, "assetgen: --only needs level numbers\n");
                return 2;
            }
        } else if (option == "--rating-base") {
            // The run's 1,000 clocks must all be clocks the game can be pinned to.
            constexpr long long kLastStart = 4294967295LL - 999;
            // The bound is 4294966296: the run's last clock, 999 later, is then 4294967295, the
            // largest unsigned 32-bit value.
            const std::optional<long long> clock = wholeNumber(value, 0, kLastStart);
            if (!clock) {
                std::fprintf(stderr,
                             "assetgen: --rating-base takes a clock from 0 to %lld, not '%s'\n",
                             kLastStart, value.c_str());
                return 2;
            }
            alsoOn = assetgen::CurveRun{*clock};
        } else if (option == "--rating-within") {
            char* end = nullptr;
            const double points = std::strtod(value.c_str(), &end);
            // Written as a negated range so that "nan", which strtod accepts, fails too.
            if (value.empty() || *end != '\0' || !(points > 0 && points <= 50)) {
                std::fprintf(stderr,
                             "assetgen: --rating-within takes more than 0 and at most 50 points, "
                             "not '%s'\n",
                             value.c_str());
                return 2;
            }
            within = points / 100;
        } else {
            std::fprintf(stderr, "assetgen: unknown option %s\n%s", option.c_str(), kUsage);
            return 2;
        }
    }
    // Tested after the loop because the options may come in any order.
    if ((alsoOn || within) && only.empty()) {
        std::fprintf(stderr, "assetgen: --rating-base and --rating-within need --only\n");
        return 2;
    }
    if (within && !alsoOn) {
        std::fprintf(stderr, "assetgen: --rating-within needs --rating-base\n");
        return 2;
    }
    if (alsoOn && within) {
        alsoOn->slack = *within;
    }
    if (only.empty()) {
        // The level generator's search, run anew: writes the choices the pack is made of.
        return assetgen::tuneLevels(argv[2]) ? 0 : 1;
    }
    // std::unique drops only neighbouring duplicates, so sorting comes first: 7,3,7 becomes 3,7,7
    // and then 3,7.
    std::sort(only.begin(), only.end());
    only.erase(std::unique(only.begin(), only.end()), only.end());
    return assetgen::retuneLevels(argv[2], only, alsoOn) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // With the file name missing, control falls through to the loop below, which prints the usage.
    if (argc >= 3 && std::strcmp(argv[1], "--tune-levels") == 0) {
        return tuneLevels(argc, argv);
    }
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    using Gen = bool (*)(const std::filesystem::path&);
    const std::vector<Gen> gens = {assetgen::generateSounds, assetgen::generatePictures,
                                   assetgen::generateLevels, assetgen::generateData};
    std::vector<std::future<bool>> jobs;
    for (Gen g : gens) {
        jobs.push_back(std::async(std::launch::async, g, out));
    }
    bool ok = true;
    for (auto& j : jobs) {
        // get() stands before `ok`, so every job's result is collected even after one has failed.
        ok = j.get() && ok;
    }
    return ok ? 0 : 1;
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assetgen/Generators.h"

int main(int argc, char** argv) {
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--tune-levels") == 0 && i + 3 < argc &&
                   std::strcmp(argv[i + 2], "--only") == 0) {
            // Only the listed levels (1-based, comma-separated) searched again; the rest kept.
            std::vector<int> only;
            std::stringstream list(argv[i + 3]);
            for (std::string item; std::getline(list, item, ',');) {
                char* end = nullptr;
                const long n = std::strtol(item.c_str(), &end, 10);
                if (item.empty() || *end != '\0' || n < 1 || n > 100000) {
                    std::fprintf(stderr, "assetgen: not a level number: '%s'\n", item.c_str());
                    return 2;
                }
                only.push_back(static_cast<int>(n));
            }
            std::sort(only.begin(), only.end());
            only.erase(std::unique(only.begin(), only.end()), only.end());
            if (only.empty()) {
                std::fprintf(stderr, "assetgen: --only needs level numbers\n");
                return 2;
            }
            return assetgen::retuneLevels(argv[i + 1], only) ? 0 : 1;
        } else if (std::strcmp(argv[i], "--tune-levels") == 0 && i + 2 == argc) {
            // The level generator's search, run anew: writes the choices the pack is made of.
            return assetgen::tuneLevels(argv[i + 1]) ? 0 : 1;
        } else {
            std::fprintf(stderr,
                         "usage: assetgen --out DIR | --tune-levels FILE [--only N,N,...]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: assetgen --out DIR\n");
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
        ok = j.get() && ok;
    }
    return ok ? 0 : 1;
}

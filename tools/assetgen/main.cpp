#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tools/assetgen/Generators.h"

int main(int argc, char** argv) {
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--tune-levels") == 0 && i + 1 < argc) {
            // The level generator's search, run anew: writes the choices the pack is made of.
            return assetgen::tuneLevels(argv[i + 1]) ? 0 : 1;
        } else {
            std::fprintf(stderr, "usage: assetgen --out DIR | --tune-levels FILE\n");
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

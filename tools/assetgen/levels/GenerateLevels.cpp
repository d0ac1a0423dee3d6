#include <cstdio>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/data/FileOut.h"
#include "tools/assetgen/levels/LevelGen.h"

namespace assetgen {

bool generateLevels(const std::filesystem::path& out) {
    bool ok = true;
    for (int number = 1; number <= levels::kLevelCount; ++number) {
        const levels::Level level = levels::makeLevel(number);
        for (const std::string& p : levels::checkLevel(level)) {
            std::fprintf(stderr, "assetgen: level %d: %s\n", number, p.c_str());
            ok = false;
        }
        ok = data::writeFile(out / levels::levelFileName(number), levels::toJson(level)) && ok;
    }
    return ok;
}

}  // namespace assetgen

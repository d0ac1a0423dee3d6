/*
 * Writes the pack's data files below the output folder, taking the text of each from its maker and
 * passing it to one shared file writer.
 */
#include "tools/assetgen/Generators.h"
#include "tools/assetgen/data/FileOut.h"
#include "tools/assetgen/data/Layouts.h"
#include "tools/assetgen/data/MapPath.h"
#include "tools/assetgen/data/Particles.h"
#include "tools/assetgen/data/Texts.h"

namespace assetgen {

bool generateData(const std::filesystem::path& out) {
    bool ok = true;
    for (const auto& [name, doc] : data::layouts()) {
        // The write stands left of &&, so a file is still written after an earlier one failed.
        ok = data::writeFile(out / name, data::toJson(doc)) && ok;
    }
    ok = data::writeFile(out / "effect/smoke.plist", data::smokeParticle()) && ok;
    ok = data::writeFile(out / "configs/lang-en.json", data::languageFile(false)) && ok;
    ok = data::writeFile(out / "configs/lang-ch.json", data::languageFile(true)) && ok;
    ok = data::writeFile(out / "map/map.json", data::mapJson()) && ok;
    return ok;
}

}  // namespace assetgen

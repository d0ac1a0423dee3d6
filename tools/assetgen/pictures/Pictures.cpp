#include "tools/assetgen/pictures/Pictures.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tools/assetgen/Generators.h"

namespace assetgen {

bool generatePictures(const std::filesystem::path& out) {
    using pic::PicturePack;
    if (!pic::letteringFontsAvailable()) {
        return false;
    }
    PicturePack pack(out);
    // Largest first, so that the small groups fill in the gaps.
    const std::vector<std::function<void(PicturePack&)>> groups = {
        [](PicturePack& p) { pic::drawMapBackground(p, 1); },
        [](PicturePack& p) { pic::drawMapBackground(p, 2); },
        [](PicturePack& p) { pic::drawMapBackground(p, 3); },
        pic::drawWelcomeBackgrounds,
        pic::drawGameBackground,
        pic::drawLightning,
        pic::drawClouds,
        pic::drawCards,
        pic::drawPanels,
        pic::drawButtons,
        pic::drawObstacles,
        pic::drawEffects,
        pic::drawIcons,
        pic::drawLogo,
        pic::drawBats,
        pic::drawFonts,
        pic::drawAppIcons,
    };
    // The other generators run beside this one, so a few threads are enough.
    const unsigned threads = threadCount(4);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < groups.size(); i = next++) {
                groups[i](pack);
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    // Every picture is in; the sheet is drawn from them in name order, so its bytes do not
    // depend on which thread finished first.
    pack.writeContactSheet("contact_sheet.png");
    return pack.ok();
}

}  // namespace assetgen

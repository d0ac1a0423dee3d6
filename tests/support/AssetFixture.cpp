/*
 * Gives each test its own asset folder on disk and collects log lines in memory, wrapped around
 * the base fixture's leak count. Set-up empties the texture cache before that count is taken, and
 * tear-down empties it again before the count is compared.
 */
#include "tests/support/AssetFixture.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "tests/support/Png.h"

namespace mf::test {

namespace fs = std::filesystem;

void AssetFixture::SetUp() {
    Director::getInstance()->getTextureCache()->removeAllTextures();
    EngineFixture::SetUp();
    // Process id plus test name keeps test processes running side by side out of each other's
    // folders.
    dir = fs::path(::testing::TempDir()) /
          ("mf-assets-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    FileUtils::getInstance()->setSearchPaths({dir.string()});
    _sink = addLogSink([this](const std::string& line) { logs.push_back(line); });
}

void AssetFixture::TearDown() {
    // The sink's lambda captures this fixture, so it must go before the fixture does.
    removeLogSink(_sink);
    Director::getInstance()->getTextureCache()->removeAllTextures();
    EngineFixture::TearDown();
    std::error_code ec;
    // With the error code passed, a failed removal doesn't throw.
    fs::remove_all(dir, ec);
}

void AssetFixture::write(const std::string& name, const std::string& text) const {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
}

void AssetFixture::picture(const std::string& name, int w, int h) const {
    // Four bytes a pixel, all 255: a 2x3 picture takes 24.
    std::vector<uint8_t> px(size_t(w * h * 4), 255);
    fs::create_directories((dir / name).parent_path());
    ASSERT_TRUE(writePng((dir / name).string(), px, w, h));
}

int AssetFixture::logsMentioning(const std::string& what) const {
    // A line containing the text twice counts once.
    return int(std::count_if(logs.begin(), logs.end(), [&](const std::string& l) {
        return l.find(what) != std::string::npos;
    }));
}

}  // namespace mf::test

#pragma once

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "tests/support/EngineFixture.h"
#include "ui/AdDelegate.h"
#include "ui/MusicManager.h"

namespace mf::test {

// A running scene with the asset pack, a store in a scratch directory, the null sound
// back-end (which records every play) and the log kept for reading. The shared instances are
// made before the scene so the leak check counts only what a test makes.
class UiFixture : public EngineFixture {
protected:
    void SetUp() override {
        static const std::string dir = [] {
            char tmpl[] = "/tmp/mf-ui-XXXXXX";
            return std::string(mkdtemp(tmpl));
        }();
        FileUtils::getInstance()->setWritablePath(dir);
        FileUtils::getInstance()->setSearchPaths({MOONFOLD_TEST_ASSETS});
        AudioEngine::setBackend(nullptr);
        null = dynamic_cast<NullAudioBackend*>(AudioEngine::getBackend());
        store = Singleton<UserData>::getInstance();
        store->SetSoundOff(0);
        store->SetMusicOff(0);
        store->SetAccess(Accessibility{});
        Singleton<MusicManager>::getInstance();
        GameCfg::getInstance();
        AdDelegate::getInstance()->setRewardCallback(nullptr);
        clearTextures();
        EngineFixture::SetUp();
        null->clearRecord();
        sink = addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        removeLogSink(sink);
        clearTextures();
        EngineFixture::TearDown();
    }
    static void clearTextures() {
        if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
            cache->removeAllTextures();
        }
    }

    static void tap(const Vec2& p, int id = 1) {
        EventDispatcher* d = Director::getInstance()->getEventDispatcher();
        d->touchBegan(id, p);
        d->touchEnded(id, p);
    }
    // Plays of `file` (an asset name) since the last call.
    int plays(const std::string& file) {
        const auto& all = null->plays();
        const long n = std::count_if(all.begin(), all.end(), [&](const auto& p) {
            return p.path.size() >= file.size() &&
                   p.path.compare(p.path.size() - file.size(), file.size(), file) == 0;
        });
        null->clearRecord();
        return int(n);
    }
    int clicks() { return plays("sound/btn_click.mp3"); }
    bool logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The log lines that start with `prefix`, in order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.rfind(prefix, 0) == 0) {
                out.push_back(l);
            }
        }
        return out;
    }

    NullAudioBackend* null = nullptr;
    UserData* store = nullptr;
    std::vector<std::string> lines;
    int sink = 0;
};

}  // namespace mf::test

#include "ui/SceneFlow.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace {

// The names of the map's and the play screen's scenes.
constexpr const char* kMapScene = "LevelSelect";
constexpr const char* kLevelScene = "GameLayer";

void prefetchScreen(const char* name) {
    if (mf::TextureCache* cache = mf::Director::getInstance()->getTextureCache()) {
        cache->prefetchScreen(name);
    }
}

// Draws the scene as a rehearsal, again in later steps while it leaves something unmade.
void rehearse(mf::Scene* scene) {
    mf::Renderer* renderer = mf::Director::getInstance()->getRenderer();
    if (renderer == nullptr) {
        return;
    }
    renderer->beginRehearsal();
    mf::DrawState root;
    root.renderer = renderer;
    scene->visit(root);
    if (!renderer->endRehearsal()) {
        scene->addLongBuildStep([scene] { rehearse(scene); });
    }
}

// Fills in the pictures the scene asked for, a frame's share a step, until none is waiting;
// then rehearses its first frame, which must see them whole. A scene finished at once (the
// change held as long as it may be) waits for their decodes instead of asking again and again.
void fillPictures(mf::Scene* scene) {
    mf::TextureCache* cache = mf::Director::getInstance()->getTextureCache();
    if (cache != nullptr && cache->waitingPictures()) {
        if (scene->isFinishing()) {
            cache->finishPictures();
        } else {
            cache->pump();
        }
    }
    if (cache != nullptr && cache->waitingPictures()) {
        scene->addLongBuildStep([scene] { fillPictures(scene); });
    } else {
        scene->addLongBuildStep([scene] { rehearse(scene); });
    }
}

SceneFlow::Makers& makers() {
    static SceneFlow::Makers m;
    return m;
}

}  // namespace

void SceneFlow::install(Makers m) {
    makers() = std::move(m);
}

mf::Scene* SceneFlow::welcome() {
    if (!makers().welcome) {
        mf::log("SceneFlow: no welcome scene to go to");
        return nullptr;
    }
    return makers().welcome();
}

mf::Scene* SceneFlow::map() {
    if (!makers().map) {
        mf::log("SceneFlow: no map scene to go to");
        return nullptr;
    }
    return makers().map();
}

mf::Scene* SceneFlow::level(int levelIndex) {
    if (!makers().level) {
        mf::log("SceneFlow: no play scene to go to (level %d)", levelIndex + 1);
        return nullptr;
    }
    return makers().level(levelIndex);
}

mf::Scene* SceneFlow::dailyDeal(const daily::Date& date) {
    if (!makers().dailyDeal) {
        mf::log("SceneFlow: no play scene to go to (the daily deal of %s)",
                daily::toString(date).c_str());
        return nullptr;
    }
    return makers().dailyDeal(date);
}

void SceneFlow::prepareMap() {
    prefetchScreen(kMapScene);
}

void SceneFlow::prepareLevel() {
    prefetchScreen(kLevelScene);
}

void SceneFlow::addPictureSteps(mf::Scene* scene, const std::vector<std::string>& pictures) {
    mf::TextureCache* cache = mf::Director::getInstance()->getTextureCache();
    if (scene == nullptr) {
        for (const std::string& name : pictures) {
            cache->addImage(name);
        }
        return;
    }
    for (const std::string& name : pictures) {
        scene->addBuildStep([cache, name] { cache->prefetch({name}); });
    }
    // Making a large picture's empty texture can take most of a frame's share.
    for (const std::string& name : pictures) {
        scene->addLongBuildStep([cache, name] { cache->addImage(name); });
    }
}

void SceneFlow::addFirstFrameSteps(mf::Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    scene->addLongBuildStep([scene] { fillPictures(scene); });
}

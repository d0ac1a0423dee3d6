#pragma once

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "play/GameLayer.h"
#include "ui/SceneFlow.h"

namespace mf::test {

// The scene flow of the play tests: the real play screen for a level, and for the map (which
// lies above the play screen) an empty scene named like it, so a test sees where the play
// screen went.
inline void installPlaySceneFlow() {
    const auto named = [](const char* name) {
        Scene* s = Scene::create();
        s->setName(name);
        return s;
    };
    SceneFlow::install({[named] { return named("WelcomeScene"); },
                        [named] { return named("LevelSelect"); },
                        [](int level) { return GameLayer::scene(level); },
                        [](const daily::Date& date) {
                            return GameLayer::dailyScene(daily::DailyDeals::instance().get(date));
                        }});
}

inline bool onMap() {
    Scene* running = Director::getInstance()->getRunningScene();
    return running != nullptr && running->getName() == "LevelSelect";
}

}  // namespace mf::test

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "daily/DailyDate.h"

namespace mf {
class Scene;
}

// The screens one screen can lead to. A screen never makes another screen itself: it asks
// here, and the application shell says at start-up how each one is made. That keeps the
// screen folders depending one way (the play screen need not know the map, nor the map the
// welcome scene).
class SceneFlow {
public:
    struct Makers {
        std::function<mf::Scene*()> welcome;
        std::function<mf::Scene*()> map;
        std::function<mf::Scene*(int levelIndex)> level;
        std::function<mf::Scene*(const daily::Date& date)> dailyDeal = {};
    };

    // Replaces every maker (an empty one leads nowhere).
    static void install(Makers makers);

    // A new scene, or nullptr (logged) when it cannot be made or nothing says how.
    static mf::Scene* welcome();
    static mf::Scene* map();
    static mf::Scene* level(int levelIndex);
    // The play screen of the daily deal of `date`.
    static mf::Scene* dailyDeal(const daily::Date& date);

    // Decode in the background the pictures the map, or a play screen, had when last left (they
    // were freed then), ahead of a likely return: from a level's result to the map, from a
    // level's dialog on the map to the play screen.
    static void prepareMap();
    static void prepareLevel();

    // Queues on `scene` (see mf::Scene::addBuildStep) the loading of `pictures`, ahead of the
    // steps that show them: a step reads each file and hands it to a worker to decode, then a
    // step makes each one's texture, so that no step does both. Without a scene they are loaded
    // now.
    static void addPictureSteps(mf::Scene* scene, const std::vector<std::string>& pictures);
    // Queues on `scene`, after the steps that build it, the making of what its first frame
    // would otherwise make: the pictures it asked for filled in, a frame's share at a time,
    // then a rehearsal of that frame (see mf::Renderer::beginRehearsal) until nothing is
    // left to make. Without a scene or a renderer there is nothing to do.
    static void addFirstFrameSteps(mf::Scene* scene);
};

#include "engine/scene/Scene.h"

#include "engine/base/Ref.h"
#include "engine/scene/NodeServices.h"

namespace mf {

Scene* Scene::create() {
    return createRef<Scene>();
}

bool Scene::init() {
    setContentSize(NodeServices::get()->getWinSize());
    return true;
}

void Scene::addBuildStep(std::function<void()> step) {
    if (step) {
        _buildSteps.push_back(std::move(step));
    }
}

void Scene::buildStep(Scene* scene, std::function<void()> step) {
    if (scene != nullptr) {
        scene->addBuildStep(std::move(step));
    } else if (step) {
        step();
    }
}

bool Scene::buildNext() {
    if (_buildSteps.empty()) {
        return false;
    }
    // Taken out first: the step may queue more, and the queue must not move under it.
    std::function<void()> step = std::move(_buildSteps.front());
    _buildSteps.pop_front();
    // The scene lives through its own step, even one that drops the last other hold on it.
    RefPtr<Scene> self(this);
    step();
    return true;
}

void Scene::finishBuild() {
    RefPtr<Scene> self(this);
    while (buildNext()) {
    }
}

Layer* Layer::create() {
    return createRef<Layer>();
}

bool Layer::init() {
    setContentSize(NodeServices::get()->getWinSize());
    return true;
}

}  // namespace mf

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
        _buildSteps.push_back(BuildStep{std::move(step), false});
    }
}

void Scene::addLongBuildStep(std::function<void()> step) {
    if (step) {
        _buildSteps.push_back(BuildStep{std::move(step), true});
    }
}

void Scene::buildStep(Scene* scene, std::function<void()> step) {
    if (scene != nullptr) {
        scene->addBuildStep(std::move(step));
    } else if (step) {
        step();
    }
}

bool Scene::buildNext(bool first) {
    if (_buildSteps.empty() || (!first && _buildSteps.front().alone)) {
        return false;
    }
    // Taken out first: the step may queue more, and the queue must not move under it.
    BuildStep step = std::move(_buildSteps.front());
    _buildSteps.pop_front();
    // The scene lives through its own step, even one that drops the last other hold on it.
    RefPtr<Scene> self(this);
    step.run();
    return !step.alone;
}

void Scene::finishBuild() {
    RefPtr<Scene> self(this);
    _finishing = true;
    while (!_buildSteps.empty()) {
        buildNext();
    }
    _finishing = false;
}

Layer* Layer::create() {
    return createRef<Layer>();
}

bool Layer::init() {
    setContentSize(NodeServices::get()->getWinSize());
    return true;
}

}  // namespace mf

#include "engine/scene/Scene.h"

#include "engine/scene/NodeServices.h"

namespace mf {

Scene* Scene::create() {
    return createRef<Scene>();
}

bool Scene::init() {
    setContentSize(NodeServices::get()->getWinSize());
    return true;
}

Layer* Layer::create() {
    return createRef<Layer>();
}

bool Layer::init() {
    setContentSize(NodeServices::get()->getWinSize());
    return true;
}

}  // namespace mf

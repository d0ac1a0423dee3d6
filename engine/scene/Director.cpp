/*
 * Runs one scene at a time and advances it frame by frame. A request for a new scene is only
 * stored, with a reference held; mainLoop swaps it in between the updates and the drawing. The
 * same loop feeds decoded pictures to the texture cache and empties the autorelease pool last, so
 * objects autoreleased during a frame last until it is drawn.
 */
#include "engine/scene/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace mf {

Director* Director::getInstance() {
    static Director* instance = new Director();  // never destroyed, see the header
    return instance;
}

Director::Director()
    : _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()),
      _textureCache(std::make_unique<TextureCache>()) {}

void Director::setRenderView(RenderView* view) {
    // The view goes first, because getRenderer reads it; the cache holds a raw renderer pointer
    // that must follow each change of view.
    _view.reset(view);
    _textureCache->setRenderer(getRenderer());
}

Renderer* Director::getRenderer() const {
    return _view ? _view->getRenderer() : nullptr;
}

Size Director::getWinSize() const {
    return _view ? _view->getDesignResolutionSize() : Size(1136, 640);
}

// The first scene is entered before this returns; a later one waits for the next mainLoop.
void Director::runWithScene(Scene* scene) {
    if (_runningScene == nullptr) {
        replaceScene(scene);
        setNextScene();
    } else {
        replaceScene(scene);
    }
}

void Director::replaceScene(Scene* scene) {
    if (scene == nullptr) {
        log("Director: no scene to run (its creation failed?); the current one stays");
        return;
    }
    if (scene == _nextScene) {
        return;
    }
    // This reference passes to _runningScene in setNextScene, which therefore does not retain
    // again.
    scene->retain();
    if (_nextScene != nullptr) {
        _nextScene->release();
    }
    _nextScene = scene;
}

void Director::setNextScene() {
    if (_nextScene == nullptr) {
        return;
    }
    _eventDispatcher->cancelAllTouches();
    Scene* old = _runningScene;
    _runningScene = _nextScene;
    // Cleared before the callbacks below, so a replaceScene made from onExit or onEnter stays
    // queued for the next frame.
    _nextScene = nullptr;
    if (old != nullptr) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    _runningScene->onEnter();
}

void Director::mainLoop(float dt) {
    if (!_animating) {
        return;
    }
    // Pausing stops actions and scheduled callbacks only; scene changes, uploads and drawing go
    // on.
    if (!_paused) {
        _actionManager->update(dt);
        _scheduler->update(dt);
    }
    setNextScene();
    // Pictures decoded in the background become textures a few a frame.
    getTextureCache()->pump();
    drawScene();
    ++_totalFrames;
    if (_afterDraw) {
        _afterDraw();
    }
    AutoreleasePool::current().clear();
}

void Director::drawScene() {
    Renderer* r = getRenderer();
    if (r == nullptr) {
        return;
    }
    r->beginFrame(Color4B{0, 0, 0, 255});
    if (_runningScene != nullptr) {
        DrawState root;
        root.renderer = r;
        _runningScene->visit(root);
    }
    r->endFrame();
}

void Director::reset() {
    if (_nextScene != nullptr) {
        _nextScene->release();
        _nextScene = nullptr;
    }
    if (_runningScene != nullptr) {
        Scene* old = _runningScene;
        _runningScene = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
    _eventDispatcher->cancelAllTouches();
    AutoreleasePool::current().clear();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();
    _ending = false;
    _paused = false;
    _animating = true;
    // Cleared again for whatever the removals above autoreleased.
    AutoreleasePool::current().clear();
}

}  // namespace mf

#include "engine/director/Director.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/actions/ActionManager.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace mf {

namespace {
NodeServices* directorServices() {
    return Director::getInstance();
}
// Installed before main, so a node reaches the director (making it on first use) however
// early it is made.
[[maybe_unused]] const bool g_servicesInstalled =
    (NodeServices::setProvider(&directorServices), true);
}  // namespace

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
    _view.reset(view);
    _textureCache->setRenderer(getRenderer());
}

Renderer* Director::getRenderer() const {
    return _view ? _view->getRenderer() : nullptr;
}

Size Director::getWinSize() const {
    return _view ? _view->getDesignResolutionSize() : Size(1136, 640);
}

void Director::addAction(Action* action, Node* target, bool paused) {
    _actionManager->addAction(action, target, paused);
}

void Director::removeAction(Action* action) {
    _actionManager->removeAction(action);
}

void Director::removeActionByTag(int tag, const Node* target) {
    _actionManager->removeActionByTag(tag, target);
}

void Director::removeAllActionsFromTarget(const Node* target) {
    _actionManager->removeAllActionsFromTarget(target);
}

Action* Director::getActionByTag(int tag, const Node* target) const {
    return _actionManager->getActionByTag(tag, target);
}

size_t Director::getNumberOfRunningActionsInTarget(const Node* target) const {
    return _actionManager->getNumberOfRunningActionsInTarget(target);
}

void Director::pauseActions(const Node* target) {
    _actionManager->pauseTarget(target);
}

void Director::resumeActions(const Node* target) {
    _actionManager->resumeTarget(target);
}

void Director::forgetActions(const Node* target) {
    _actionManager->forgetTarget(target);
}

void Director::removeEventListenersForTarget(const Node* target) {
    _eventDispatcher->removeEventListenersForTarget(target);
}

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
    scene->retain();
    if (_nextScene != nullptr) {
        _nextScene->release();
    }
    _nextScene = scene;
    // Where nothing may be held back, the scene is whole when asked for, as if built in one go.
    if (!mayHold()) {
        scene->finishBuild();
    }
}

bool Director::mayHold() const {
    return _runningScene != nullptr && _decodingAhead && _textureCache->isDeferring();
}

bool Director::holdOneMore() {
    const double now = clock::monotonic();
    if (_heldFrames == 0) {
        _holdStart = now;
    }
    if (_heldFrames < kMaxHeldFrames || now - _holdStart < kMaxHoldSeconds) {
        ++_heldFrames;
        ++_heldFramesTotal;
        _holding = true;
        return true;
    }
    return false;
}

void Director::setNextScene() {
    _holding = false;
    if (_nextScene == nullptr) {
        return;
    }
    if (!_nextScene->isBuilt()) {
        if (mayHold() && holdOneMore()) {
            // A step at least, then more while the frame's share lasts, taking the last step's
            // time as the next one's: a step is not begun that would likely overrun the share.
            // The scene takes over in a later frame, which then has only its first drawing to
            // do.
            RefPtr<Scene> next(_nextScene);
            const double start = clock::monotonic();
            double stepStart = start;
            bool first = true;
            while (next->buildNext(first) && next == _nextScene) {
                first = false;
                const double now = clock::monotonic();
                if (now - start + (now - stepStart) >= kBuildSecondsPerFrame) {
                    break;
                }
                stepStart = now;
            }
            _builtThisFrame = true;
            return;
        }
        if (mayHold()) {
            log("Director: the next screen was not built after %u frames; built now", _heldFrames);
        }
        RefPtr<Scene> next(_nextScene);
        next->finishBuild();
        if (next != _nextScene) {
            return;  // its building asked for another scene, taken up next frame
        }
    }
    if (_runningScene != nullptr && _textureCache->waitingPictures()) {
        if (holdOneMore()) {
            return;
        }
        log("Director: the next screen's pictures were not ready after %u frames; made now",
            _heldFrames);
        _textureCache->finishPictures();
    }
    _heldFrames = 0;
    _eventDispatcher->cancelAllTouches();
    Node::noteDrawChange();
    Scene* old = _runningScene;
    _runningScene = _nextScene;
    _nextScene = nullptr;
    if (old != nullptr) {
        old->onExit();
        old->cleanup();
        _screenLeft = true;
        _leftScreen = old->getName();
        old->release();
    }
    _runningScene->onEnter();
}

void Director::mainLoop(float dt) {
    if (!_animating) {
        return;
    }
    if (!_paused) {
        // The player's animation speed, and the scheduler's time scale (a replay watched
        // faster), pace the actions; the scale paces the timers too, keeping them in step.
        _actionManager->update(dt * _animationSpeed * _scheduler->getTimeScale());
        _scheduler->update(dt);
    }
    setNextScene();
    // Pictures decoded in the background become textures a few a frame; not in a frame that
    // built part of the next scene, which has had its share.
    if (!_builtThisFrame) {
        getTextureCache()->pump();
    }
    _builtThisFrame = false;
    drawScene();
    // From the first frame on, the pictures a screen asks for are decoded in the background.
    getTextureCache()->setDeferring(_decodingAhead && getRenderer() != nullptr &&
                                    getRenderer()->fillsTexturesLater());
    ++_totalFrames;
    if (_afterDraw) {
        _afterDraw();
    }
    AutoreleasePool::current().clear();
    if (_screenLeft) {
        _screenLeft = false;
        if (const size_t freed = getTextureCache()->removeUnusedTextures(_leftScreen); freed > 0) {
            log("Director: %zu pictures freed on leaving %s", freed, _leftScreen.c_str());
        }
    }
}

void Director::drawScene() {
    Renderer* r = getRenderer();
    if (r == nullptr) {
        return;
    }
    // A picture asked for outside a scene change (a dialog's) is not drawn half made.
    if (!_holding) {
        _textureCache->finishPictures();
    }
    // Nothing changed since the frame drawn last: it is shown again without the walk over the
    // tree (or, while checking, drawn to see that it comes out the same).
    const uint64_t changes = Node::drawChanges();
    const bool still =
        _drawnAny && changes == _drawnChanges && _restRun < kMostRestFrames && r->canRepeatFrame();
    if (still && !_checkingRest) {
        r->repeatFrame();
        if (_restRun == 0) {
            settleMemory();
        }
        ++_restRun;
        ++_restFramesTotal;
        return;
    }
    _restRun = 0;
    _drawnChanges = changes;
    _drawnAny = true;
    r->beginFrame(Color4B{0, 0, 0, 255});
    if (_runningScene != nullptr) {
        DrawState root;
        root.renderer = r;
        _runningScene->visit(root);
    }
    r->endFrame();
    if (still && !r->frameRepeated()) {
        ++_unnotedChanges;
        log("Director: frame %u drew something new with no change noted", _totalFrames);
    }
}

void Director::settleMemory() {
    const double now = clock::monotonic();
    if (_memorySettled && now - _memorySettledAt < kSettleMemorySeconds) {
        return;
    }
    _memorySettled = true;
    _memorySettledAt = now;
#ifdef __GLIBC__
    // What a screen's making and its animations freed (decoded pictures, level files, the
    // frames of a strike) stays with the allocator, in part resident, until it is given back.
    malloc_trim(0);
#endif
}

void Director::reset() {
    _textureCache->finishPictures();
    _textureCache->setDeferring(false);
    _holding = false;
    _builtThisFrame = false;
    _heldFrames = 0;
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
    _drawnAny = false;
    _restRun = 0;
    AutoreleasePool::current().clear();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();
    _ending = false;
    _paused = false;
    _animating = true;
    _animationSpeed = 1;
    AutoreleasePool::current().clear();
}

}  // namespace mf

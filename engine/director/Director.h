#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/NodeServices.h"

namespace mf {

class ActionManager;
class EventDispatcher;
class RenderView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// Runs the scenes and the frame loop, and gives the scene graph its services. One instance for
// the process, made on first use and never destroyed (objects still alive at exit may reach it
// from their destructors).
class Director final : public NodeServices {
public:
    static Director* getInstance();

    // --- render view and sizes --------------------------------------------------------------
    void setRenderView(RenderView* view);  // takes ownership
    RenderView* getRenderView() const { return _view.get(); }
    Renderer* getRenderer() const override;
    // The design size (what the game lays out in). Equals the chosen design resolution.
    Size getWinSize() const override;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    void setProjection2D() { _projection2D = true; }
    bool isProjection2D() const { return _projection2D; }
    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }

    // --- scenes -----------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // The new scene takes over at the start of the next frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const override { return _runningScene; }
    // A scene change is asked for and takes over next frame, or once its pictures are whole:
    // the screen on show stays while they are decoded in the background and uploaded over
    // frames, so that no frame stalls on them; for kMaxHeldFrames frames and kMaxHoldSeconds
    // at most, then the rest is made at once.
    // A scene that is not whole yet (see Scene::addBuildStep) is built first, in steps of
    // about kBuildSecondsPerFrame a frame, within the same limits.
    bool hasNextScene() const { return _nextScene != nullptr; }
    static constexpr unsigned kMaxHeldFrames = 30;
    static constexpr double kMaxHoldSeconds = 0.5;
    static constexpr double kBuildSecondsPerFrame = 0.001;
    // Off: every picture is decoded when it is asked for, a scene is built whole when it is
    // asked for, and a scene change takes the very next frame, so that a scripted run's steps
    // land on the frames they were written for.
    void setDecodingAhead(bool on) { _decodingAhead = on; }
    // The frames the screen on show was kept for the next one's pictures, in all.
    unsigned getHeldFrames() const { return _heldFramesTotal; }
    // Asks the runtime to stop after this frame.
    void end() { _ending = true; }
    // Takes back an `end` asked for during this frame (a random player starting the game again).
    void cancelEnd() { _ending = false; }
    bool isEnding() const { return _ending; }
    // A run held open (a screen that plays itself) goes on after its script has ended, until
    // it is let go; then the headless runtime ends it.
    void holdRun(bool held) { _runHeld = held; }
    bool isRunHeld() const { return _runHeld; }
    // What the headless runtime exits with (0 unless the game set it).
    void setExitCode(int code) { _exitCode = code; }
    int exitCode() const { return _exitCode; }

    // --- frame loop -------------------------------------------------------------------------
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    // Stops and restarts the frame loop (the app in the background).
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    // Pauses the scheduler's and the actions' time (the loop still draws).
    void pause() { _paused = true; }
    void resume() { _paused = false; }
    bool isPaused() const { return _paused; }
    // The pace of actions and particles (1 by default; 0.5 slow, 2 fast). Timers keep the
    // clock's pace, so nothing that counts real time changes with it.
    void setAnimationSpeed(float speed) { _animationSpeed = speed > 0 ? speed : 1; }
    float getAnimationSpeed() const override { return _animationSpeed; }

    // One frame of `dt` seconds: timers and actions, a pending scene change, drawing, and the
    // release pool. Does nothing while the loop is stopped.
    void mainLoop(float dt);
    void drawScene();
    unsigned getTotalFrames() const { return _totalFrames; }
    // A frame in which no node changed (see Node::drawChanges) is not drawn from the scene: the
    // renderer shows the one before again, where it can. At least every kMostRestFrames-th
    // frame is drawn in full all the same.
    static constexpr unsigned kMostRestFrames = 60;
    unsigned getRestFrames() const { return _restFramesTotal; }
    // Checking: every frame that could be shown again is drawn from the scene instead, and one
    // that comes out different from the frame before is counted and logged (a change that no
    // node noted). For tests and random play.
    void setCheckingRest(bool on) { _checkingRest = on; }
    unsigned getUnnotedChanges() const { return _unnotedChanges; }
    // Called once per frame after drawing (screenshots, scripts, statistics).
    void setAfterDrawHook(std::function<void()> hook) { _afterDraw = std::move(hook); }

    Scheduler* getScheduler() const override { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    TextureCache* getTextureCache() const override { return _textureCache.get(); }

    // --- what nodes ask for ------------------------------------------------------------------
    void addAction(Action* action, Node* target, bool paused) override;
    void removeAction(Action* action) override;
    void removeActionByTag(int tag, const Node* target) override;
    void removeAllActionsFromTarget(const Node* target) override;
    Action* getActionByTag(int tag, const Node* target) const override;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    void pauseActions(const Node* target) override;
    void resumeActions(const Node* target) override;
    void forgetActions(const Node* target) override;
    void removeEventListenersForTarget(const Node* target) override;

    // Ends the running scene and drops every timer, action and listener (between tests, or at
    // the end of the program).
    void reset();

private:
    Director();
    void setNextScene();
    // True while a scene change may be held back a frame (the screen on show stays).
    bool mayHold() const;
    // Counts a frame the screen on show is kept for the next one; false once the limits are
    // reached.
    bool holdOneMore();
    // Gives memory freed since back to the system, on a frame at rest (one with nothing to
    // draw), at most every kSettleMemorySeconds.
    void settleMemory();
    static constexpr double kSettleMemorySeconds = 10;

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<TextureCache> _textureCache;
    std::unique_ptr<RenderView> _view;
    Scene* _runningScene = nullptr;  // retained
    Scene* _nextScene = nullptr;     // retained
    double _animationInterval = 1.0 / 60.0;
    float _animationSpeed = 1;
    bool _animating = true;
    bool _paused = false;
    // A screen was left: the pictures only it used go once its nodes are gone, at the end of
    // the frame.
    bool _screenLeft = false;
    // The next scene waits for its pictures (see hasNextScene).
    bool _holding = false;
    bool _decodingAhead = true;
    // The next scene's building took this frame (its pictures wait for the next).
    bool _builtThisFrame = false;
    unsigned _heldFrames = 0;  // of this change
    double _holdStart = 0;     // when it began, on the monotonic clock
    unsigned _heldFramesTotal = 0;
    std::string _leftScreen;  // its name
    bool _ending = false;
    bool _runHeld = false;
    int _exitCode = 0;
    bool _projection2D = false;
    bool _displayStats = false;
    unsigned _totalFrames = 0;
    uint64_t _drawnChanges = 0;  // Node::drawChanges() when the last frame was drawn
    bool _drawnAny = false;
    unsigned _restRun = 0;  // frames shown again since the last one drawn
    unsigned _restFramesTotal = 0;
    bool _checkingRest = false;
    bool _memorySettled = false;
    double _memorySettledAt = 0;  // on the monotonic clock
    unsigned _unnotedChanges = 0;
    std::function<void()> _afterDraw;
};

}  // namespace mf

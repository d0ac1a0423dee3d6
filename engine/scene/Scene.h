#pragma once

#include <deque>
#include <functional>

#include "engine/scene/Node.h"

namespace mf {

// The root of a running node tree. Its content size is the design size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }

    // --- building over frames ---------------------------------------------------------------
    // A screen too large to build in one frame queues the rest of its building here, in small
    // steps; the director runs them a few a frame while the screen before it still shows, and
    // all at once where nothing may be held back (the first screen, a scripted run). Steps run
    // in the order they were queued, a step's own steps after those queued before them. A
    // scene dropped before it is whole drops its steps unrun.
    void addBuildStep(std::function<void()> step);
    // A step of about as long as a frame may give (a screen-sized picture made): the director
    // runs it first in a frame and no other step after it in that frame.
    void addLongBuildStep(std::function<void()> step);
    // Queues `step` on `scene`, or runs it now when there is no scene to build in.
    static void buildStep(Scene* scene, std::function<void()> step);
    bool isBuilt() const { return _buildSteps.empty(); }
    // Runs the next step; false when there was none. Within a frame (`first` false after the
    // frame's first step) a long step is not run, and after one no other is: false then too.
    bool buildNext(bool first = true);
    // Runs every step left.
    void finishBuild();
    // True while finishBuild runs: a step may then wait for what it would otherwise leave to
    // a later step.
    bool isFinishing() const { return _finishing; }

private:
    struct BuildStep {
        std::function<void()> run;
        bool alone = false;
    };
    std::deque<BuildStep> _buildSteps;
    bool _finishing = false;
};

// A full-screen container for a screen's content.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
};

}  // namespace mf

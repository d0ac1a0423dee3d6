// A layout document: its node tree built, and its timeline played on it from start to end.
#include "engine/director/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    const std::string json = mf::fuzz::text(data, size);
    mf::Node* node = mf::LayoutLoader::createNodeFromString(json, "fuzz.csb");
    mf::Timeline* timeline = mf::LayoutLoader::createTimelineFromString(json, "fuzz.csb");
    mf::Director::getInstance()->getRunningScene()->addChild(node);
    node->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    mf::fuzz::frames(3);
    timeline->gotoFrameAndPlay(0, timeline->getDuration(), false);
    // Each step is a quarter of the running time, so eight of them take the play that does not
    // loop to its end and as far again beyond it: 60 frames at 30 fps make steps of 0.5 s. The
    // floor of 1 keeps a frame rate of zero out of the division.
    for (int i = 0; i < 8; ++i) {
        timeline->step(float(timeline->getDuration()) / std::max(timeline->getFps(), 1.0f) / 4);
    }
    node->removeFromParent();
    mf::fuzz::frames(1);
    return 0;
}

#pragma once

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace mf::test {

// A running scene on a renderer that draws nothing, stepped in frames of 1/60 s. Checks at the
// end of each test that every object the test made is gone once the director is reset and the
// release pool drained.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    // Runs frames through the director's loop: actions, timers, drawing, release pool.
    void frames(int count, float dt = kFrame);
    Scene* scene() const { return _scene.get(); }
    // Objects alive now that were not alive when the test began (the fixture's scene not
    // counted).
    long liveSinceStart() const;
    // Tests that fill a long-lived cache turn the leak check off.
    void skipLeakCheck() { _checkLeaks = false; }

private:
    RefPtr<Scene> _scene;
    long _liveBeforeScene = 0;
    long _liveAtStart = 0;
    bool _checkLeaks = true;
};

}  // namespace mf::test

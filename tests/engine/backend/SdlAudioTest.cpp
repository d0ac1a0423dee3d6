#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlInstall.h"
#include "tests/engine/audio/AudioFixture.h"

namespace {

using mf::test::AudioEngineTest;

TEST_F(AudioEngineTest, MissingSoundsAreSilentAndLoggedOncePerName) {
    for (bool sdl : {false, true}) {
        SCOPED_TRACE(sdl ? "SDL_mixer" : "null back-end");
        if (sdl) {
            mf::installSdlAudio();
        } else {
            mf::AudioEngine::setBackend(nullptr);
        }
        lines.clear();
        std::vector<bool> results;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mf::AudioEngine::play2d("sound/nothing.mp3"), -1);
            EXPECT_EQ(mf::AudioEngine::play2d("sound/nothing.mp3", true), -1);
            mf::AudioEngine::preload("sound/nothing.mp3", [&](bool ok) { results.push_back(ok); });
            mf::AudioEngine::preload("../escape.mp3", [&](bool ok) { results.push_back(ok); });
        }
        EXPECT_EQ(results, std::vector<bool>(6, false));
        EXPECT_EQ(linesWith("sound/nothing.mp3"), sdl ? 0 : 1);  // logged once for the process
        EXPECT_EQ(linesWith("../escape.mp3"), sdl ? 0 : 1);
        mf::AudioEngine::preload("sound/tone.mp3", {});  // an empty callback is fine
    }
}

TEST_F(AudioEngineTest, SdlMixerPlaysEffectsToTheirEndAndRefusesBrokenFiles) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mf::installSdlAudio();
    bool preloaded = false;
    mf::AudioEngine::preload("sound/tone.mp3", [&](bool ok) { preloaded = ok; });
    if (!preloaded) {
        GTEST_SKIP() << "no SDL audio device: " << (lines.empty() ? "" : lines.back());
    }
    bool brokenOk = true;
    mf::AudioEngine::preload("sound/broken.mp3", [&](bool ok) { brokenOk = ok; });
    EXPECT_FALSE(brokenOk);
    EXPECT_EQ(mf::AudioEngine::play2d("sound/broken.mp3"), -1);
    EXPECT_EQ(mf::AudioEngine::play2d("sound/broken.mp3", true), -1);
    EXPECT_EQ(linesWith("sound/broken.mp3"), 1);

    // More effects at once than the first set of channels.
    std::vector<int> ids;
    for (int i = 0; i < 24; ++i) {
        ids.push_back(mf::AudioEngine::play2d("sound/tone.mp3", false, 0.2f));
        ASSERT_NE(ids.back(), -1) << i;
    }
    int music = mf::AudioEngine::play2d("sound/track.mp3", true);
    ASSERT_NE(music, -1);
    EXPECT_EQ(mf::AudioEngine::getState(ids[0]), mf::AudioState::Playing);
    mf::AudioEngine::stop(ids[0]);
    EXPECT_EQ(mf::AudioEngine::getState(ids[0]), mf::AudioState::None);

    // A 50 ms effect ends; the looping track goes on. The mixer's thread may be starved on a
    // busy machine, so the wait is long (it ends as soon as the effect does).
    bool over = false;
    for (int i = 0; i < 1000 && !over; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        over = mf::AudioEngine::getState(ids[1]) == mf::AudioState::None;
    }
    EXPECT_TRUE(over);
    EXPECT_EQ(mf::AudioEngine::getState(music), mf::AudioState::Playing);
    // Another track closes the one before, which opens again when it plays again.
    mf::test::writeToneWav(dir + "/sound/other.mp3", 0.5, 330);
    for (const char* track : {"sound/other.mp3", "sound/track.mp3"}) {
        SCOPED_TRACE(track);
        const int next = mf::AudioEngine::play2d(track, true);
        ASSERT_NE(next, -1);
        EXPECT_EQ(mf::AudioEngine::getState(next), mf::AudioState::Playing);
        music = next;
    }
    mf::AudioEngine::pauseAll();
    EXPECT_EQ(mf::AudioEngine::getState(music), mf::AudioState::Paused);
    // A sound started while everything is paused waits with the rest.
    const int late = mf::AudioEngine::play2d("sound/tone.mp3");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(mf::AudioEngine::getState(late), mf::AudioState::Paused);
    mf::AudioEngine::resumeAll();
    EXPECT_EQ(mf::AudioEngine::getState(late), mf::AudioState::Playing);

    // After the end everything is released, and the engine starts afresh on the next play.
    mf::AudioEngine::end();
    EXPECT_EQ(mf::AudioEngine::getState(music), mf::AudioState::None);
    const int again = mf::AudioEngine::play2d("sound/track.mp3", true);
    EXPECT_EQ(mf::AudioEngine::getState(again), mf::AudioState::Playing);
}

// Without a sound device the game is silent: one line for the run, no id, no crash, and a
// device that comes back later is used.
TEST_F(AudioEngineTest, WithoutASoundDeviceEverythingIsSilentAndLoggedOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    mf::installSdlAudio();
    bool preloaded = true;
    mf::AudioEngine::preload("sound/tone.mp3", [&](bool ok) { preloaded = ok; });
    if (preloaded) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        GTEST_SKIP() << "SDL opened a sound device anyway";
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mf::AudioEngine::play2d("sound/tone.mp3"), mf::AudioEngine::INVALID_AUDIO_ID);
        EXPECT_EQ(mf::AudioEngine::play2d("sound/track.mp3", true),
                  mf::AudioEngine::INVALID_AUDIO_ID);
    }
    mf::AudioEngine::pauseAll();
    mf::AudioEngine::resumeAll();
    mf::AudioEngine::stop(mf::AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(linesWith("no audio device"), 1);
    EXPECT_EQ(linesWith("sound/tone.mp3"), 0);  // the device is at fault, not the sound

    mf::AudioEngine::end();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NE(mf::AudioEngine::play2d("sound/track.mp3", true), mf::AudioEngine::INVALID_AUDIO_ID);
}

}  // namespace

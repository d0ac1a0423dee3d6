/*
 * Takes the static audio interface through one session of music and effects without a sound
 * device: play, pause, replace, stop and end, with states read back along the way. Ids returned
 * early are queried again after later calls, so the order of the steps matters. At the end the
 * null backend's record is compared with the four plays made.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/audio/AudioFixture.h"

namespace {

using mf::test::AudioEngineTest;

TEST_F(AudioEngineTest, MusicTracksAndStatesOnTheNullBackend) {
    mf::AudioEngine::setBackend(nullptr);
    using S = mf::AudioState;
    const int first = mf::AudioEngine::play2d("sound/track.mp3", true, 1.0f);
    ASSERT_NE(first, mf::AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(mf::AudioEngine::getState(first), S::Playing);
    EXPECT_EQ(mf::AudioEngine::nameOf(first), "sound/track.mp3");

    const int effect = mf::AudioEngine::play2d("sound/tone.mp3");
    EXPECT_NE(effect, first);
    EXPECT_EQ(mf::AudioEngine::getState(effect), S::None);  // takes no time without a device

    mf::AudioEngine::pauseAll();
    EXPECT_EQ(mf::AudioEngine::getState(first), S::Paused);
    mf::AudioEngine::resumeAll();
    EXPECT_EQ(mf::AudioEngine::getState(first), S::Playing);

    // One music track at a time: the next replaces it.
    const int second = mf::AudioEngine::play2d("sound/track.mp3", true, 0.5f);
    EXPECT_EQ(mf::AudioEngine::getState(first), S::None);
    EXPECT_EQ(mf::AudioEngine::activeIds(), std::vector<int>{second});

    mf::AudioEngine::stop(mf::AudioEngine::INVALID_AUDIO_ID);  // ignored
    mf::AudioEngine::stop(first);                              // already over: ignored
    // Neither stop above may touch the running track.
    EXPECT_EQ(mf::AudioEngine::getState(second), S::Playing);
    mf::AudioEngine::stop(second);
    EXPECT_EQ(mf::AudioEngine::getState(second), S::None);

    const int third = mf::AudioEngine::play2d("sound/track.mp3", true);
    mf::AudioEngine::end();
    EXPECT_EQ(mf::AudioEngine::getState(third), S::None);

    auto* null = dynamic_cast<mf::NullAudioBackend*>(mf::AudioEngine::getBackend());
    ASSERT_NE(null, nullptr);
    // The record survives end() and keeps finished plays, in call order: 0 is `first`, 1 the
    // effect, 2 `second`, 3 `third`.
    ASSERT_EQ(null->plays().size(), 4u);
    EXPECT_FALSE(null->plays()[1].loop);
    EXPECT_FLOAT_EQ(null->plays()[2].volume, 0.5f);
    // The relative name has been resolved against the fixture's search path.
    EXPECT_EQ(null->plays()[2].path, dir + "/sound/track.mp3");
}

}  // namespace

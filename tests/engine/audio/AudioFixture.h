/*
 * Gives an audio test a temporary folder of generated sounds, makes it the only search path and
 * gathers log lines while the test runs. SetUp saves the previous search paths before replacing
 * them; TearDown puts them back and deletes the folder.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/Wav.h"

namespace mf::test {

// A private sound folder with a short tone, a longer track and a file that is no sound; the
// log is collected.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mf-audio-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::create_directories(dir + "/sound");
        writeToneWav(dir + "/sound/tone.mp3", 0.05, 440);  // the decoder goes by content
        writeToneWav(dir + "/sound/track.mp3", 0.5, 220);
        std::ofstream(dir + "/sound/broken.mp3") << "not a sound";
        savedPaths = mf::FileUtils::getInstance()->getSearchPaths();
        mf::FileUtils::getInstance()->setSearchPaths({dir});
        sink = mf::addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        mf::AudioEngine::setBackend(nullptr);
        // The sink's lambda holds `this`, so it has to go before the fixture is destroyed.
        mf::removeLogSink(sink);
        mf::FileUtils::getInstance()->setSearchPaths(savedPaths);
        // Failures to delete are reported here instead of thrown, and are ignored.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Counts lines, not occurrences: a line holding `part` twice adds one.
    int linesWith(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) {
            n += l.find(part) != std::string::npos;
        }
        return n;
    }

    std::string dir;
    std::vector<std::string> savedPaths;
    std::vector<std::string> lines;
    int sink = 0;
};

}  // namespace mf::test

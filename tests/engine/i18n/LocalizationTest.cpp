/*
 * Tests loading key-to-text tables from JSON, looking texts up and switching the table in use.
 * Each test gets a fresh temporary folder as its only search path, so a name like
 * configs/lang-en.json resolves to a file written in SetUp. A log sink collects lines, which lets
 * the tests count how often a problem is reported.
 */
#include "engine/i18n/Localization.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mf-i18n-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::create_directories(dir + "/configs");
        std::ofstream(dir + "/configs/lang-en.json")
            << R"({"play": "Play", "lv": "Lv.", "count": 3, "play": "Second", "utf": "\u661f"})";
        std::ofstream(dir + "/configs/broken.json") << "{\"play\": ";
        // Valid JSON, but its root is an array instead of an object of keys, so loading must still
        // fail.
        std::ofstream(dir + "/configs/list.json") << "[\"play\"]";
        saved = mf::FileUtils::getInstance()->getSearchPaths();
        mf::FileUtils::getInstance()->setSearchPaths({dir});
        sink = mf::addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is.
        mf::removeLogSink(sink);
        mf::FileUtils::getInstance()->setSearchPaths(saved);
        mf::Localization::setCurrent(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    std::vector<std::string> saved;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(LocalizationTest, TextsByKeyAndTheKeyItselfWhenMissing) {
    mf::Localization loc;
    ASSERT_TRUE(loc.load("configs/lang-en.json"));
    EXPECT_EQ(loc.getString("play"), "Play");  // the first of two equal keys
    EXPECT_EQ(loc.getString("lv"), "Lv.");
    EXPECT_EQ(loc.getString("utf"), "\xe6\x98\x9f");
    EXPECT_EQ(loc.size(), 3u);  // "count" is not a text
    lines.clear();
    EXPECT_EQ(loc.getString("nope"), "nope");
    EXPECT_EQ(loc.getString("nope"), "nope");
    // Two lookups of the same missing key give one line: a missing key is reported the first time
    // only.
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(LocalizationTest, BadFilesKeepWhatWasLoaded) {
    mf::Localization loc;
    ASSERT_TRUE(loc.load("configs/lang-en.json"));
    for (const char* name : {"configs/missing.json", "configs/broken.json", "configs/list.json"}) {
        lines.clear();
        EXPECT_FALSE(loc.load(name)) << name;
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
        EXPECT_EQ(loc.getString("play"), "Play");
    }
    EXPECT_FALSE(loc.loadFromText(std::string(100000, '['), "deep"));  // no stack overflow
}

TEST_F(LocalizationTest, LookupsGoToTheCurrentLocalization) {
    EXPECT_EQ(mf::Localization::getCurrent(), mf::Localization::getInstance());
    mf::Localization other;
    ASSERT_TRUE(other.loadFromText(R"({"play": "Jouer"})", "fr"));
    mf::Localization::setCurrent(&other);
    EXPECT_EQ(mf::Localization::text("play"), "Jouer");
    // Null brings back the shared instance. Here it also drops the pointer to the local table
    // before that goes out of scope.
    mf::Localization::setCurrent(nullptr);
    EXPECT_EQ(mf::Localization::getCurrent(), mf::Localization::getInstance());
}

}  // namespace

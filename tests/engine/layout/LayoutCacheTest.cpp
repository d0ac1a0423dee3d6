/*
 * Tests that a layout file is read from disk once, and that later loads build new nodes from what
 * was kept. Each test writes small layouts into its own folder, then changes or deletes them
 * behind the loader's back: the tree that comes out shows whether the cache or the disk was used.
 * The cache is shared by the whole process, so it is cleared before and after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/layout/LayoutLoader.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace mf;

namespace {

namespace fs = std::filesystem;

// Layout files written by the test into a folder of their own, searched first.
class LayoutCacheTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::path(::testing::TempDir()) / ("mf-layout-cache-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        FileUtils::getInstance()->addSearchPath(dir.string(), true);
        LayoutLoader::clearCache();
    }
    void TearDown() override {
        LayoutLoader::clearCache();
        // With an error code remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
        UiTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
    }
    // One named child under the root, with x 3 and no y, so its position must come out as (3, 0).
    static std::string layout(const std::string& child) {
        return R"({"format": "moonfold-layout-1", "root": {"name": "top", "children": [{"name": ")" +
               child + R"(", "x": 3}]}, "timeline": {"duration": 7}})";
    }

    fs::path dir;
};

}  // namespace

TEST_F(LayoutCacheTest, AFileIsReadOnceAndEachLoadBuildsItsOwnTree) {
    write("cached.csb", layout("a"));
    Node* first = LayoutLoader::createNode("cached.csb");
    ASSERT_NE(first->getChildByName("a"), nullptr);
    EXPECT_EQ(LayoutLoader::createTimeline("cached.csb")->getDuration(), 7);

    // The file now names another child, but the second load must still give a, in nodes of its
    // own.
    write("cached.csb", layout("changed"));
    Node* second = LayoutLoader::createNode("cached.csb");
    EXPECT_NE(second, first);
    ASSERT_NE(second->getChildByName("a"), nullptr);
    EXPECT_NE(second->getChildByName("a"), first->getChildByName("a"));
    EXPECT_EQ(second->getChildByName("a")->getPosition(), Vec2(3, 0));
    EXPECT_EQ(second->getChildByName("changed"), nullptr);

    fs::remove(dir / "cached.csb");
    EXPECT_NE(LayoutLoader::createNode("cached.csb")->getChildByName("a"), nullptr);
    EXPECT_EQ(LayoutLoader::createTimeline("cached.csb")->getDuration(), 7);
    EXPECT_TRUE(logs.empty());

    // Forgetting the cache reads the disk again.
    write("cached.csb", layout("changed"));
    LayoutLoader::clearCache();
    EXPECT_NE(LayoutLoader::createNode("cached.csb")->getChildByName("changed"), nullptr);
}

TEST_F(LayoutCacheTest, ABrokenOrMissingFileIsLoggedOnceAndStaysEmpty) {
    // The first text breaks off inside the children array; the second is whole JSON that lacks a
    // root.
    write("torn.csb", R"({"format": "moonfold-layout-1", "root": {"children": [)");
    write("rootless.csb", R"({"format": "moonfold-layout-1"})");
    for (const char* name : {"torn.csb", "rootless.csb", "gone.csb"}) {
        SCOPED_TRACE(name);
        logs.clear();
        for (int i = 0; i < 3; ++i) {
            Node* n = LayoutLoader::createNode(name);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->getChildrenCount(), 0u);
        }
        // Three loads, one line: each returns an empty node, but only the first reports the file.
        EXPECT_EQ(countLogs(name), 1u);
    }

    // A missing file that turns up is loaded after all.
    write("gone.csb", layout("back"));
    EXPECT_NE(LayoutLoader::createNode("gone.csb")->getChildByName("back"), nullptr);
}

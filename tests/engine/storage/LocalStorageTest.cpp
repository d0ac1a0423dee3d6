#include "engine/storage/LocalStorage.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "tests/support/StoreFileFixture.h"

namespace fs = std::filesystem;

namespace {

class LocalStorageTest : public mf::test::StoreFileFixture {
protected:
    void writeBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> keptAside() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("data.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos) {
                out.push_back(e.path().string());
            }
        }
        return out;
    }
    bool logged(const std::string& part) const {
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(LocalStorageTest, ValuesSurviveReopenAndMissingKeysAreTold) {
    const std::vector<std::pair<std::string, std::string>> items = {
        {"gold", "500"},
        {"sword", ""},                                         // empty text is a value
        {"lvls", R"({"lvls":[{"score":0,"stat":2}]})"},        //
        {"x'); DROP TABLE data; --", "a 'quoted' \"value\""},  // bound, never spliced into SQL
        {"nul", std::string("a\0b", 3)},
    };
    {
        mf::LocalStorage store;
        ASSERT_TRUE(store.open(file));
        for (const auto& [k, v] : items) {
            ASSERT_TRUE(store.set(k, v));
        }
        ASSERT_TRUE(store.set("gold", "499"));  // overwrite
    }
    mf::LocalStorage store;
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.get("gold"), "499");
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(store.get(items[i].first), items[i].second) << items[i].first;
    }
    EXPECT_FALSE(store.get("missing").has_value());
    std::string out = "untouched";
    EXPECT_FALSE(store.get("missing", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(store.remove("gold"));
    EXPECT_FALSE(store.get("gold").has_value());
    EXPECT_EQ(store.integrityCheck(), "ok");
    EXPECT_TRUE(lines.empty());
}

TEST_F(LocalStorageTest, UnusableFileIsKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::string bytes;  // written as data.db; "<dir>" makes a directory there instead
        bool withWal;       // a journal file of the bad file lies beside it
    };
    std::string garbage;
    for (int i = 0; i < 8192; ++i) {
        garbage += char((i * 7919 + 13) & 0xff);
    }
    // A real header followed by pages of garbage: opens, but fails the consistency check.
    std::string torn = std::string("SQLite format 3\0", 16) + garbage;
    torn[16] = 0x10;  // page size 4096
    torn[17] = 0x00;
    const std::vector<Case> cases = {
        {"garbage bytes", garbage, true},
        {"text", "this is not a database at all, just words\n", true},
        {"a short file", "SQLite", false},
        {"a database header over garbage pages", torn, false},
        {"a directory", "<dir>", false},
    };
    mf::clock::pin(1700000000);  // 2023-11-14 22:13:20 UTC
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        lines.clear();
        if (c.bytes == "<dir>") {
            fs::create_directories(file + "/inside");
        } else {
            writeBytes(file, c.bytes);
            if (c.withWal) {
                writeBytes(file + "-wal", "stale journal of the bad file");
            }
        }
        mf::LocalStorage store;
        EXPECT_TRUE(store.open(file));
        EXPECT_EQ(store.path(), file);
        EXPECT_EQ(store.keptAsidePath(), file + ".broken-20231114-221320");
        EXPECT_TRUE(logged("data.db is not a usable store")) << (lines.empty() ? "" : lines[0]);
        const std::vector<std::string> aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        if (c.bytes == "<dir>") {
            EXPECT_TRUE(fs::is_directory(aside[0] + "/inside"));
        } else {
            EXPECT_EQ(readBytes(aside[0]), c.bytes);
        }
        if (c.withWal) {
            EXPECT_EQ(readBytes(aside[0] + "-wal"), "stale journal of the bad file");
        }
        // The fresh store starts empty and works.
        EXPECT_FALSE(store.get("gold").has_value());
        EXPECT_TRUE(store.set("gold", "7"));
        EXPECT_EQ(store.get("gold"), "7");
        EXPECT_EQ(store.integrityCheck(), "ok");
    }
}

TEST_F(LocalStorageTest, BadFilesFoundInTheSameSecondGetTheirOwnNames) {
    mf::clock::pin(1700000000);
    for (int round = 0; round < 3; ++round) {
        {
            mf::LocalStorage closed;  // make sure nothing holds the file
        }
        writeBytes(file, "garbage garbage garbage garbage garbage garbage garbage garbage");
        fs::remove(file + "-wal");
        fs::remove(file + "-shm");
        mf::LocalStorage store;
        EXPECT_TRUE(store.open(file));
    }
    EXPECT_EQ(keptAside().size(), 3u);
}

TEST_F(LocalStorageTest, AReadOnlyFileIsKeptAsideAndAFreshStoreStarts) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes read-only files";
    }
    {
        mf::LocalStorage store;
        ASSERT_TRUE(store.open(file));
        store.set("gold", "9");
    }
    fs::permissions(file, fs::perms::owner_read);
    mf::LocalStorage store;
    EXPECT_TRUE(store.open(file));
    EXPECT_TRUE(store.set("gold", "10"));
    ASSERT_EQ(keptAside().size(), 1u);
    EXPECT_EQ(readBytes(keptAside()[0]).rfind("SQLite format 3", 0), 0u);
}

TEST_F(LocalStorageTest, AStoreThatCannotBeMadeLivesInMemory) {
    const std::string impossible = "/proc/self/no-such-dir/data.db";
    mf::LocalStorage store;
    EXPECT_FALSE(store.open(impossible));
    EXPECT_TRUE(logged("keeps its data in memory only"));
    EXPECT_EQ(store.path(), ":memory:");
    EXPECT_TRUE(store.set("gold", "12"));
    EXPECT_EQ(store.get("gold"), "12");
}

TEST_F(LocalStorageTest, ManyWritesStayConsistentAcrossCheckpoints) {
    // Enough writes for the background checkpoints to run while the store is being written.
    {
        mf::LocalStorage store;
        ASSERT_TRUE(store.open(file));
        for (int i = 0; i < 5000; ++i) {
            ASSERT_TRUE(store.set("k" + std::to_string(i % 50), std::to_string(i)));
        }
        EXPECT_EQ(store.integrityCheck(), "ok");
    }
    mf::LocalStorage store;
    ASSERT_TRUE(store.open(file));
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(store.get("k" + std::to_string(k)), std::to_string(4950 + k));
    }
}

TEST_F(LocalStorageTest, TheLogIsFoldedBackWhileTheStoreIsWritten) {
    // A burst of writes grows the write-ahead log well past its limit; once the background
    // checkpoint has caught up, the next writes start the log over and cut the file back.
    mf::LocalStorage store;
    ASSERT_TRUE(store.open(file));
    const std::string wal = file + "-wal";
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(store.set("scrollx", std::to_string(-i)));
    }
    const uintmax_t burst = fs::file_size(wal);
    ASSERT_GT(burst, uintmax_t(8) << 20);
    // Each further write follows a finished checkpoint, as the map's paced writes do.
    uintmax_t size = burst;
    int frame = 0;
    for (; frame < 20 && size > (uintmax_t(4) << 20); ++frame) {
        store.waitForCheckpoint();
        ASSERT_TRUE(store.set("scrollx", std::to_string(frame)));
        size = fs::file_size(wal);
    }
    EXPECT_LE(size, uintmax_t(4) << 20) << "the log stayed at " << size << " bytes";
    EXPECT_EQ(store.get("scrollx"), std::to_string(frame - 1));
    EXPECT_EQ(store.integrityCheck(), "ok");
}

TEST_F(LocalStorageTest, ValuesWrittenSoonAreReadBackAtOnceAndLandInTheFile) {
    mf::LocalStorage store;
    ASSERT_TRUE(store.open(file));
    for (int i = 0; i < 500; ++i) {
        store.setSoon("scrollx", std::to_string(-i));
        ASSERT_EQ(store.get("scrollx"), std::to_string(-i));
    }
    store.waitForCheckpoint();
    {
        mf::LocalStorage other;  // a second connection sees what the background wrote
        ASSERT_TRUE(other.open(file));
        EXPECT_EQ(other.get("scrollx"), "-499");
    }
    // A plain write of the same key afterwards is not undone by one still waiting.
    store.setSoon("k", "soon");
    ASSERT_TRUE(store.set("k", "now"));
    store.waitForCheckpoint();
    EXPECT_EQ(store.get("k"), "now");
    // What still waits when the store closes is written, not lost.
    store.setSoon("scrollx", "-7");
    store.close();
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.get("scrollx"), "-7");
    EXPECT_EQ(store.integrityCheck(), "ok");
}

TEST_F(LocalStorageTest, ValuesWrittenSoonInAStoreInMemoryAreWrittenAtOnce) {
    mf::LocalStorage store;
    ASSERT_TRUE(store.open(":memory:"));
    store.setSoon("scrollx", "-3");
    EXPECT_EQ(store.get("scrollx"), "-3");
}

}  // namespace

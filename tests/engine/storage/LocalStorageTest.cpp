#include "engine/storage/LocalStorage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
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

// Runs `sql` on a new database at `path` in the rollback-journal mode, or in WAL mode with the
// log left beside the file, as a program killed before its checkpoint leaves it.
void makeDatabase(const std::string& path, const std::string& sql, bool walLeftBeside = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (walLeftBeside) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_close(db);
}

// A sound database whose "data" is not a table with a unique text key and a text value is kept
// aside exactly as found (nothing is written to it first, not even the journal mode), and is
// never read from wrong. A table that lacks only the unique key was written by appending: its
// last row of each key is carried over, as are the rows of a table whose index alone is damaged.
TEST_F(LocalStorageTest, AStoreOfTheWrongShapeIsKeptAsideAsFound) {
    const char* appended =
        "CREATE TABLE data(key TEXT, value TEXT);"
        "INSERT INTO data VALUES ('gold', '777'), ('sword', '3 4'), ('gold', '789');";
    const struct {
        const char* name;
        std::string sql;
        bool wal;
        const char* why;   // part of the log line; "" when the store is fine as it is
        const char* gold;  // what the store gives afterwards ("" for nothing)
    } cases[] = {
        {"no unique key", appended, false, "is not unique", "789"},
        {"no unique key, log beside", appended, true, "is not unique", "789"},
        // Only the index is wrong: it claims a uniqueness the rows do not have. Writes through
        // it would land beside the rows they should replace.
        {"an index that does not match its rows",
         std::string(appended) + "CREATE INDEX k ON data(key); PRAGMA writable_schema=ON;"
                                 "UPDATE sqlite_master SET sql = 'CREATE UNIQUE INDEX k ON "
                                 "data(key)' WHERE name = 'k';",
         false, "does not match its rows", "789"},
        {"other columns", "CREATE TABLE data(k TEXT PRIMARY KEY, v TEXT);", false,
         "does not have the columns key and value", ""},
        {"a third column", "CREATE TABLE data(key TEXT PRIMARY KEY, value TEXT, at INTEGER);",
         false, "does not have the columns", ""},
        {"an integer key", "CREATE TABLE data(key INTEGER PRIMARY KEY, value TEXT);", false,
         "does not have the columns", ""},
        {"a view",
         "CREATE TABLE t(key TEXT PRIMARY KEY, value TEXT); INSERT INTO t VALUES ('gold', '1');"
         "CREATE VIEW data AS SELECT * FROM t;",
         false, "\"data\" is view, not a table", ""},
        {"a unique index serves as the key",
         "CREATE TABLE data(key TEXT, value TEXT); CREATE UNIQUE INDEX k ON data(key);"
         "INSERT INTO data VALUES ('gold', '12');",
         false, "", "12"},
        {"the expected table",
         "CREATE TABLE DATA(Key text PRIMARY KEY, VALUE Text);"
         "INSERT INTO data VALUES ('gold', '13');",
         false, "", "13"},
    };
    mf::clock::pin(1700000000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        makeDatabase(file, c.sql, c.wal);
        const std::string found = readBytes(file);
        const std::string foundLog = c.wal ? readBytes(file + "-wal") : "";
        ASSERT_TRUE(!c.wal || !foundLog.empty());
        lines.clear();
        {
            mf::LocalStorage store;
            ASSERT_TRUE(store.open(file));
            EXPECT_EQ(store.get("gold").value_or(""), c.gold);
            if (*c.why == '\0') {
                EXPECT_EQ(store.keptAsidePath(), "");
                EXPECT_TRUE(lines.empty()) << lines[0];
                continue;
            }
            EXPECT_TRUE(logged(c.why)) << (lines.empty() ? "" : lines[0]);
            ASSERT_EQ(store.keptAsidePath(), file + ".broken-20231114-221320");
            EXPECT_EQ(readBytes(store.keptAsidePath()), found);
            if (c.wal) {
                EXPECT_EQ(readBytes(store.keptAsidePath() + "-wal"), foundLog);
            }
            if (*c.gold != '\0') {
                EXPECT_EQ(store.get("sword"), "3 4");
            }
            EXPECT_TRUE(store.set("gold", "800"));
        }
        // The fresh store is of the right shape: the next start keeps it and reads it right.
        lines.clear();
        mf::LocalStorage again;
        ASSERT_TRUE(again.open(file));
        EXPECT_EQ(again.keptAsidePath(), "");
        EXPECT_EQ(again.get("gold"), "800");
    }
}

// A link to nothing would have the store made wherever it points: the link is kept aside and
// a fresh store takes its place.
TEST_F(LocalStorageTest, ALinkToNothingIsKeptAsideAndAFreshStoreStarts) {
    mf::clock::pin(1700000000);
    const std::string elsewhere = dir + "/elsewhere/data.db";
    fs::create_symlink(elsewhere, file);
    mf::LocalStorage store;
    ASSERT_TRUE(store.open(file));
    EXPECT_TRUE(logged("a link to nothing"));
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_TRUE(fs::is_symlink(store.keptAsidePath()));
    EXPECT_EQ(fs::read_symlink(store.keptAsidePath()), elsewhere);
    EXPECT_TRUE(store.set("gold", "1"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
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
    // A reader holding an old snapshot keeps the checkpoint from passing it, so the burst
    // outgrows the limit however fast the background thread would otherwise keep up.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM data;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(store.set("scrollx", std::to_string(-i)));
    }
    const uintmax_t burst = fs::file_size(wal);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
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

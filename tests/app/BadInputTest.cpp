// The real program over a broken asset pack or a broken data.db: it starts, runs, ends well, and
// says in its log which file was wrong; a data.db it cannot use is kept aside as it was found.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/LocalStorage.h"

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string deep(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mf-bad-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A pack that is the real one but for `changed` (relative path -> bytes; nullopt removes
    // the file): every folder is made anew and every other file a link to the real one.
    fs::path pack(const std::map<std::string, std::optional<std::string>>& changed) {
        const fs::path real = MOONFOLD_TEST_ASSETS;
        const fs::path out = dir / "pack";
        fs::remove_all(out);
        // The root first: the walk may meet a file at the top before any folder.
        fs::create_directories(out);
        for (const auto& e : fs::recursive_directory_iterator(real)) {
            const fs::path rel = fs::relative(e.path(), real);
            if (e.is_directory()) {
                fs::create_directories(out / rel);
            } else if (changed.count(rel.string()) == 0) {
                fs::create_symlink(e.path(), out / rel);
            }
        }
        for (const auto& [rel, bytes] : changed) {
            if (bytes) {
                writeBytes(out / rel, *bytes);
            }
        }
        return out;
    }
    std::string realFile(const std::string& rel) const {
        return readBytes(fs::path(MOONFOLD_TEST_ASSETS) / rel);
    }

    // Runs the program headless for a second; its exit code, with the log in `log`.
    int run(const fs::path& assets, const std::string& extra = "") {
        const fs::path logFile = dir / "log.txt";
        fs::remove(logFile);
        const std::string command = std::string(MOONFOLD_BINARY_DIR) +
                                    "/moonfold --headless --assets " + assets.string() +
                                    " --data-dir " + (dir / "data").string() + " " + extra + " > " +
                                    logFile.string() + " 2>&1";
        const int status = std::system(command.c_str());
        log = readBytes(logFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The log lines that hold every one of `parts`.
    int linesWith(const std::vector<std::string>& parts) const {
        int n = 0;
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            end = end == std::string::npos ? log.size() : end;
            const std::string line = log.substr(start, end - start);
            bool all = true;
            for (const auto& p : parts) {
                all = all && line.find(p) != std::string::npos;
            }
            n += all;
            start = end + 1;
        }
        return n;
    }

    fs::path dir;
    std::string log;
};

TEST_F(BadInputTest, ABrokenPackStartsAndNamesTheFile) {
    const std::string png = realFile("welcome/bk.png");
    // A PNG header claiming a picture of 100,000 x 100,000 pixels, with nothing behind it.
    std::string lyingPng = png.substr(0, 33);
    lyingPng[16] = lyingPng[20] = 0;
    lyingPng[17] = lyingPng[21] = 0x01;
    lyingPng[18] = lyingPng[22] = char(0x86);
    lyingPng[19] = lyingPng[23] = char(0xa0);
    std::string cards;
    for (int i = 0; i < 10000; ++i) {
        cards += std::string(i == 0 ? "" : ",") + R"({"id":)" + std::to_string(1 + i % 52) + "}";
    }
    const struct {
        const char* name;
        std::string file;
        std::optional<std::string> bytes;
        const char* args;               // "--level 0" for what only the play screen reads
        const char* mentioning;         // the log names the file and says this
        const char* removed = nullptr;  // a file taken out of the pack as well
    } cases[] = {
        {"a truncated picture", "welcome/bk.png", png.substr(0, png.size() / 3), "", ""},
        {"a lying picture", "welcome/bk.png", lyingPng, "", ""},
        {"a picture that is text", "login/bat.png", std::string("not a picture"), "", ""},
        {"an empty sound", "sound/background0.mp3", std::string(), "", ""},
        {"a sound of garbage", "sound/background0.mp3", std::string(5000, '\x5a'), "", ""},
        {"a missing font", "fonts/PhattPhreddy.ttf", std::nullopt, "", "not found",
         "fonts/aliases.json"},
        {"a layout naming a missing picture", "login/logo.csb",
         [&] {
             std::string t = realFile("login/logo.csb");
             t.replace(t.find("login/bat.png"), 13, "login/gone.png");
             return t;
         }(),
         "", "login/gone.png"},
        {"a broken text file", "configs/lang-en.json", std::string(R"({"ok": "O)"), "", ""},
        {"deep text file", "configs/lang-en.json", deep(300000), "", "nested"},
        {"deep map", "map/map.json", deep(300000), "", ""},
        // The aliases are read for a font the pack lacks.
        {"deep aliases", "fonts/aliases.json", deep(300000), "", "nested",
         "fonts/PhattPhreddy.ttf"},
        {"deep layout", "login/logo.csb", deep(300000), "", "nested"},
        {"deep sheet", "cards.plist", deep(300000), "--level 0", ""},
        {"deep level", "level/level_a_1.json", deep(300000), "--level 0", ""},
        {"huge numbers in the map", "map/map.json", R"({"map1": [{"x": 1.8e308, "y": 1}]})", "",
         ""},
        {"huge coordinates", "level/level_a_1.json",
         R"({"cards": [{"id": 1, "x": 2147483647, "y": -2147483648}], "deck": [1]})", "--level 0",
         "beyond 100000"},
        {"a huge card count", "level/level_a_1.json",
         R"({"cards": [)" + cards + R"(], "deck": [1, 2]})", "--level 0", "more than 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::optional<std::string>> changes{{c.file, c.bytes}};
        if (c.removed != nullptr) {
            changes[c.removed] = std::nullopt;
        }
        const fs::path assets = pack(changes);
        EXPECT_EQ(run(assets, c.args), 0) << log.substr(0, 3000);
        const std::string named = std::string(
            *c.mentioning != '\0' && std::string(c.mentioning).find('/') != std::string::npos
                ? c.mentioning
                : c.file.c_str());
        EXPECT_GE(linesWith({named, c.mentioning}), 1) << log.substr(0, 3000);
    }
}

// Runs `sql` on a new SQLite file at `path`.
void makeDatabase(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Every way a data.db can be broken: the game starts, keeps what it found aside as it was, and
// carries over what it can read without doubt.
TEST_F(BadInputTest, ABrokenStoreIsKeptAsideAndTheGameStarts) {
    const fs::path db = dir / "data" / "data.db";
    // A store of several pages, to cut short below.
    {
        mf::LocalStorage store;
        ASSERT_TRUE(store.open(db.string()));
        ASSERT_TRUE(store.set("gold", "5"));
        ASSERT_TRUE(store.set("note", std::string(20000, 'n')));
    }
    const std::string whole = readBytes(db);
    ASSERT_GT(whole.size(), 4096u);
    const struct {
        const char* name;
        std::function<void()> make;
        bool keptAside;
        const char* gold;  // what the store holds after the run ("" for the game's default)
    } cases[] = {
        {"a table without its key",
         [&] {
             makeDatabase(db,
                          "CREATE TABLE data(key TEXT, value TEXT);"
                          "INSERT INTO data VALUES ('gold', '777'), ('gold', '789');");
         },
         true, "789"},
        {"wrong columns",
         [&] { makeDatabase(db, "CREATE TABLE data(k TEXT PRIMARY KEY, v TEXT);"); }, true, ""},
        {"a view",
         [&] {
             makeDatabase(db,
                          "CREATE TABLE t(key TEXT PRIMARY KEY, value TEXT);"
                          "CREATE VIEW data AS SELECT * FROM t;");
         },
         true, ""},
        {"truncated", [&] { writeBytes(db, whole.substr(0, whole.size() / 2)); }, true, ""},
        {"random bytes", [&] { writeBytes(db, std::string(9000, '\x9c')); }, true, ""},
        {"a directory", [&] { fs::create_directories(db / "inside"); }, true, ""},
        {"a dangling link", [&] { fs::create_symlink(dir / "nowhere" / "data.db", db); }, true, ""},
        {"an empty file", [&] { writeBytes(db, ""); }, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        c.make();
        const bool wasDirectory = fs::is_directory(db);
        const bool wasLink = fs::is_symlink(db);
        const std::string found = wasDirectory || wasLink ? "" : readBytes(db);
        EXPECT_EQ(run(MOONFOLD_TEST_ASSETS), 0) << log.substr(0, 3000);
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir / "data")) {
            const std::string n = e.path().filename().string();
            if (n.rfind("data.db.broken-", 0) == 0 && n.find("-wal") == std::string::npos &&
                n.find("-shm") == std::string::npos) {
                aside.push_back(e.path());
            }
        }
        if (!c.keptAside) {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(linesWith({"data.db is not a usable store"}), 0) << log.substr(0, 3000);
            continue;
        }
        ASSERT_EQ(aside.size(), 1u) << log.substr(0, 3000);
        EXPECT_EQ(linesWith({"data.db is not a usable store", aside[0].string()}), 1)
            << log.substr(0, 3000);
        if (wasDirectory) {
            EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
        } else if (wasLink) {
            EXPECT_TRUE(fs::is_symlink(aside[0]));
        } else {
            EXPECT_EQ(readBytes(aside[0]), found);
        }
        mf::setLogToStderr(false);
        mf::LocalStorage store;
        ASSERT_TRUE(store.open(db.string()));
        mf::setLogToStderr(true);
        EXPECT_EQ(store.keptAsidePath(), "");
        EXPECT_EQ(store.integrityCheck(), "ok");
        EXPECT_EQ(store.get("gold").value_or(""), c.gold);
    }
}

}  // namespace

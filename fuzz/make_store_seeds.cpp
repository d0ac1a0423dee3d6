// Writes the seed files of the store's fuzz target into the folder given: a store as the game
// leaves it, and SQLite files of the shapes a store must not trust.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool make(const std::string& path, const char* sql, bool wal) {
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        return false;
    }
    // The log is folded back on close, so that the seed is the whole database in one file.
    const std::string all = std::string(wal ? "PRAGMA journal_mode=WAL;" : "") + sql;
    const bool ok = sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_store_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    const char* values =
        "INSERT INTO data VALUES ('gold', '789'), ('sword', '3 4'), "
        "('lvls', '{\"lvls\":[{\"score\":10,\"stat\":5},{\"score\":0,\"stat\":2}]}');";
    const struct {
        const char* name;
        std::string sql;
        bool wal;
    } seeds[] = {
        {"store.db", std::string("CREATE TABLE data(key TEXT PRIMARY KEY, value TEXT);") + values,
         true},
        {"rollback.db",
         std::string("CREATE TABLE data(key TEXT PRIMARY KEY, value TEXT);") + values, false},
        {"no-key.db", std::string("CREATE TABLE data(key TEXT, value TEXT);") + values, false},
        {"other-columns.db", "CREATE TABLE data(k TEXT PRIMARY KEY, v TEXT);", false},
        {"view.db",
         "CREATE TABLE t(key TEXT PRIMARY KEY, value TEXT); CREATE VIEW data AS SELECT * FROM t;",
         false},
        {"index.db",
         std::string("CREATE TABLE data(key TEXT, value TEXT); CREATE UNIQUE INDEX k ON "
                     "data(key);") +
             values,
         false},
    };
    for (const auto& s : seeds) {
        if (!make(dir + "/" + s.name, s.sql.c_str(), s.wal)) {
            std::fprintf(stderr, "make_store_seeds: cannot make %s\n", s.name);
            return 1;
        }
    }
    // A store cut short, and one whose pages after the first are overwritten.
    std::string whole;
    {
        std::ifstream in(dir + "/store.db", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(dir + "/truncated.db", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::string torn = whole;
    for (size_t i = 4096; i < torn.size(); ++i) {
        torn[i] = char(i * 31);
    }
    std::ofstream(dir + "/torn.db", std::ios::binary) << torn;
    return 0;
}

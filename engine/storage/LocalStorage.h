#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace mf {

// A key-value store of texts in one SQLite file, table `data(key TEXT PRIMARY KEY, value TEXT)`.
//
// Every `set` is its own transaction and is committed before it returns, so a value is either
// the old one or the new one, never half-written, and a write that has returned survives a
// crash of the process (see LocalStorage.cpp for the journal settings and what they cost).
//
// A file that is not a usable database is never deleted: it is renamed aside with the time in
// its name, a line is logged, and a fresh store takes its place, so the caller starts from its
// defaults and goes on. When not even a fresh file can be made, the store lives in memory for
// the rest of the run (again with a log line).
//
// Main thread only. A background thread of the store's own folds the journal back into the
// file from time to time, so that a write never waits for a disk sync, and writes the values
// given to `setSoon` on a connection of its own.
class LocalStorage {
public:
    LocalStorage();
    ~LocalStorage();
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    // Opens (or creates) the store at `path`, closing any store open before. Returns false
    // only when the store had to fall back to memory; the store is usable either way.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return _db != nullptr; }
    // The file in use ("" when closed, ":memory:" after a fallback).
    const std::string& path() const { return _path; }
    // Where the unusable file found by the last `open` was put ("" when there was none).
    const std::string& keptAsidePath() const { return _keptAside; }

    // The value of `key`, or nothing when the key does not exist.
    std::optional<std::string> get(const std::string& key) const;
    // Convenience form: true and the value in `out` when the key exists.
    bool get(const std::string& key, std::string& out) const;
    // Stores `value` under `key`; false (with a log line) when the write failed.
    bool set(const std::string& key, const std::string& value);
    bool remove(const std::string& key);
    // Stores `value` under `key` from the background connection, a moment later: for values
    // written often whose loss in a crash costs little (the map's scroll position). Returns at
    // once; values given again before the background has written them are written once, the
    // last one. `get` gives the new value at once, and `close` writes what is still waiting.
    // A key is written either with `set` or with this, not both. Without a background
    // connection (a store in memory, or no write-ahead log) this is `set`.
    void setSoon(const std::string& key, const std::string& value);

    // SQLite's own consistency check of the open file: "ok" when it is sound.
    std::string integrityCheck() const;
    // Waits until the background checkpoint asked for by earlier writes has run and the values
    // given to `setSoon` are written (tests, and anyone who wants the log folded back now).
    void waitForCheckpoint();

private:
    class Checkpointer;
    enum class OpenResult { Ok, Busy, Unusable };

    OpenResult openFile(const std::string& path, std::string& error);
    void closeHandles();
    static std::string keepAside(const std::string& path);

    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _remove = nullptr;
    std::string _path;
    std::string _keptAside;
    std::set<std::string> _failedKeys;  // keys whose failed write was logged
    std::unique_ptr<Checkpointer> _checkpointer;
};

}  // namespace mf

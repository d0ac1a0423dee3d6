#include "engine/storage/LocalStorage.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// Journal settings, and why.
//
// The store runs in WAL mode with synchronous=NORMAL. A commit appends its pages to the WAL
// file with write() and returns without a disk sync. Once write() has returned, the bytes are
// the kernel's: a crash or kill of the process cannot take them back, so every write that has
// returned survives a crash of the game (tests/progress/StoreCrashTest.cpp kills a writer with
// SIGKILL hundreds of times to show it). What NORMAL gives up is the last moments before a
// power cut or kernel panic: those commits may be rolled back, but the file stays consistent
// (SQLite syncs the WAL before every checkpoint). synchronous=FULL would close that gap at the
// price of one fsync per write; the map writes its scroll position on every frame, and an
// fsync takes from a fraction of a millisecond to tens of milliseconds depending on the disk,
// which would stall frames (bench/store_bench.cpp measures the three settings side by side).
// Measured on a virtual disk, 20,000 writes: this store 18 us per write at the median and
// 0.1 ms at the 99.9th percentile; WAL with FULL 75 us and 5 to 37 ms; SQLite's defaults
// (rollback journal, FULL) 400 us and 18 to 25 ms.
//
// The WAL is folded back into the database (a checkpoint, which syncs twice) by a background
// thread with its own connection, woken once the WAL has grown past kCheckpointPages; the
// game's own writes never wait for it. A passive checkpoint takes no lock a writer needs.
//
// Values written with setSoon (the map's scroll position, every frame it moves) go to the same
// thread, which writes the latest of each key in one transaction on its connection: a write
// can wait on the disk when other programs fill it (tens of milliseconds), and the frame must
// not.
//
// A busy timeout covers the moments when the checkpointer or another program holds a lock.

namespace fs = std::filesystem;

namespace mf {

namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr int kCheckpointPages = 256;
// Once folded back, the log file is cut to this size, so that a burst of writes does not keep
// its disk space for good.
constexpr int kWalSizeLimitBytes = 4 << 20;

#ifdef __EMSCRIPTEN__
// In the browser the file lives in memory and the page copies it to its IndexedDB store; the
// page is told of every committed write and batches the copies. A page has no threads: SQLite
// folds the log back itself, on the writing connection (its automatic checkpoint), and a
// write-ahead log needs no shared memory there because the library is built to lock the file
// exclusively (one process, one connection).
EM_JS(void, storeWritten, (), {
    if (Module["moonfoldStoreWritten"])
        Module["moonfoldStoreWritten"]();
});
constexpr bool kCheckpointThread = false;
#else
void storeWritten() {}
constexpr bool kCheckpointThread = true;
#endif

bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string singleText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string out;
    if (rc != SQLITE_OK) {
        return out;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (!out.empty()) {
            out += '\n';
        }
        out += text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return out;
}

// A file that is there but does not start with the SQLite header is refused before SQLite
// touches it (or the journal files beside it), so what is kept aside is exactly what was found.
bool hasForeignHeader(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0) {
        return false;
    }
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                     'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[16] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;  // SQLite will say why it cannot open it
    }
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n != sizeof head || std::memcmp(head, kHeader, sizeof head) != 0;
}

const char* const kKeyNotUnique = "the key of the table \"data\" is not unique";
const char* const kIndexDamaged = "an index of the table \"data\" does not match its rows";

// Whether every fault the consistency check names lies in an index alone. The rows themselves are
// then sound, and a fresh store can be filled from them.
bool onlyIndexesDamaged(const std::string& check) {
    size_t start = 0;
    while (start < check.size()) {
        size_t end = check.find('\n', start);
        if (end == std::string::npos) {
            end = check.size();
        }
        const std::string line = check.substr(start, end - start);
        if (line.find(" index ") == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
    return !check.empty();
}

// Why the `data` table found in the file is not one this store can use, or "" when it is (or
// there is none yet). A store writes with INSERT OR REPLACE, which needs the key to be unique:
// without that every write adds a row and a read finds the oldest. Values are texts.
std::string shapeError(sqlite3* db) {
    int rc = SQLITE_OK;
    const std::string type =
        singleText(db, "SELECT type FROM sqlite_master WHERE name = 'data' COLLATE NOCASE", rc);
    if (rc != SQLITE_OK) {
        return std::string("cannot read the schema: ") + sqlite3_errmsg(db);
    }
    if (type.empty()) {
        return "";
    }
    if (type != "table") {
        return "\"data\" is " + type.substr(0, 20) + ", not a table";
    }
    // One line per column: name, declared type, place in the primary key.
    const std::string columns = singleText(
        db, "SELECT lower(name) || ' ' || upper(type) || ' ' || pk FROM pragma_table_info('data')",
        rc);
    if (rc != SQLITE_OK) {
        return std::string("cannot read the table: ") + sqlite3_errmsg(db);
    }
    const bool keyIsPrimary = columns == "key TEXT 1\nvalue TEXT 0";
    if (!keyIsPrimary && columns != "key TEXT 0\nvalue TEXT 0") {
        return "the table \"data\" does not have the columns key and value as texts";
    }
    if (!keyIsPrimary) {
        // A unique index on the key alone serves as well as a primary key.
        const std::string uniqueKey = singleText(
            db,
            "SELECT count(*) FROM pragma_index_list('data') AS l WHERE l.\"unique\" = 1 AND "
            "(SELECT group_concat(name) FROM pragma_index_info(l.name)) = 'key'",
            rc);
        if (rc != SQLITE_OK || uniqueKey == "0") {
            return kKeyNotUnique;
        }
    }
    return "";
}

// Copies every value of a store whose key is not unique, or whose index no longer matches its
// rows (kept aside at `from`), into the fresh store `to`. The rows are read from the table
// itself, never through an index. Every write there added a row, so of the rows of one key the
// last one added is the value that was written last. Returns the number of rows read, or -1.
int carryOver(const std::string& from, sqlite3* to) {
    sqlite3* old = nullptr;
    int rc = sqlite3_open_v2(from.c_str(), &old, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_db_config(old, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(
            old,
            "SELECT CAST(key AS TEXT), CAST(value AS TEXT) FROM data NOT INDEXED "
            "WHERE key IS NOT NULL ORDER BY rowid",
            -1, &read, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(to, "INSERT OR REPLACE INTO data(key, value) VALUES (?1, ?2)", -1,
                                &write, nullptr);
    }
    int copied = 0;
    if (rc == SQLITE_OK) {
        sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
        while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
            sqlite3_bind_text(write, 1, reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                              sqlite3_column_bytes(read, 0), SQLITE_TRANSIENT);
            sqlite3_bind_text(write, 2, reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                              sqlite3_column_bytes(read, 1), SQLITE_TRANSIENT);
            if (sqlite3_step(write) != SQLITE_DONE) {
                rc = SQLITE_ERROR;
                break;
            }
            sqlite3_reset(write);
            ++copied;
        }
        if (rc == SQLITE_DONE) {
            rc = sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(to, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (rc != SQLITE_OK) {
        log("LocalStorage: cannot carry the values of %s over: %s", from.c_str(),
            old != nullptr ? sqlite3_errmsg(old) : "out of memory");
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(old);
    return rc == SQLITE_OK ? copied : -1;
}

}  // namespace

// Runs passive checkpoints on its own connection when the main connection's WAL has grown, and
// writes the values handed to it by setSoon.
class LocalStorage::Checkpointer {
public:
    explicit Checkpointer(std::string path) : _path(std::move(path)) {
        _thread = std::thread([this] { run(); });
    }
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        _thread.join();
    }

    // Called by SQLite on the main thread after each commit.
    static int walHook(void* self, sqlite3*, const char*, int pages) {
        auto* c = static_cast<Checkpointer*>(self);
        if (pages >= kCheckpointPages && !c->_requested) {
            {
                std::lock_guard<std::mutex> lock(c->_mutex);
                c->_requested = true;
            }
            c->_wake.notify_one();
        }
        return SQLITE_OK;
    }

    void defer(const std::string& key, const std::string& value) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _pending[key] = value;
        }
        _wake.notify_one();
    }

    // The value waiting to be written (or being written) under `key`, if any.
    std::optional<std::string> waiting(const std::string& key) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _pending.find(key);
        if (it != _pending.end()) {
            return it->second;
        }
        it = _writing.find(key);
        if (it != _writing.end()) {
            return it->second;
        }
        return std::nullopt;
    }

    void forget(const std::string& key) {
        std::lock_guard<std::mutex> lock(_mutex);
        _pending.erase(key);
    }

    // Blocks until no checkpoint is asked for or running and no value waits to be written.
    void waitIdle() {
        std::unique_lock<std::mutex> lock(_mutex);
        _idle.wait(lock, [this] {
            return _stop || (!_requested && _pending.empty() && _writing.empty());
        });
    }

private:
    void run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            log("LocalStorage: checkpoint connection to %s failed: %s", _path.c_str(),
                db != nullptr ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close(db);
            db = nullptr;
        }
        if (db != nullptr) {
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            // As on the main connection: a commit does not wait for a disk sync.
            sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        }
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || _requested || !_pending.empty(); });
            if (!_pending.empty()) {
                _writing.swap(_pending);
                lock.unlock();
                writeAll(db, _writing);
                lock.lock();
                _writing.clear();
                _idle.notify_all();
                continue;  // values given meanwhile, a checkpoint, or the stop
            }
            if (_stop) {
                break;
            }
            lock.unlock();
            if (db != nullptr) {
                // A connection learns that the file keeps a write-ahead log, and opens it, only
                // with its first read; before that a checkpoint through it silently does nothing
                // and the log grows without end.
                sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            lock.lock();
            _requested = false;
            _idle.notify_all();
        }
        lock.unlock();
        sqlite3_close(db);
    }

    // The values in one transaction; a failure is logged once per key.
    void writeAll(sqlite3* db, const std::map<std::string, std::string>& values) {
        if (db == nullptr) {
            for (const auto& [key, value] : values) {
                if (_failedKeys.insert(key).second) {
                    log("LocalStorage: cannot store %s: no background connection", key.c_str());
                }
            }
            return;
        }
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO data(key, value) VALUES (?1, ?2)",
                                    -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
            sqlite3_bind_text(stmt, 1, it->first.data(), int(it->first.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, it->second.data(), int(it->second.size()), SQLITE_STATIC);
            rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
            sqlite3_reset(stmt);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            for (const auto& [key, value] : values) {
                if (_failedKeys.insert(key).second) {
                    log("LocalStorage: cannot store %s: %s", key.c_str(), why.c_str());
                }
            }
        }
        sqlite3_finalize(stmt);
    }

    std::string _path;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::map<std::string, std::string> _pending;  // given, not yet taken up
    std::map<std::string, std::string> _writing;  // being written now
    std::set<std::string> _failedKeys;            // background thread only
    // Read without the lock on the main thread only to skip a redundant wake-up; written under
    // the lock.
    std::atomic<bool> _requested{false};
    bool _stop = false;
    std::thread _thread;
};

LocalStorage::LocalStorage() = default;

LocalStorage::~LocalStorage() {
    close();
}

void LocalStorage::closeHandles() {
    _checkpointer.reset();
    sqlite3_finalize(_get);
    sqlite3_finalize(_set);
    sqlite3_finalize(_remove);
    _get = _set = _remove = nullptr;
    if (_db != nullptr) {
        sqlite3_close(_db);
        _db = nullptr;
    }
}

void LocalStorage::close() {
    closeHandles();
    _path.clear();
}

LocalStorage::OpenResult LocalStorage::openFile(const std::string& path, std::string& error) {
    const bool memory = path == ":memory:";
    if (!memory && hasForeignHeader(path)) {
        error = "file is not a database";
        return OpenResult::Unusable;
    }
    std::error_code ec;
    if (!memory && fs::is_symlink(path, ec) && !fs::exists(path, ec)) {
        // Opening it would make a file wherever the link points.
        error = "a link to nothing";
        return OpenResult::Unusable;
    }
    int rc =
        sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        error = _db != nullptr ? sqlite3_errmsg(_db) : sqlite3_errstr(code);
        closeHandles();
        return isBusy(code) ? OpenResult::Busy : OpenResult::Unusable;
    };
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    // Until the checks below have passed, nothing may change the file: one that fails them is
    // kept aside exactly as it was found. Closing a connection would otherwise fold a log file
    // found beside it back into it.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The first statement reads the header: a file that is not a database fails here. The whole
    // check, not the quick one: an index that disagrees with its table (a key missing from it,
    // or found twice in a unique one) passes the quick check, and every later write through that
    // index fails or lands beside the row it should replace.
    const std::string check = singleText(_db, "PRAGMA integrity_check", rc);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    if (check != "ok") {
        error = onlyIndexesDamaged(check) && shapeError(_db).empty()
                    ? kIndexDamaged
                    : "consistency check failed: " + check.substr(0, 200);
        closeHandles();
        return OpenResult::Unusable;
    }
    if (!memory && sqlite3_db_readonly(_db, "main") == 1) {
        error = "the file is read-only";
        closeHandles();
        return OpenResult::Unusable;
    }
    error = shapeError(_db);
    if (!error.empty()) {
        closeHandles();
        return OpenResult::Unusable;
    }
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    const std::string mode = singleText(_db, "PRAGMA journal_mode=WAL", rc);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    bool wal = mode == "wal";
    if (!wal && !memory) {
        // A file system without shared memory for the WAL index: the rollback journal with a
        // sync per commit is just as safe, only slower.
        log("LocalStorage: %s cannot use a write-ahead log (journal mode %s)", path.c_str(),
            mode.c_str());
    }
    rc = sqlite3_exec(_db, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr,
                      nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimitBytes);
    singleText(_db, limit.c_str(), rc);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    rc = sqlite3_exec(_db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&_get, "SELECT value FROM data WHERE key = ?1"},
        {&_set, "INSERT OR REPLACE INTO data(key, value) VALUES (?1, ?2)"},
        {&_remove, "DELETE FROM data WHERE key = ?1"},
    };
    for (const auto& s : statements) {
        rc = sqlite3_prepare_v3(_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) {
            return fail(rc);
        }
    }
    if (wal && kCheckpointThread) {
        _checkpointer = std::make_unique<Checkpointer>(path);
        sqlite3_wal_hook(_db, &Checkpointer::walHook, _checkpointer.get());
    }
    return OpenResult::Ok;
}

std::string LocalStorage::keepAside(const std::string& path) {
    const std::time_t now = static_cast<std::time_t>(clock::nowSeconds());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        return "";  // nothing there to keep: the place itself is unusable
    }
    std::string target = path + ".broken-" + stamp;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) {
        target = path + ".broken-" + stamp + "-" + std::to_string(n);
    }
    fs::rename(path, target, ec);
    if (ec) {
        log("LocalStorage: cannot move %s aside: %s", path.c_str(), ec.message().c_str());
        return "";
    }
    // The journal files belong to the bad file; left in place they would be replayed into the
    // fresh one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string side = path + suffix;
        if (fs::exists(fs::symlink_status(side, ec))) {
            fs::rename(side, target + suffix, ec);
            if (ec) {
                fs::remove(side, ec);
            }
        }
    }
    return target;
}

bool LocalStorage::open(const std::string& path) {
    close();
    _keptAside.clear();
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (path != ":memory:" && !parent.empty()) {
        fs::create_directories(parent, ec);
    }
    std::string error;
    OpenResult result = openFile(path, error);
    if (result == OpenResult::Unusable) {
        _keptAside = keepAside(path);
        if (!_keptAside.empty()) {
            log("LocalStorage: %s is not a usable store (%s); kept it as %s and started a fresh "
                "one",
                path.c_str(), error.c_str(), _keptAside.c_str());
            const bool salvage = error == kKeyNotUnique || error == kIndexDamaged;
            result = openFile(path, error);
            if (result == OpenResult::Ok && salvage) {
                const int copied = carryOver(_keptAside, _db);
                if (copied >= 0) {
                    log("LocalStorage: carried the values of %s over (%d rows read, the last of "
                        "each key kept)",
                        _keptAside.c_str(), copied);
                }
            }
        }
    }
    if (result == OpenResult::Ok) {
        _path = path;
        return true;
    }
    log("LocalStorage: cannot open %s (%s); this run keeps its data in memory only", path.c_str(),
        error.c_str());
    if (openFile(":memory:", error) == OpenResult::Ok) {
        _path = ":memory:";
    }
    return false;
}

std::optional<std::string> LocalStorage::get(const std::string& key) const {
    if (_get == nullptr) {
        return std::nullopt;
    }
    if (_checkpointer) {
        if (std::optional<std::string> soon = _checkpointer->waiting(key)) {
            return soon;
        }
    }
    sqlite3_bind_text(_get, 1, key.data(), int(key.size()), SQLITE_STATIC);
    std::optional<std::string> out;
    const int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_get, 0));
        const int bytes = sqlite3_column_bytes(_get, 0);
        out.emplace(text != nullptr ? std::string(text, size_t(bytes)) : std::string());
    } else if (rc != SQLITE_DONE) {
        log("LocalStorage: cannot read %s: %s", key.c_str(), sqlite3_errmsg(_db));
    }
    sqlite3_reset(_get);
    sqlite3_clear_bindings(_get);
    return out;
}

bool LocalStorage::get(const std::string& key, std::string& out) const {
    std::optional<std::string> v = get(key);
    if (!v) {
        return false;
    }
    out = std::move(*v);
    return true;
}

bool LocalStorage::set(const std::string& key, const std::string& value) {
    if (_set == nullptr) {
        log("LocalStorage: cannot store %s: no store is open", key.c_str());
        return false;
    }
    if (_checkpointer) {
        _checkpointer->forget(key);
    }
    sqlite3_bind_text(_set, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(_set, 2, value.data(), int(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(_set);
    sqlite3_reset(_set);
    sqlite3_clear_bindings(_set);
    if (rc != SQLITE_DONE) {
        // Once per key: a key written every frame must not flood the log.
        if (_failedKeys.insert(key).second) {
            log("LocalStorage: cannot store %s: %s", key.c_str(), sqlite3_errmsg(_db));
        }
        return false;
    }
    storeWritten();
    return true;
}

void LocalStorage::setSoon(const std::string& key, const std::string& value) {
    if (!_checkpointer) {
        set(key, value);
        return;
    }
    _checkpointer->defer(key, value);
}

bool LocalStorage::remove(const std::string& key) {
    if (_remove == nullptr) {
        return false;
    }
    if (_checkpointer) {
        _checkpointer->forget(key);
    }
    sqlite3_bind_text(_remove, 1, key.data(), int(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(_remove);
    sqlite3_reset(_remove);
    sqlite3_clear_bindings(_remove);
    if (rc != SQLITE_DONE) {
        log("LocalStorage: cannot remove %s: %s", key.c_str(), sqlite3_errmsg(_db));
        return false;
    }
    storeWritten();
    return true;
}

void LocalStorage::waitForCheckpoint() {
    if (_checkpointer) {
        _checkpointer->waitIdle();
    }
}

std::string LocalStorage::integrityCheck() const {
    if (_db == nullptr) {
        return "not open";
    }
    int rc = SQLITE_OK;
    std::string out = singleText(_db, "PRAGMA integrity_check", rc);
    return rc == SQLITE_OK ? out : std::string(sqlite3_errmsg(_db));
}

}  // namespace mf

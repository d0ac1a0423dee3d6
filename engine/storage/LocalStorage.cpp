#include "engine/storage/LocalStorage.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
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

}  // namespace

// Runs passive checkpoints on its own connection when the main connection's WAL has grown.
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

    // Blocks until no checkpoint is asked for or running.
    void waitIdle() {
        std::unique_lock<std::mutex> lock(_mutex);
        _idle.wait(lock, [this] { return _stop || !_requested; });
    }

private:
    void run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            log("LocalStorage: checkpoint connection to %s failed: %s", _path.c_str(),
                db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        }
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || _requested; });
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

    std::string _path;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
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

    // The first statement reads the header: a file that is not a database fails here.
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
    const std::string check = singleText(_db, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    if (check != "ok") {
        error = "consistency check failed: " + check.substr(0, 200);
        closeHandles();
        return OpenResult::Unusable;
    }
    if (!memory && sqlite3_db_readonly(_db, "main") == 1) {
        error = "the file is read-only";
        closeHandles();
        return OpenResult::Unusable;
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
            result = openFile(path, error);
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

bool LocalStorage::remove(const std::string& key) {
    if (_remove == nullptr) {
        return false;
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

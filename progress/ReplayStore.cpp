/*
 * Keeps replays as numbered files, written on a background thread. Writer::save queues a store
 * with its replay and returns; run takes the jobs in order, and Store::save writes each under the
 * next number, then prunes the directory to the latest files and the best of each level. The queue
 * and the flags are shared under mutex_: wake_ tells the thread of work or of the stop, and idle_
 * tells waiters that a job is done.
 */
#include "progress/ReplayStore.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace replay {

namespace {

constexpr const char* kPrefix = "replay-";
constexpr const char* kSuffix = ".json";

// The sequence number in a replay file's name (replay- and 8 digits), or -1 for any other
// name (the temporary of a write in progress among them).
long sequenceOf(const std::string& name) {
    const std::string prefix = kPrefix;
    const std::string suffix = kSuffix;
    // The length is checked first, which keeps the indexing below inside the name.
    // "replay-00000042.json" has 7 + 8 + 5 = 20 characters and gives 42.
    if (name.size() != prefix.size() + 8 + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return -1;
    }
    long n = 0;
    for (size_t i = prefix.size(); i < prefix.size() + 8; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Whether replay `a` is a better game of its level than `b`.
bool better(const Replay& a, const Replay& b) {
    // Finishing outweighs stars, and stars outweigh score: an ended game with 1 star beats an
    // unfinished one with 3.
    if (a.ended != b.ended) {
        return a.ended;
    }
    if (a.result.stars != b.result.stars) {
        return a.result.stars > b.result.stars;
    }
    return a.result.score > b.result.score;
}

}  // namespace

Store::Store(std::string dir) : dir_(std::move(dir)) {
    // Either way dir_ ends in a slash, because file names are appended to it directly.
    if (dir_.empty()) {
        dir_ = mf::FileUtils::getInstance()->getWritablePath() + "replays/";
    } else if (dir_.back() != '/') {
        dir_ += '/';
    }
}

std::vector<std::string> Store::files() const {
    std::vector<std::string> out;
    for (const std::string& name : mf::FileUtils::listFiles(dir_)) {
        if (sequenceOf(name) >= 0) {
            out.push_back(dir_ + name);
        }
    }
    return out;
}

bool Store::load(const std::string& path, Replay& out, std::string& error) {
    // The size first: a huge file is refused without being read into memory.
    const long long size = mf::FileUtils::fileSize(path);
    if (size > static_cast<long long>(kMaxFileBytes)) {
        error = "larger than a replay can be";
        return false;
    }
    std::string text;
    if (size < 0 || !mf::FileUtils::readFile(path, text)) {
        error = "cannot be read";
        return false;
    }
    return read(text, out, error);
}

std::string Store::save(const Replay& r) {
    if (!mf::FileUtils::createDirectories(dir_)) {
        mf::log("replays: cannot make %s; the game is not kept", dir_.c_str());
        return "";
    }
    // The number follows the last file's and not the file count, because pruning leaves gaps:
    // after replay-00000041.json comes 42, however few files remain.
    long next = 0;
    const std::vector<std::string> kept = files();
    if (!kept.empty()) {
        const std::string& last = kept.back();
        next = sequenceOf(last.substr(last.rfind('/') + 1)) + 1;
    }
    char name[32];
    // The padding to eight digits makes the order of names the order of numbers, and sequenceOf
    // accepts no other length.
    std::snprintf(name, sizeof name, "%s%08ld%s", kPrefix, next % 100000000, kSuffix);
    const std::string path = dir_ + name;
    if (!mf::FileUtils::writeFileAtomically(path, write(r))) {
        mf::log("replays: cannot write %s; the game is not kept", path.c_str());
        return "";
    }
    // Pruning waits for a successful write, so a failed one costs no older game.
    prune();
    return path;
}

void Store::prune() {
    const std::vector<std::string> all = files();
    std::set<std::string> keep;
    // Sizes are unsigned, so the subtraction is made only when there are more files than
    // kKeepLast; otherwise it would wrap around.
    for (size_t i = all.size() > kKeepLast ? all.size() - kKeepLast : 0; i < all.size(); ++i) {
        keep.insert(all[i]);
    }
    // The best of each level; files come oldest first, so a newer one wins a tie.
    std::map<int, std::pair<Replay, std::string>> best;
    std::vector<std::string> broken;
    for (const std::string& path : all) {
        Replay r;
        std::string error;
        if (!load(path, r, error)) {
            mf::log("replays: %s is %s; removed", path.c_str(), error.c_str());
            broken.push_back(path);
            // Without this, a broken file among the latest would be spared by the removal loop at
            // the end.
            keep.erase(path);
            continue;
        }
        const auto it = best.find(r.levelIndex);
        if (it == best.end() || !better(it->second.first, r)) {
            best[r.levelIndex] = {std::move(r), path};
        }
    }
    for (const auto& [level, entry] : best) {
        keep.insert(entry.second);
    }
    for (const std::string& path : all) {
        if (keep.count(path) == 0) {
            mf::FileUtils::removeFile(path);
        }
    }
}

Writer& Writer::shared() {
    static Writer writer;
    return writer;
}

Writer::~Writer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The thread heeds stop_ only once the queue is empty, so the join below waits until
        // replays already queued have been handled.
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Writer::save(const Store& store, Replay replay) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.emplace_back(store, std::move(replay));
        // The first save starts the thread, under the lock so that two callers cannot both start
        // it.
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
}

void Writer::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue is not enough, since the job being written has already left it.
    idle_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void Writer::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            break;  // stopped with nothing left to write
        }
        std::pair<Store, Replay> job = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        // The lock is released during the write so that callers of save do not wait for the disk.
        // Setting writing_ beforehand keeps wait from returning in the meantime.
        lock.unlock();
        const std::string path = job.first.save(job.second);
        if (!path.empty()) {
            mf::log("replays: level %d kept in %s", job.second.levelIndex + 1, path.c_str());
        }
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
}

}  // namespace replay

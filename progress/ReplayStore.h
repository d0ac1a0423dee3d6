#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "board/Replay.h"

// The replays kept in the "replays" folder of the data directory: one small file a level played,
// written whole at once (a kill leaves the old files as they were, at worst a torn temporary that
// no reader takes). After every write the folder is pruned to the newest `kKeepLast` replays and
// the best replay of each level (most stars, then highest score; a newer one wins a tie).
namespace replay {

class Store {
public:
    static constexpr size_t kKeepLast = 100;

    // The folder, with a trailing '/' (`dir` "" means "replays/" in the writable path).
    explicit Store(std::string dir = "");
    const std::string& dir() const { return dir_; }

    // Writes `replay` as the newest file and prunes; the file's path, or "" when it could not be
    // written (logged).
    std::string save(const Replay& replay);
    // The replay files kept, oldest first (full paths).
    std::vector<std::string> files() const;
    // Removes every replay file that is neither among the newest `kKeepLast` nor the best of its
    // level. A file that cannot be read is left out of both (logged) and removed.
    void prune();

    // Reads one replay file; false with the reason in `error` (logged by the caller).
    static bool load(const std::string& path, Replay& out, std::string& error);

private:
    std::string dir_;
};

// Saves replays on a thread of its own, in the order they were given, so that the frame that
// ends a game waits neither for the disk's sync nor for the pruning, which reads every replay
// kept. A replay may reach the disk a moment after `save` returns; one that waits when the
// writer goes (the end of the process) is written first. A kill before then loses at most the
// replays still waiting: every file written before stays whole (see Store).
class Writer {
public:
    Writer() = default;
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The game's writer, which lives until the end of the process.
    static Writer& shared();

    // Hands `replay` over to be written into `store`'s folder; returns at once.
    void save(const Store& store, Replay replay);
    // Returns once every replay given before is written (or its failure logged).
    void wait();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::pair<Store, Replay>> waiting_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_;  // started with the first replay
};

}  // namespace replay

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "board/Board.h"
#include "solver/Hint.h"

namespace solver {

// Asks the solver for hints on a thread of its own, so that the screen never waits for a
// search. The screen hands it a copy of the board and polls once a frame; a newer request
// cancels an older one still running, and the answer to an older request is never handed out.
// Every method is for the thread that owns the service; the worker touches only its own copies.
class HintService {
public:
    enum class Kind {
        Hint,    // the move that keeps the best end, with its verdict
        Rescue,  // how far to undo to reach the last point a star can still be won from
    };
    struct Answer {
        std::uint64_t request = 0;
        Kind kind = Kind::Hint;
        solver::Hint hint;
        solver::Rescue rescue;
    };

    explicit HintService(HintOptions options = {});
    ~HintService();
    HintService(const HintService&) = delete;
    HintService& operator=(const HintService&) = delete;

    // Asks about `board`; answers the request's number. A request still waiting or running is
    // dropped.
    std::uint64_t ask(const Board& board, Kind kind);
    // Drops the request waiting or running, if any.
    void cancel();
    // The answer to the newest request once it is ready, handed out once.
    std::optional<Answer> poll();
    // Waits for the answer to the newest request (nullopt when there is none).
    std::optional<Answer> wait();
    // Whether a request is waiting or running.
    bool busy() const;

private:
    void run();
    Answer answer(const Board& board, Kind kind, std::uint64_t id);
    void answerHere();

    HintOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // The newest request not yet taken by the worker.
    std::optional<Board> pending_;
    Kind pendingKind_ = Kind::Hint;
    std::uint64_t newest_ = 0;   // the number of the newest request
    std::uint64_t running_ = 0;  // the request the worker is on (0: none)
    std::optional<Answer> ready_;
    std::atomic<bool> stopRunning_{false};
    bool quit_ = false;
    // The verdicts of the points the rescue searches have solved (worker only).
    VerdictCache cache_;
    std::thread worker_;
};

}  // namespace solver

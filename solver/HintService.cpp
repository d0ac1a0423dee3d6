/*
 * Answers the newest question about a board with one search at a time, on a worker thread or,
 * where none was started, inside the caller's poll() or wait(). A question moves from pending_
 * through the search into ready_ under mutex_, which the worker releases while it searches.
 * Request numbers decide what counts: an answer is handed out only while its number equals
 * newest_.
 */
#include "solver/HintService.h"

#include <utility>

namespace solver {

HintService::HintService(HintOptions options) : options_(options) {
    // Set before the worker starts, as it reads options_ without the lock; this replaces a cancel
    // flag given by the caller.
    options_.cancel = &stopRunning_;
#ifndef __EMSCRIPTEN__
    worker_ = std::thread([this] { run(); });
#endif
}

HintService::~HintService() {
    if (!worker_.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        pending_.reset();
        stopRunning_.store(true);
    }
    wake_.notify_all();
    worker_.join();
}

std::uint64_t HintService::ask(const Board& board, Kind kind) {
    std::uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = ++newest_;
        pending_ = board;
        pendingKind_ = kind;
        ready_.reset();
        if (running_ != 0) {
            stopRunning_.store(true);
        }
    }
    wake_.notify_all();
    return id;
}

void HintService::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++newest_;  // whatever is running now answers an older request
    pending_.reset();
    ready_.reset();
    if (running_ != 0) {
        stopRunning_.store(true);
    }
    done_.notify_all();
}

// The worker calls this unlocked and answerHere() with mutex_ held, so it must not lock.
HintService::Answer HintService::answer(const Board& board, Kind kind, std::uint64_t id) {
    Answer a;
    a.request = id;
    a.kind = kind;
    if (kind == Kind::Hint) {
        a.hint = findHint(board, options_);
    } else {
        a.rescue = findRescue(board, cache_, options_);
    }
    return a;
}

void HintService::answerHere() {
    // A build with no threads (the browser's) answers on the caller's thread.
    if (worker_.joinable() || !pending_) {
        return;
    }
    const Board board = std::move(*pending_);
    pending_.reset();
    ready_ = answer(board, pendingKind_, newest_);
}

std::optional<HintService::Answer> HintService::poll() {
    std::lock_guard<std::mutex> lock(mutex_);
    answerHere();
    std::optional<Answer> out;
    if (ready_ && ready_->request == newest_) {
        out = std::move(ready_);
    }
    // A moved-from optional still holds a value; without this reset the next call would hand it
    // out again.
    ready_.reset();
    return out;
}

std::optional<HintService::Answer> HintService::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    answerHere();
    done_.wait(lock, [this] {
        // If request 2 replaces 1 mid-search, the end of 1 wakes this, but pending_ keeps it
        // waiting for 2.
        return (ready_ && ready_->request == newest_) || (!pending_ && running_ == 0);
    });
    std::optional<Answer> out;
    if (ready_ && ready_->request == newest_) {
        out = std::move(ready_);
    }
    ready_.reset();
    return out;
}

bool HintService::busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.has_value() || running_ != 0;
}

void HintService::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
        if (quit_) {
            return;
        }
        const Board board = std::move(*pending_);
        pending_.reset();
        const Kind kind = pendingKind_;
        running_ = newest_;
        const std::uint64_t id = running_;
        // Cleared under the lock that takes the request, so a later stop is never wiped out.
        stopRunning_.store(false);
        lock.unlock();

        Answer a = answer(board, kind, id);
        const bool stopped = kind == Kind::Hint ? a.hint.cancelled : a.rescue.cancelled;

        lock.lock();
        // A search may finish before it notices the stop flag; its old number still rejects it.
        if (!stopped && a.request == newest_) {
            ready_ = std::move(a);
        }
        running_ = 0;
        done_.notify_all();
    }
}

}  // namespace solver

#include "engine/base/LargeBlocks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "engine/base/Clock.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#define MF_LARGE_BLOCKS 1
#else
#define MF_LARGE_BLOCKS 0
#endif

namespace mf::blocks {

#if MF_LARGE_BLOCKS

namespace {

constexpr size_t kMostReserving = 8;

struct Spare {
    void* block;
    size_t bytes;
    double since;
};

// Shared with the background thread, which is never stopped: made once and never destroyed, so
// that a block freed while the process ends (a static's destructor) still finds it.
struct State {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable idle;
    std::condition_variable made;  // a reservation became a spare
    std::deque<Spare> spares;      // oldest first
    size_t spareBytes = 0;
    std::deque<void*> toFree;
    std::deque<std::vector<uint8_t>> toDrop;
    std::deque<size_t> toReserve;
    // Every large block handed out or kept, each a mapping of its own (see mapBlock), and its
    // mapped size.
    std::unordered_map<void*, size_t> mapped;
    size_t making = 0;  // the reservation being made now, or 0
    bool busy = false;
    bool started = false;
};

State& state() {
    static State* s = [] {
        auto* made = new State();
        // A child of fork has no background thread, though the mutex and the conditions may
        // show it holding or waiting on them: the child has them made anew, and starts a
        // thread of its own when it needs one.
        pthread_atfork([] { state().mutex.lock(); }, [] { state().mutex.unlock(); },
                       [] {
                           State& c = state();
                           new (&c.mutex) std::mutex();
                           new (&c.work) std::condition_variable();
                           new (&c.idle) std::condition_variable();
                           new (&c.made) std::condition_variable();
                           c.started = false;
                           c.busy = false;
                           c.making = 0;
                       });
        return made;
    }();
    return *s;
}

size_t pageSize() {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    return page;
}

// A large block is a mapping of its own, not the C library's: unmapped, it gives its pages back
// at once from whichever thread unmaps it, where the C library would keep a block freed on
// another thread in that thread's heap, which seldom shrinks. Its pages are zero until written.
void* mapBlock(size_t& bytes) {
    if (bytes > SIZE_MAX - pageSize()) {
        return nullptr;
    }
    bytes = (bytes + pageSize() - 1) / pageSize() * pageSize();
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// Under the mutex: forgets a block about to be unmapped.
void forget(State& s, void* block) {
    s.mapped.erase(block);
}

bool hasWork(const State& s) {
    return !s.toFree.empty() || !s.toDrop.empty() || !s.toReserve.empty();
}

// Under the mutex: gives the oldest spares over to be freed until `more` bytes fit.
void makeRoom(State& s, size_t more) {
    while (!s.spares.empty() && s.spareBytes + more > kMostSpareBytes) {
        s.spareBytes -= s.spares.front().bytes;
        s.toFree.push_back(s.spares.front().block);
        s.spares.pop_front();
    }
}

void addSpare(State& s, void* block, size_t bytes) {
    if (bytes > kMostSpareBytes) {
        s.toFree.push_back(block);
        return;
    }
    makeRoom(s, bytes);
    s.spares.push_back({block, bytes, clock::monotonic()});
    s.spareBytes += bytes;
}

void run(State& s) {
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        if (!hasWork(s)) {
            s.busy = false;
            s.idle.notify_all();
            if (s.spares.empty()) {
                s.work.wait(lock, [&] { return hasWork(s) || !s.spares.empty(); });
            } else {
                const double left = s.spares.front().since + kSpareSeconds - clock::monotonic();
                s.work.wait_for(lock, std::chrono::duration<double>(std::max(left, 0.0) + 0.01),
                                [&] { return hasWork(s); });
            }
            s.busy = true;
        }
        const double now = clock::monotonic();
        while (!s.spares.empty() && now - s.spares.front().since >= kSpareSeconds) {
            s.spareBytes -= s.spares.front().bytes;
            s.toFree.push_back(s.spares.front().block);
            s.spares.pop_front();
        }
        std::deque<std::pair<void*, size_t>> frees;
        for (void* block : s.toFree) {
            const auto it = s.mapped.find(block);
            if (it != s.mapped.end()) {
                frees.emplace_back(block, it->second);
                forget(s, block);
            }
        }
        s.toFree.clear();
        std::deque<std::vector<uint8_t>> drops;
        drops.swap(s.toDrop);
        lock.unlock();
        for (const auto& [block, bytes] : frees) {
            munmap(block, bytes);
        }
        drops.clear();
        lock.lock();
        while (!s.toReserve.empty()) {
            size_t bytes = s.toReserve.front();
            s.making = bytes;
            s.toReserve.pop_front();
            lock.unlock();
            // Written to, so that its pages are in place when it is taken.
            void* block = mapBlock(bytes);
            if (block != nullptr) {
                std::memset(block, 0, bytes);
            }
            lock.lock();
            s.making = 0;
            if (block != nullptr) {
                s.mapped[block] = bytes;
                addSpare(s, block, bytes);
            }
            s.made.notify_all();
        }
    }
}

// Under the mutex.
void wake(State& s) {
    if (!s.started) {
        s.started = true;
        s.busy = true;
        std::thread([&s] { run(s); }).detach();
    }
    s.work.notify_one();
}

// A close fit only: a spare much larger than asked for would hold memory for nothing.
bool fits(size_t spare, size_t bytes) {
    return spare >= bytes && spare - bytes <= bytes / 8;
}

// Under the mutex: a reservation that fits is queued or being made.
bool reserving(const State& s, size_t bytes) {
    if (s.making != 0 && fits(s.making, bytes)) {
        return true;
    }
    return std::any_of(s.toReserve.begin(), s.toReserve.end(),
                       [bytes](size_t r) { return fits(r, bytes); });
}

}  // namespace

void* allocate(size_t bytes, bool zeroed) {
    if (bytes >= kLargeBytes) {
        State& s = state();
        std::unique_lock<std::mutex> lock(s.mutex);
        // The reservation made for this block is waited for (its pages are being written on
        // the background thread, a millisecond or so), a few times at most.
        for (int tries = 0; tries < 4; ++tries) {
            for (auto it = s.spares.begin(); it != s.spares.end(); ++it) {
                if (fits(it->bytes, bytes)) {
                    void* block = it->block;
                    s.spareBytes -= it->bytes;
                    s.spares.erase(it);
                    lock.unlock();
                    if (zeroed) {
                        std::memset(block, 0, bytes);
                    }
                    return block;
                }
            }
            if (!reserving(s, bytes)) {
                break;
            }
            s.made.wait_for(lock, std::chrono::milliseconds(5));
        }
        lock.unlock();
        size_t size = bytes;
        if (void* block = mapBlock(size)) {
            lock.lock();
            s.mapped[block] = size;
            return block;
        }
        return nullptr;
    }
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
}

void* reallocate(void* block, size_t bytes) {
    if (block == nullptr) {
        return allocate(bytes, false);
    }
    size_t had = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto it = s.mapped.find(block);
        if (it == s.mapped.end()) {
            return std::realloc(block, bytes);  // the C library's
        }
        had = it->second;
    }
    if (bytes <= had && bytes >= kLargeBytes) {
        return block;
    }
    void* moved = allocate(bytes, false);
    if (moved == nullptr) {
        return nullptr;  // the block stays, as realloc leaves it
    }
    std::memcpy(moved, block, std::min(had, bytes));
    release(block);
    return moved;
}

void release(void* block) {
    if (block == nullptr) {
        return;
    }
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto it = s.mapped.find(block);
        if (it != s.mapped.end()) {
            addSpare(s, block, it->second);
            wake(s);
            return;
        }
    }
    std::free(block);  // the C library's
}

void reserve(size_t bytes) {
    if (bytes < kLargeBytes || bytes > kMostSpareBytes) {
        return;
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.toReserve.size() >= kMostReserving) {
        return;
    }
    s.toReserve.push_back(bytes);
    wake(s);
}

void dispose(std::vector<uint8_t>& bytes) {
    if (bytes.capacity() < kLargeBytes) {
        std::vector<uint8_t>().swap(bytes);
        return;
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toDrop.push_back(std::move(bytes));
    bytes = std::vector<uint8_t>();
    wake(s);
}

size_t spareCount() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.spares.size();
}

size_t spareBytes() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.spareBytes;
}

void settle() {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.idle.wait(lock, [&] { return !s.started || (!s.busy && !hasWork(s)); });
}

void drain() {
    // The reservations first: a block made after the spares went would stay.
    settle();
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.spares.empty()) {
        return;
    }
    makeRoom(s, kMostSpareBytes + 1);
    wake(s);
    s.idle.wait(lock, [&] { return !s.busy && !hasWork(s); });
}

#else  // no threads, or not the GNU C library: every block goes straight to the C library

void* allocate(size_t bytes, bool zeroed) {
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
}

void* reallocate(void* block, size_t bytes) {
    return std::realloc(block, bytes);
}

void release(void* block) {
    std::free(block);
}

void reserve(size_t) {}

void dispose(std::vector<uint8_t>& bytes) {
    std::vector<uint8_t>().swap(bytes);
}

size_t spareCount() {
    return 0;
}

size_t spareBytes() {
    return 0;
}

void settle() {}

void drain() {}

#endif

}  // namespace mf::blocks

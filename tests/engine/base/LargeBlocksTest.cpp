#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "engine/base/LargeBlocks.h"

namespace {

using namespace mf;

constexpr size_t kScreen = size_t(1136) * 640 * 4;  // a screen-sized picture's pixels

bool allZero(const void* block, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < bytes; i += 997) {
        if (p[i] != 0) {
            return false;
        }
    }
    return p[bytes - 1] == 0;
}

// A large block given back is kept, and taken again only by a request of about its size; one
// taken zeroed is zeroed, whatever was written to it before.
TEST(LargeBlocks, ASpareGoesToARequestOfAboutItsSize) {
    struct Case {
        size_t released, asked;
        bool reused;
    } const cases[] = {
        {kScreen, kScreen, true},
        {kScreen + 4096, kScreen, true},   // a little larger: SDL's alignment
        {kScreen, kScreen + 8192, false},  // too small
        {kScreen * 2, kScreen, false},     // much larger: it would hold memory for nothing
    };
    for (const Case& c : cases) {
        blocks::drain();
        void* released = blocks::allocate(c.released, false);
        ASSERT_NE(released, nullptr);
        std::memset(released, 0x5a, c.released);
        blocks::release(released);
        EXPECT_EQ(blocks::spareCount(), 1u);
        void* taken = blocks::allocate(c.asked, true);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken == released, c.reused) << c.released << " then " << c.asked;
        EXPECT_TRUE(allZero(taken, c.asked)) << c.released << " then " << c.asked;
        blocks::release(taken);
    }
    // A small block is not kept.
    blocks::drain();
    blocks::release(blocks::allocate(blocks::kLargeBytes / 2, false));
    EXPECT_EQ(blocks::spareCount(), 0u);
    EXPECT_EQ(blocks::spareBytes(), 0u);
}

// The spares stay within their limit however much is given back (a block over it is not kept at
// all), and all go when drained.
TEST(LargeBlocks, SparesStayWithinTheirLimit) {
    blocks::drain();
    for (int i = 0; i < 12; ++i) {
        blocks::release(blocks::allocate(kScreen + size_t(i) * 3 * kScreen, false));
    }
    blocks::release(nullptr);
    EXPECT_LE(blocks::spareBytes(), blocks::kMostSpareBytes);
    EXPECT_GE(blocks::spareCount(), 1u);
    blocks::drain();
    EXPECT_EQ(blocks::spareCount(), 0u);
}

// A block reserved for a picture about to be made is what its request gets, zeroed, even when
// asked for before the background thread has made it; a reservation out of range is ignored.
TEST(LargeBlocks, AReservationIsTakenByItsRequest) {
    blocks::drain();
    blocks::reserve(kScreen + 4096);
    void* taken = blocks::allocate(kScreen, true);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(allZero(taken, kScreen));
    blocks::settle();
    EXPECT_EQ(blocks::spareCount(), 0u);
    blocks::release(taken);

    blocks::drain();
    blocks::reserve(1000);
    blocks::reserve(blocks::kMostSpareBytes * 2);
    blocks::settle();
    EXPECT_EQ(blocks::spareCount(), 0u);
}

TEST(LargeBlocks, DisposedVectorsAreEmptiedAndTheirMemoryGiven) {
    for (const size_t bytes : {size_t(100), kScreen}) {
        std::vector<uint8_t> pixels(bytes, 7);
        blocks::dispose(pixels);
        EXPECT_TRUE(pixels.empty());
        EXPECT_EQ(pixels.capacity(), 0u);
        pixels.assign(16, 1);  // still usable
        EXPECT_EQ(pixels.size(), 16u);
    }
    blocks::settle();
}

// A child of fork, made while the background thread works, frees and makes large blocks on a
// thread of its own (the parent's does not exist there, and may have held the lock).
TEST(LargeBlocks, AForkedChildGoesOn) {
    for (int i = 0; i < 4; ++i) {
        blocks::release(blocks::allocate(kScreen, false));
        blocks::reserve(kScreen);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // a child that hangs ends, and fails the test
        void* block = blocks::allocate(kScreen * 3, true);
        const bool ok = block != nullptr && allZero(block, kScreen * 3);
        blocks::release(block);
        blocks::drain();
        _exit(ok && blocks::spareCount() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    blocks::drain();
}

}  // namespace

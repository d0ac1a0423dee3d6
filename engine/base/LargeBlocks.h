#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mf::blocks {

// Large blocks of memory (a screen-sized picture's pixels) cost the thread that frees them the
// return of their pages to the system, and the thread that makes them the faults of fresh pages:
// about a millisecond or two each for 3 MiB, a good part of a frame. Here a large block is freed
// on a background thread, after being kept a short while as a spare that the next request of
// about its size takes with its pages in place. Memory still falls back soon after.
//
// Small blocks are the C library's. A large block is a mapping of its own, which gives its pages
// back at once from any thread (the C library keeps a block freed on another thread in that
// thread's heap). `release` and `reallocate` take a block from malloc as well as one from
// `allocate`; a large block from `allocate` must never go to free.

// The size from which a block counts as large.
constexpr size_t kLargeBytes = size_t(1) << 20;
// How long a spare is kept, and how many bytes of them at most.
constexpr double kSpareSeconds = 1.0;
constexpr size_t kMostSpareBytes = size_t(16) << 20;

// Like malloc (calloc when `zeroed`): a large block comes from a spare that fits when there is one.
void* allocate(size_t bytes, bool zeroed);
// Like realloc.
void* reallocate(void* block, size_t bytes);
// Like free: a large block is kept as a spare, or freed on the background thread.
void release(void* block);
// Has a block of `bytes` made and its pages touched on the background thread, kept as a spare:
// for a large picture about to be made.
void reserve(size_t bytes);
// Frees the vector's memory on the background thread (at once when it is small).
void dispose(std::vector<uint8_t>& bytes);

// For tests and memory reports: the spares held now, and their bytes.
size_t spareCount();
size_t spareBytes();
// Waits until the background thread has nothing left to do (the spares stay).
void settle();
// Frees every spare, and waits until it is done.
void drain();

}  // namespace mf::blocks

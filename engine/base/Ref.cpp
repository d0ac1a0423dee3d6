/*
 * Deletes an object when `release` brings its count to zero; `autorelease` only queues the
 * pointer, and the count drops when `clear` drains the pool.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace mf {

namespace {
long g_liveObjects = 0;
}

Ref::Ref() {
    ++g_liveObjects;
}

Ref::~Ref() {
    --g_liveObjects;
}

void Ref::release() {
    assert(_referenceCount > 0);
    if (--_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    // The pool doesn't check for duplicates: an object added twice is released twice.
    AutoreleasePool::current().addObject(this);
    return this;
}

long Ref::liveObjects() {
    return g_liveObjects;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::clear() {
    // Releasing may autorelease more objects (a destructor that creates); drain until empty.
    while (!_objects.empty()) {
        // Swapped out first, since an `autorelease` during the loop appends to `_objects` and
        // could invalidate its iterators.
        std::vector<Ref*> batch;
        batch.swap(_objects);
        for (Ref* object : batch) {
            object->release();
        }
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace mf

#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace mf {

// Intrusive reference counting. A new object has a count of one, owned by whoever made it;
// `autorelease` hands that reference to the release pool, which drops it at the end of the
// frame. Containers and parents `retain` what they keep and `release` it when they let go.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++_referenceCount; }
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

    // Objects alive right now (for leak checks in tests).
    static long liveObjects();

protected:
    Ref();

private:
    unsigned _referenceCount = 1;
};

// Holds the references handed over by `autorelease` until `clear`, which the director calls
// once per frame.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void addObject(Ref* object) { _objects.push_back(object); }
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Builds T, runs its `init(args...)`, hands it to the release pool and returns it; gives
// nullptr when the initialisation fails. This is what every static `create` uses.
template <class T, class... Args>
T* createRef(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object != nullptr && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The same with a named initialisation: createRefWith<Sprite>(&Sprite::initWithFile, name).
template <class T, class Base, class... Params, class... Args>
T* createRefWith(bool (Base::*initialise)(Params...), Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object != nullptr && (object->*initialise)(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// A strong reference for code outside the node tree.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _ptr(p) {  // NOLINT: implicit by design
        if (_ptr) {
            _ptr->retain();
        }
    }
    RefPtr(const RefPtr& o) : RefPtr(o._ptr) {}
    RefPtr(RefPtr&& o) noexcept : _ptr(o._ptr) { o._ptr = nullptr; }
    ~RefPtr() { reset(); }
    RefPtr& operator=(const RefPtr& o) {
        RefPtr tmp(o);
        std::swap(_ptr, tmp._ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        std::swap(_ptr, o._ptr);
        return *this;
    }
    void reset() {
        if (_ptr) {
            T* p = _ptr;
            _ptr = nullptr;
            p->release();
        }
    }
    T* get() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    explicit operator bool() const { return _ptr != nullptr; }
    bool operator==(const T* p) const { return _ptr == p; }

private:
    T* _ptr = nullptr;
};

// Takes over the reference that `new` gave, so that the RefPtr holds the only one.
template <class T>
RefPtr<T> adoptRef(T* object) {
    RefPtr<T> p(object);
    if (object != nullptr) {
        object->release();
    }
    return p;
}

}  // namespace mf

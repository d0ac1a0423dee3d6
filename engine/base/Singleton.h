#pragma once

namespace mf {

// The lazily created global instance of T: the first user creates it and it lives until the
// process ends. It is never destroyed, so objects that outlive main may still reach it.
template <class T>
class Singleton {
public:
    static T* getInstance() {
        static T* instance = new T();
        return instance;
    }
    Singleton() = delete;
};

}  // namespace mf

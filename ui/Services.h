#pragma once

#include "engine/base/Singleton.h"
#include "engine/base/Types.h"
#include "engine/director/Director.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"

// Short names for what screens and widgets reach most: the sound manager, the user data store
// and the design size.

inline MusicManager* sound() {
    return mf::Singleton<MusicManager>::getInstance();
}

inline UserData* store() {
    return mf::Singleton<UserData>::getInstance();
}

inline mf::Size winSize() {
    return mf::Director::getInstance()->getWinSize();
}

#pragma once

#include <string>

#include "engine/base/Singleton.h"
#include "engine/render/Sprite.h"

// The source of card pictures: registers the card sheet once and makes sprites from its frame
// names ("allCards_01.png", "revers-1.png", ...).
class SpriteFrameCreator {
public:
    static SpriteFrameCreator* getInstance() {
        return mf::Singleton<SpriteFrameCreator>::getInstance();
    }
    SpriteFrameCreator();
    // A new sprite of the frame `name`; a missing frame is logged and shows the placeholder.
    mf::Sprite* getSprite(const std::string& name);
};

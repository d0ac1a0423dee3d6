#include "view/SpriteFrameCreator.h"

#include "engine/render/SpriteFrame.h"

SpriteFrameCreator::SpriteFrameCreator() {
    mf::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cards.plist");
}

mf::Sprite* SpriteFrameCreator::getSprite(const std::string& name) {
    // The sheet may have been dropped (tests reset caches); register it again if so.
    mf::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cards.plist");
    return mf::Sprite::createWithSpriteFrameName(name);
}

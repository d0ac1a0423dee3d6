/*
 * Keeps the card sheet of the stored look registered and makes sprites from it. Both getSprite and
 * setFrame read the choices again first, so a changed look takes effect at the next call. Sprites
 * made earlier keep their frame until setFrame is called on them.
 */
#include "view/SpriteFrameCreator.h"

#include "engine/render/SpriteFrame.h"
#include "progress/UserData.h"
#include "ui/Services.h"

SpriteFrameCreator::SpriteFrameCreator() {
    useChosenSheet();
}

std::string SpriteFrameCreator::sheetFor(const Accessibility& access) {
    std::string stem = "cards";
    if (access.fourColour) {
        stem += "_4c";
    }
    if (access.largeIndex) {
        stem += "_big";
    }
    return stem + ".plist";
}

void SpriteFrameCreator::useChosenSheet() {
    mf::SpriteFrameCache* frames = mf::SpriteFrameCache::getInstance();
    const std::string wanted = sheetFor(store()->access());
    // On the first call _sheet is empty and there is nothing to drop.
    if (wanted != _sheet && !_sheet.empty()) {
        frames->removeSheet(_sheet);
    }
    _sheet = wanted;
    // The sheet may also have been dropped (tests reset caches); registered again if so.
    frames->addSpriteFramesWithFile(_sheet);
}

mf::Sprite* SpriteFrameCreator::getSprite(const std::string& name) {
    useChosenSheet();
    return mf::Sprite::createWithSpriteFrameName(name);
}

void SpriteFrameCreator::setFrame(mf::Sprite* sprite, const std::string& name) {
    useChosenSheet();
    if (sprite != nullptr) {
        sprite->setSpriteFrame(name);
    }
}

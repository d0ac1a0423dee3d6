#pragma once

#include <string>

#include "engine/base/Singleton.h"
#include "engine/render/Sprite.h"

struct Accessibility;

// The source of card pictures: registers the card sheet of the player's chosen look and makes
// sprites from its frame names ("allCards_01.png", "revers-1.png", ...). Every sheet has the
// same frame names, so only the sheet in use is loaded.
class SpriteFrameCreator {
public:
    static SpriteFrameCreator* getInstance() {
        return mf::Singleton<SpriteFrameCreator>::getInstance();
    }
    SpriteFrameCreator();
    // A new sprite of the frame `name`; a missing frame is logged and shows the placeholder.
    mf::Sprite* getSprite(const std::string& name);
    // Shows the frame `name` of the sheet in use on a sprite made here before.
    void setFrame(mf::Sprite* sprite, const std::string& name);
    // The sheet of a look: "cards.plist", "cards_4c.plist", "cards_big.plist" or
    // "cards_4c_big.plist".
    static std::string sheetFor(const Accessibility& access);
    // The sheet loaded now ("" before the first sprite).
    const std::string& sheet() const { return _sheet; }

private:
    // Loads the sheet of the stored choices, dropping the one before when it differs.
    void useChosenSheet();

    std::string _sheet;
};

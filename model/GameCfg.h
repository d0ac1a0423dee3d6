#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Singleton.h"
#include "engine/base/Types.h"

// The layout configuration the screens share: the level-button positions of the map pages,
// the sword slots of the play screen, the candidate design sizes and the chosen one, and the
// texts and fonts of the device language. One instance (`mf::Singleton<GameCfg>`), created
// early by start-up.
class GameCfg {
public:
    struct SwordSlot {
        float rotation = 0;
        float x = 0;
        float y = 0;
    };

    static GameCfg* getInstance() { return mf::Singleton<GameCfg>::getInstance(); }

    GameCfg();

    // Fills the sword slots for the design width of the current screen kind.
    void initSwordPos();
    // The button positions of map pages of kind `kind` (0 to 9); empty for any other kind.
    std::vector<mf::Vec2> getMapNodePos(int kind) const;
    // How much a picture drawn for 1136 x 640 is enlarged to cover the design area.
    float getFullScreenScale() const;
    std::string getLocalizationString(const std::string& key) const;
    // The text of `key` in the device language, or `english` when the text file has none:
    // a missing or broken text file never shows a lookup key to the player.
    std::string getText(const std::string& key, const std::string& english) const;
    // getText on the shared configuration.
    static std::string text(const std::string& key, const std::string& english) {
        return getInstance()->getText(key, english);
    }
    std::string getFontNameBorghs() const;
    std::string getFontNameFitzgerald() const;

    int getScreenKind() const { return screenKind; }
    void setScreenKind(int kind) { screenKind = kind; }
    // The design size of the current screen kind.
    mf::Size getDesignSize() const;
    const SwordSlot& getSwordSlot(int i) const { return swordSlots.at(size_t(i)); }
    static constexpr int kSwordSlots = 13;

    std::array<SwordSlot, kSwordSlots> swordSlots{};
    std::array<std::vector<mf::Vec2>, 10> mapNodes;
    std::array<mf::Size, 4> designSizes{};
    int screenKind = 1;

private:
    bool _chinese = false;
};

// Chooses the design size for a frame of `width` x `height` pixels: the candidate whose
// width / height is closest to the frame's; a tie keeps the lower index.
int chooseDesignSizeIndex(float width, float height);

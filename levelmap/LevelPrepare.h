#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class MapBtnUnit;

// The dialog before a level: its number, best score and stars, and the button
// that starts it.
class LevelPrepare : public mf::Node {
public:
    static LevelPrepare* create(int level);
    using mf::Node::init;
    bool init(int level);
    // Fills the title, the score and the stars from the store.
    void setLevel(int level);
    // Won stars show "map/star.png", the others "map/star_null.png".
    void setStar(int stars);

    int getLevel() const { return level; }
    mf::Node* getRoot() const { return root; }
    const char* typeName() const override { return "LevelPrepare"; }

    mf::Node* root = nullptr;
    int level = 0;
};

// The dialog of a gold-locked level whose predecessor is passed: opens the
// level for 50 gold.
class UnlockNode : public mf::Node {
public:
    static constexpr int kPrice = 50;

    static UnlockNode* create();
    bool init() override;
    // The level to open and the button that plays the unlock (filled by the
    // opening button).
    void setTarget(int levelIndex, MapBtnUnit* opener);
    // Pays and opens the level when the player has the gold and the level is
    // still locked; true when it did.
    bool tryUnlock();

    int getLevel() const { return level; }
    mf::Node* getRoot() const { return root; }
    const char* typeName() const override { return "UnlockNode"; }

    mf::Node* root = nullptr;
    MapBtnUnit* button = nullptr;
    int level = 0;

private:
    mf::RefPtr<MapBtnUnit> _buttonHold;  // keeps the opener alive while the dialog shows
    bool _paid = false;
};

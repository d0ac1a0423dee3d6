#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Texture.h"

namespace mf {

// A rectangle of a texture (pixels, origin top left), drawn as a sprite.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    bool init(Texture* texture, const Rect& rect);
    Texture* getTexture() const { return _texture.get(); }
    const Rect& getRect() const { return _rect; }

private:
    RefPtr<Texture> _texture;
    Rect _rect;
};

// Frames by name, loaded from sprite sheets (see docs/formats.md).
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Registers every frame of the sheet. A missing or broken sheet is logged once by name
    // (and tried again on the next call, in case it has appeared).
    bool addSpriteFramesWithFile(const std::string& sheet);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The same, logging a frame that is not there (once per name).
    SpriteFrame* findSpriteFrame(const std::string& name);
    bool isSheetLoaded(const std::string& sheet) const { return _sheets.count(sheet) != 0; }
    // Forgets the frames of a loaded sheet and drops its texture from the texture cache; sprites
    // still showing one of its frames keep that texture until they are given another.
    void removeSheet(const std::string& sheet);
    void removeAll();

private:
    // True the first time `what` is reported.
    bool firstReport(const std::string& what) { return _reported.insert(what).second; }

    std::map<std::string, RefPtr<SpriteFrame>> _frames;
    std::map<std::string, std::string> _sheets;  // loaded sheets and their texture names
    std::set<std::string> _reported;  // missing frames and unreadable sheets already logged
};

}  // namespace mf

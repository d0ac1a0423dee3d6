#pragma once

#include <map>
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
    // Registers every frame of the sheet. A missing or broken sheet is logged by name.
    bool addSpriteFramesWithFile(const std::string& sheet);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isSheetLoaded(const std::string& sheet) const { return _sheets.count(sheet) != 0; }
    void removeAll();

private:
    std::map<std::string, RefPtr<SpriteFrame>> _frames;
    std::map<std::string, bool> _sheets;
};

}  // namespace mf

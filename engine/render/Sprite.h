#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace mf {

// A picture, or a rectangle of one, drawn as a node. Its content size is the rectangle's
// size; its anchor is the middle.
class Sprite : public Node {
public:
    static Sprite* create();
    // A picture of the pack, or a frame of a loaded sheet of that name. A missing picture is
    // logged and shows the placeholder.
    static Sprite* create(const std::string& name);
    static Sprite* create(const std::string& name, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& name);
    bool initWithFileRect(const std::string& name, const Rect& rect);
    bool initWithTexture(Texture* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    void setTexture(Texture* texture);
    void setTexture(const std::string& name);
    Texture* getTexture() const { return _texture.get(); }
    // The picture rectangle in pixels (origin top left); also sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);

    void setFlippedX(bool f) { changeTo(_flipX, f); }
    void setFlippedY(bool f) { changeTo(_flipY, f); }
    bool isFlippedX() const { return _flipX; }
    bool isFlippedY() const { return _flipY; }
    void setBlendMode(BlendMode b) { changeTo(_blend, b); }
    BlendMode getBlendMode() const { return _blend; }

    void draw(const DrawState& self) override;
    const char* typeName() const override { return "Sprite"; }

protected:
    RefPtr<Texture> _texture;
    Rect _rect;
    bool _flipX = false;
    bool _flipY = false;
    BlendMode _blend = BlendMode::Alpha;
};

}  // namespace mf

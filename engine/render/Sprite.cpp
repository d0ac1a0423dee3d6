/*
 * Builds a drawable node from a picture file, a texture or a sprite frame, and draws it as one
 * quad. The creation paths that are given a source end in initWithTexture, which stores the
 * texture and hands the rectangle to setTextureRect, so the content size follows the picture. draw
 * then stretches that rectangle over the current content size, tinted and flipped as set.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace mf {

Sprite* Sprite::create() {
    return createRef<Sprite>();
}

Sprite* Sprite::create(const std::string& name) {
    return createRefWith<Sprite>(&Sprite::initWithFile, name);
}

Sprite* Sprite::create(const std::string& name, const Rect& rect) {
    return createRefWith<Sprite>(&Sprite::initWithFileRect, name, rect);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (texture == nullptr) {
        return nullptr;
    }
    return createWithTexture(
        texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    return createRefWith<Sprite>(&Sprite::initWithTexture, texture, rect);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createRefWith<Sprite>(&Sprite::initWithSpriteFrame, frame);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->findSpriteFrame(name);
    if (f == nullptr) {
        // An unknown name still gives a sprite, showing the placeholder at its full size;
        // findSpriteFrame has already logged the name.
        return createWithTexture(NodeServices::get()->getTextureCache()->placeholder());
    }
    return createWithSpriteFrame(f);
}

bool Sprite::init() {
    _anchorPoint = Vec2(0.5f, 0.5f);
    return true;
}

bool Sprite::initWithFile(const std::string& name) {
    init();
    // A frame of a loaded sheet wins over a missing file of the same name.
    if (!FileUtils::getInstance()->isFileExist(name)) {
        // This lookup does not log, unlike findSpriteFrame, so a name that is no frame either goes
        // on to addImage without being reported as a missing frame.
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            return initWithSpriteFrame(f);
        }
    }
    Texture* t = NodeServices::get()->getTextureCache()->addImage(name);
    return initWithTexture(t, Rect(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh())));
}

bool Sprite::initWithFileRect(const std::string& name, const Rect& rect) {
    init();
    Texture* t = NodeServices::get()->getTextureCache()->addImage(name);
    // The placeholder has no such region, so only the size is kept: a rect at (64, 32) of 20 by 10
    // becomes (0, 0) of 20 by 10, and layout stays as asked.
    return initWithTexture(
        t, t->isPlaceholder() ? Rect(0, 0, rect.size.width, rect.size.height) : rect);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    init();
    // A null texture is accepted: the sprite takes the size of rect, and draw returns early.
    _texture = texture;
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return false;
    }
    return initWithTexture(frame->getTexture(), frame->getRect());
}

void Sprite::setTexture(Texture* texture) {
    _texture = texture;
    noteDrawChange();
    // A rectangle already set is kept, so the new texture shows through the same region. Only when
    // both sides are zero is the whole texture taken; the overload by name takes the whole picture
    // each time.
    if (texture != nullptr && _rect.size.width == 0 && _rect.size.height == 0) {
        setTextureRect(
            Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())));
    }
}

void Sprite::setTexture(const std::string& name) {
    Texture* t = NodeServices::get()->getTextureCache()->addImage(name);
    _texture = t;
    noteDrawChange();
    setTextureRect(Rect(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh())));
}

void Sprite::setTextureRect(const Rect& rect) {
    changeTo(_rect, rect);
    // This replaces a content size set earlier; to draw the picture scaled, set the content size
    // after the rectangle.
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame != nullptr) {
        _texture = frame->getTexture();
        noteDrawChange();
        setTextureRect(frame->getRect());
    }
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->findSpriteFrame(name);
    // An unknown frame leaves the sprite as it was, rather than switching it to the placeholder.
    if (f == nullptr) {
        return;
    }
    setSpriteFrame(f);
}

void Sprite::draw(const DrawState& self) {
    if (self.renderer == nullptr || !_texture || self.opacity == 0) {
        return;
    }
    Rect uv = _rect;
    // The stored rectangle was meant for the real picture, so the placeholder is shown whole,
    // stretched to the content size.
    if (_texture->isPlaceholder()) {
        uv = Rect(0, 0, float(_texture->getPixelsWide()), float(_texture->getPixelsHigh()));
    }
    // Alpha comes from the opacity alone; the alpha of self.color is not used.
    const Color4B c{self.color.r, self.color.g, self.color.b, self.opacity};
    self.renderer->drawTexturedRect(self.transform, _texture.get(),
                                    Rect(0, 0, _contentSize.width, _contentSize.height), uv, c,
                                    _flipX, _flipY, _blend);
}

}  // namespace mf

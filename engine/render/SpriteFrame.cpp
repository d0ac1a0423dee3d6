/*
 * Loads sprite sheets from JSON into a map of named texture rectangles, and looks them up for
 * sprites. A sheet names one texture, fetched through the texture cache, and its frames hold
 * references to it. One set of reported names, shared by sheets and frames, keeps repeated
 * failures from filling the log. Frames loaded from sheets and frames added by hand share one set
 * of names.
 */
#include "engine/render/SpriteFrame.h"

#include <rapidjson/document.h>

#include <iterator>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace mf {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    return createRef<SpriteFrame>(texture, rect);
}

bool SpriteFrame::init(Texture* texture, const Rect& rect) {
    if (texture == nullptr) {
        return false;
    }
    _texture = texture;
    _rect = rect;
    return true;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Created on first use and not deleted, so it remains usable while other static objects are
    // destroyed at exit.
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    if (isSheetLoaded(sheet)) {
        return true;
    }
    const std::string text = FileUtils::getInstance()->getStringFromFile(sheet);
    rapidjson::Document doc;
    // The order matters: each member is tested with HasMember before it is read, since rapidjson's
    // operator[] asserts on a missing name.
    if (text.empty() || !json::parse(text, doc) || !doc.IsObject() || !doc.HasMember("texture") ||
        !doc["texture"].IsString() || !doc.HasMember("frames") || !doc["frames"].IsObject()) {
        if (firstReport("sheet " + sheet)) {
            log("SpriteFrameCache: cannot read sprite sheet %s", sheet.c_str());
        }
        return false;
    }
    Texture* tex = NodeServices::get()->getTextureCache()->addImage(doc["texture"].GetString());
    for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
        const auto& f = it->value;
        // A missing or non-numeric value reads as 0. So a frame without x or y starts at that
        // edge, while one without w or h is skipped below.
        auto num = [&](const char* key) {
            return f.IsObject() && f.HasMember(key) && f[key].IsNumber() ? f[key].GetFloat() : 0.0f;
        };
        const Rect r(num("x"), num("y"), num("w"), num("h"));
        if (r.size.width <= 0 || r.size.height <= 0) {
            log("SpriteFrameCache: bad frame %s in %s", it->name.GetString(), sheet.c_str());
            continue;
        }
        addSpriteFrame(SpriteFrame::create(tex, r), it->name.GetString());
    }
    // Recorded only once the sheet has been read, so a failed load can be retried. Skipped frames
    // do not prevent it.
    _sheets[sheet] = doc["texture"].GetString();
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame != nullptr) {
        // A later frame with the same name replaces the earlier one.
        _frames[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second.get();
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) {
    SpriteFrame* f = getSpriteFrameByName(name);
    // firstReport also records the name, so it must run only after the lookup has failed.
    if (f == nullptr && firstReport("frame " + name)) {
        log("Sprite: missing sprite frame %s", name.c_str());
    }
    return f;
}

void SpriteFrameCache::removeSheet(const std::string& sheet) {
    const auto it = _sheets.find(sheet);
    if (it == _sheets.end()) {
        return;
    }
    TextureCache* cache = NodeServices::get()->getTextureCache();
    // Frames carry no sheet name, so they are matched by texture pointer, which has to be fetched
    // before removeTexture drops the cache entry.
    const Texture* tex = cache->getTextureForKey(it->second);
    for (auto f = _frames.begin(); f != _frames.end();) {
        f = f->second->getTexture() == tex ? _frames.erase(f) : std::next(f);
    }
    cache->removeTexture(it->second);
    _sheets.erase(it);
}

void SpriteFrameCache::removeAll() {
    _frames.clear();
    _sheets.clear();
    // Clearing this lets names that are still missing be logged again. Textures stay in the
    // texture cache here, unlike in removeSheet.
    _reported.clear();
}

}  // namespace mf

/*
 * Builds node trees and timelines from JSON layout documents. A file goes through lookup(), which
 * parses it once and keeps the document, while a string is parsed on each call; both then share
 * the same builders. A bad value is logged and replaced by a default or skipped, so one mistake
 * does not cost the whole layout. Only a broken document, a missing root or too deep nesting gives
 * up the tree, and the caller then gets an empty node.
 */
#include "engine/layout/LayoutLoader.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

namespace mf {

namespace {

using Value = rapidjson::Value;
// A document must carry exactly this text under "format", or parseDocument() refuses it.
constexpr const char* kFormat = "moonfold-layout-1";

// What one document load carries along: its name for log lines, and whether it was refused.
struct Context {
    // A reference, so the name must outlive the context; the builders here create one only for the
    // length of a call.
    const std::string& source;
    bool refused = false;
};

// Only logs. Each caller decides what stands in for the value.
void badValue(const Context& ctx, const char* key) {
    log("LayoutLoader: %s: bad value for \"%s\"", ctx.source.c_str(), key);
}

// Needs `obj` to be a JSON object. The result points into the document and is valid only while
// that lives; of two equal keys the first is found.
const Value* member(const Value& obj, const char* key) {
    const auto it = obj.FindMember(key);
    return it != obj.MemberEnd() ? &it->value : nullptr;
}

// False means absent or of the wrong type, and only the wrong type is logged. `out` is untouched
// in both cases, so callers put their default there first and may ignore the result. The other
// single-value readers keep the same rule.
bool readString(const Context& ctx, const Value& obj, const char* key, std::string& out) {
    const Value* v = member(obj, key);
    if (v == nullptr) {
        return false;
    }
    if (!v->IsString()) {
        badValue(ctx, key);
        return false;
    }
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

bool readNumber(const Context& ctx, const Value& obj, const char* key, float& out) {
    const Value* v = member(obj, key);
    if (v == nullptr) {
        return false;
    }
    if (!v->IsNumber() || !std::isfinite(v->GetDouble())) {
        badValue(ctx, key);
        return false;
    }
    out = static_cast<float>(v->GetDouble());
    return true;
}

bool readInt(const Context& ctx, const Value& obj, const char* key, int& out) {
    const Value* v = member(obj, key);
    if (v == nullptr) {
        return false;
    }
    // Holds only for whole numbers in int range: 3 is taken, while 3.0 and 3000000000 are refused.
    if (!v->IsInt()) {
        badValue(ctx, key);
        return false;
    }
    out = v->GetInt();
    return true;
}

bool readBool(const Context& ctx, const Value& obj, const char* key, bool& out) {
    const Value* v = member(obj, key);
    if (v == nullptr) {
        return false;
    }
    if (!v->IsBool()) {
        badValue(ctx, key);
        return false;
    }
    out = v->GetBool();
    return true;
}

// An array of exactly `n` finite numbers.
bool readNumbers(const Value& v, float* out, size_t n) {
    // Too many numbers are refused just like too few. On a failure further in, the first elements
    // of `out` may already be overwritten, so callers must not use it after false.
    if (!v.IsArray() || v.Size() != n) {
        return false;
    }
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        if (!v[i].IsNumber() || !std::isfinite(v[i].GetDouble())) {
            return false;
        }
        out[i] = static_cast<float>(v[i].GetDouble());
    }
    return true;
}

bool readNumbers(const Context& ctx, const Value& obj, const char* key, float* out, size_t n) {
    const Value* v = member(obj, key);
    if (v == nullptr) {
        return false;
    }
    if (!readNumbers(*v, out, n)) {
        badValue(ctx, key);
        return false;
    }
    return true;
}

uint8_t byte(float f) {
    // Rounds first and then limits: 127.5 gives 128, 300 gives 255 and -3 gives 0. The limit has
    // to come before the cast, which would wrap 300 to 44.
    return static_cast<uint8_t>(std::clamp(std::lround(f), 0L, 255L));
}

bool readColor3(const Context& ctx, const Value& obj, const char* key, Color3B& out) {
    // Read into a local array, so that `out` keeps its colour when the list is incomplete or
    // wrong.
    float c[3];
    if (!readNumbers(ctx, obj, key, c, 3)) {
        return false;
    }
    out = Color3B{byte(c[0]), byte(c[1]), byte(c[2])};
    return true;
}

bool readColor4(const Context& ctx, const Value& obj, const char* key, Color4B& out) {
    float c[4];
    if (!readNumbers(ctx, obj, key, c, 4)) {
        return false;
    }
    out = Color4B{byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])};
    return true;
}

// [r, g, b, a, width]
bool readOutline(const Context& ctx, const Value& obj, Color4B& color, int& width) {
    float c[5];
    if (!readNumbers(ctx, obj, "outline", c, 5)) {
        return false;
    }
    color = Color4B{byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])};
    // A width of 2.5 becomes 3, and a negative one becomes 0.
    width = std::max(0, static_cast<int>(std::lround(c[4])));
    return true;
}

// The text keys that a button and a text have in common. The flags tell a colour given in the file
// from one left out, so that the widget's own setting is overridden only when the file asks for
// it.
struct TextKeys {
    std::string text;
    std::string font;
    float fontSize = 20;
    Color4B textColor;
    bool hasColor = false;
    bool hasOutline = false;
    Color4B outlineColor;
    int outlineWidth = 0;
    bool hasGlow = false;
    Color4B glowColor;
};

TextKeys readTextStyle(const Context& ctx, const Value& obj) {
    TextKeys s;
    readString(ctx, obj, "text", s.text);
    // Words with a key show the current localization's text for it; the file's own text
    // stays when the localization has no such key.
    std::string key;
    if (readString(ctx, obj, "textKey", key) && !key.empty()) {
        // has() is asked first because getString() would log the missing key and answer the key
        // itself, which would replace the file's own text.
        if (const Localization* texts = Localization::getCurrent(); texts && texts->has(key)) {
            s.text = texts->getString(key);
        }
    }
    readString(ctx, obj, "font", s.font);
    // A size past any screen's height is a broken file, and no text of it could be drawn.
    constexpr float kMaxFontSize = 400;
    // The range is tested only on a size that was read; 400 is still accepted, while 0 or 401 goes
    // back to 20.
    if (readNumber(ctx, obj, "fontSize", s.fontSize) &&
        (s.fontSize <= 0 || s.fontSize > kMaxFontSize)) {
        badValue(ctx, "fontSize");
        s.fontSize = 20;
    }
    s.hasColor = readColor4(ctx, obj, "textColor", s.textColor);
    s.hasOutline = readOutline(ctx, obj, s.outlineColor, s.outlineWidth);
    s.hasGlow = readColor4(ctx, obj, "glow", s.glowColor);
    return s;
}

// Builds the node of one object of the kind it names, with the kind's own keys applied.
// `sized` tells whether a "size" key applies to it.
Node* makeNode(const Context& ctx, const Value& obj, bool& sized, bool& anchorAtOrigin) {
    // An object without a "kind" is a plain node, with no log line.
    std::string kind = "Node";
    readString(ctx, obj, "kind", kind);
    sized = true;
    anchorAtOrigin = false;
    std::string image;
    // Read for every kind, though only the picture kinds below use it.
    readString(ctx, obj, "image", image);

    if (kind == "Node") {
        anchorAtOrigin = true;
        return Node::create();
    }
    if (kind == "LayerColor") {
        anchorAtOrigin = true;
        // White and of zero size until buildNode() applies "color" and "size".
        return LayerColor::create(Color4B{255, 255, 255, 255}, 0, 0);
    }
    if (kind == "Sprite") {
        Sprite* s = Sprite::create();
        ui::Widget::loadPicture(s, image);
        return s;
    }
    if (kind == "ImageView") {
        return ui::ImageView::create(image);
    }
    if (kind == "Button") {
        std::string pressed, disabled;
        readString(ctx, obj, "pressed", pressed);
        readString(ctx, obj, "disabled", disabled);
        ui::Button* b = ui::Button::create(image, pressed, disabled);
        TextKeys st = readTextStyle(ctx, obj);
        // An absent font is not passed on, which leaves the button's own title font in place. The
        // size below is always set, as it has a default of 20.
        if (!st.font.empty()) {
            b->setTitleFontName(st.font);
        }
        b->setTitleFontSize(st.fontSize);
        if (st.hasColor) {
            // A title colour has no alpha, so the fourth number of "textColor" has no effect on a
            // button.
            b->setTitleColor(Color3B{st.textColor.r, st.textColor.g, st.textColor.b});
        }
        if (!st.text.empty()) {
            b->setTitleText(st.text);
        }
        if (st.hasOutline) {
            if (Label* l = b->getTitleRenderer()) {
                l->enableOutline(st.outlineColor, st.outlineWidth);
            }
        }
        return b;
    }
    if (kind == "CheckBox") {
        std::string pressed, disabled, checked;
        readString(ctx, obj, "pressed", pressed);
        readString(ctx, obj, "disabled", disabled);
        readString(ctx, obj, "checked", checked);
        // create() takes the checked picture before the disabled one, unlike the order in which
        // they are read above.
        ui::CheckBox* c = ui::CheckBox::create(image, pressed, checked, disabled);
        bool selected = false;
        readBool(ctx, obj, "selected", selected);
        c->setSelected(selected);
        return c;
    }
    if (kind == "Text") {
        // Makes buildNode() pass over a "size" key for this kind.
        sized = false;
        TextKeys st = readTextStyle(ctx, obj);
        ui::Text* t = ui::Text::create(st.text, st.font, st.fontSize);
        if (st.hasColor) {
            t->setTextColor(st.textColor);
        }
        if (st.hasOutline) {
            t->enableOutline(st.outlineColor, st.outlineWidth);
        }
        if (st.hasGlow) {
            t->enableGlow(st.glowColor);
        }
        return t;
    }
    if (kind == "TextAtlas") {
        sized = false;
        std::string text, atlasImage, startChar = "0";
        readString(ctx, obj, "text", text);
        int w = 0, h = 0;
        const Value* atlas = member(obj, "atlas");
        // Without an atlas object the label is still created, with no image and a cell size of 0
        // by 0, so the node keeps its place and its children.
        if (atlas == nullptr || !atlas->IsObject()) {
            badValue(ctx, "atlas");
        } else {
            readString(ctx, *atlas, "image", atlasImage);
            readInt(ctx, *atlas, "itemWidth", w);
            readInt(ctx, *atlas, "itemHeight", h);
            readString(ctx, *atlas, "startChar", startChar);
        }
        return ui::TextAtlas::create(text, atlasImage, w, h, startChar);
    }
    if (kind == "BitmapLabel") {
        sized = false;
        std::string text, font;
        readString(ctx, obj, "text", text);
        readString(ctx, obj, "font", font);
        return ui::TextBMFont::create(text, font);
    }
    log("LayoutLoader: %s: unknown kind \"%s\", using a plain node", ctx.source.c_str(),
        kind.c_str());
    // Treated like "Node" from here on: position, size and children of the object still apply.
    anchorAtOrigin = true;
    return Node::create();
}

// Makes the node, applies the keys common to all kinds, then builds and adds the children
// recursively. A nullptr has two meanings: with ctx.refused set the whole tree is given up,
// without it only this one object is skipped.
Node* buildNode(Context& ctx, const Value& obj, int depth) {
    // The root is depth 1, so exactly kMaxDepth levels are allowed. The limit also bounds the
    // recursion on a hostile or damaged document.
    if (depth > LayoutLoader::kMaxDepth) {
        log("LayoutLoader: %s: nodes nested deeper than %d levels, refused", ctx.source.c_str(),
            LayoutLoader::kMaxDepth);
        ctx.refused = true;
        return nullptr;
    }
    if (!obj.IsObject()) {
        log("LayoutLoader: %s: a node is not an object, skipped", ctx.source.c_str());
        return nullptr;
    }
    bool sized = true;
    bool anchorAtOrigin = false;
    Node* node = makeNode(ctx, obj, sized, anchorAtOrigin);
    if (node == nullptr) {
        node = Node::create();
    }

    std::string name;
    if (readString(ctx, obj, "name", name)) {
        node->setName(name);
    }
    int tag = Node::INVALID_TAG;
    if (readInt(ctx, obj, "tag", tag)) {
        node->setTag(tag);
    }
    float v[2];
    // `sized` is tested first, so for the text kinds a "size" is neither read nor reported as bad.
    // Zero is a valid size; one negative side rejects both.
    if (sized && readNumbers(ctx, obj, "size", v, 2)) {
        if (v[0] < 0 || v[1] < 0) {
            badValue(ctx, "size");
        } else {
            node->setContentSize(Size(v[0], v[1]));
        }
    }
    // Set explicitly for every kind, so the default does not depend on what the node's class
    // starts with. An "anchor" in the file then replaces it.
    node->setAnchorPoint(anchorAtOrigin ? Vec2(0, 0) : Vec2(0.5f, 0.5f));
    if (readNumbers(ctx, obj, "anchor", v, 2)) {
        node->setAnchorPoint(Vec2(v[0], v[1]));
    }
    float x = 0, y = 0;
    // Each coordinate stands alone: with only "x" given, y is 0.
    readNumber(ctx, obj, "x", x);
    readNumber(ctx, obj, "y", y);
    node->setPosition(x, y);
    if (readNumbers(ctx, obj, "scale", v, 2)) {
        node->setScaleX(v[0]);
        node->setScaleY(v[1]);
    }
    float rotation = 0;
    if (readNumber(ctx, obj, "rotation", rotation)) {
        node->setRotation(rotation);
    }
    int opacity = 255;
    if (readInt(ctx, obj, "opacity", opacity)) {
        // Limited before the cast, so 300 becomes 255 and -1 becomes 0 instead of wrapping round.
        node->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
    }
    Color3B color;
    if (readColor3(ctx, obj, "color", color)) {
        node->setColor(color);
    }
    bool flag = true;
    if (readBool(ctx, obj, "visible", flag)) {
        node->setVisible(flag);
    }
    // Reset because "visible" may have left false here, which would otherwise turn cascading off
    // for a hidden node that does not mention it.
    flag = true;
    readBool(ctx, obj, "cascadeOpacity", flag);
    // Called even without the key: nodes from a layout pass their opacity on to their children
    // unless the file says false.
    node->setCascadeOpacityEnabled(flag);
    // Only widgets know these two switches; on other nodes the keys are ignored without a log
    // line. An absent key leaves the widget as it was created.
    if (auto* w = dynamic_cast<ui::Widget*>(node)) {
        if (readBool(ctx, obj, "touchEnabled", flag)) {
            w->setTouchEnabled(flag);
        }
        if (readBool(ctx, obj, "enabled", flag)) {
            w->setEnabled(flag);
        }
    }

    const Value* children = member(obj, "children");
    if (children != nullptr) {
        if (!children->IsArray()) {
            badValue(ctx, "children");
        } else {
            for (const Value& c : children->GetArray()) {
                Node* child = buildNode(ctx, c, depth + 1);
                // Tested before the null check, so that a refusal deep down passes through every
                // level instead of counting as one skipped child.
                if (ctx.refused) {
                    return nullptr;  // the autoreleased parts go with the release pool
                }
                if (child == nullptr) {
                    continue;
                }
                // The z order is stored in the child's object but applied by the parent, as
                // addChild() takes it. Children of equal z are added in file order.
                int z = 0;
                readInt(ctx, c, "z", z);
                node->addChild(child, z);
            }
        }
    }
    return node;
}

// Parses a document and checks its envelope; false (with a log line) when it is unusable.
bool parseDocument(const std::string& json, const std::string& source, rapidjson::Document& doc) {
    const json::ParseResult parsed = json::parse(json, doc, true);
    if (!parsed) {
        log("LayoutLoader: %s is broken: %s", source.c_str(), parsed.message.c_str());
        return false;
    }
    // Must come before member(), which works on objects only.
    if (!doc.IsObject()) {
        log("LayoutLoader: %s is broken: not a JSON object", source.c_str());
        return false;
    }
    const Value* format = member(doc, "format");
    if (format == nullptr || !format->IsString() || std::string(format->GetString()) != kFormat) {
        log("LayoutLoader: %s is broken: \"format\" is not \"%s\"", source.c_str(), kFormat);
        return false;
    }
    return true;
}

// A layout file as read and parsed once: every later load builds from `doc` without touching
// the disk. A file that cannot be used is kept too (not usable), so that its log line is
// written once and not on every open of its dialog.
struct CachedLayout {
    rapidjson::Document doc;
    bool usable = false;       // read, parsed, and of our format
    bool nodeRefused = false;  // no root, or nested too deep: said once, then the empty node
    // Tells a timeline not looked for yet from one that is absent, since `timeline` is nullptr in
    // both cases.
    bool timelineRead = false;
    std::shared_ptr<const TimelineData> timeline;  // nullptr when the document has none
};

// The parsed layout files by name. Names are looked up through the search paths, so the
// files read under other search paths are dropped when those change. Only the main thread
// loads layouts.
struct LayoutCache {
    std::vector<std::string> searchPaths;
    // Owns the entries. A pointer handed out by lookup() is valid until clear() runs, which
    // lookup() itself does when the search paths have changed.
    std::unordered_map<std::string, std::unique_ptr<CachedLayout>> files;
    // Files found missing and logged as such. A missing file is looked for again on each
    // load (a look-up, not a read), so one that turns up later is still loaded.
    std::unordered_set<std::string> missing;

    // Leaves searchPaths as they are. Files are read again after this, and one that is still
    // missing is logged once more.
    void clear() {
        files.clear();
        missing.clear();
    }
};

LayoutCache& cache() {
    static LayoutCache c;
    return c;
}

// The cached layout of `file`, read and parsed on first use; nullptr when it is missing.
CachedLayout* lookup(const std::string& file) {
    LayoutCache& c = cache();
    FileUtils* files = FileUtils::getInstance();
    // Compared on every lookup, as the same name may now lead to another file. The first call also
    // passes here when any search path is set.
    if (c.searchPaths != files->getSearchPaths()) {
        c.clear();
        c.searchPaths = files->getSearchPaths();
    }
    // A hit does not look at the disk, so an edited or deleted file goes unnoticed until the cache
    // is cleared. Unusable entries are hits too.
    if (auto it = c.files.find(file); it != c.files.end()) {
        return it->second.get();
    }
    if (!files->isFileExist(file)) {
        // insert() succeeds only the first time, which limits the log to one line per missing
        // name.
        if (c.missing.insert(file).second) {
            log("LayoutLoader: cannot find %s", file.c_str());
        }
        return nullptr;
    }
    c.missing.erase(file);
    auto entry = std::make_unique<CachedLayout>();
    const std::string text = files->getStringFromFile(file);
    // The entry is stored all the same with `usable` false, so later loads neither read the file
    // nor log again.
    if (text.empty()) {
        log("LayoutLoader: %s is empty or unreadable", file.c_str());
    } else {
        entry->usable = parseDocument(text, file, entry->doc);
    }
    // Taken before the move, which leaves `entry` empty.
    CachedLayout* result = entry.get();
    c.files.emplace(file, std::move(entry));
    return result;
}

// Names are matched exactly, case included. An unknown one leaves `out` alone, so the key keeps
// the ease it was constructed with.
bool readEase(const std::string& s, TimelineData::Ease& out) {
    using E = TimelineData::Ease;
    static const std::pair<const char*, E> names[] = {
        {"linear", E::Linear},   {"sineIn", E::SineIn},
        {"sineOut", E::SineOut}, {"sineInOut", E::SineInOut},
        {"backOut", E::BackOut}, {"bounceOut", E::BounceOut},
        {"step", E::Step}};
    for (const auto& [name, e] : names) {
        if (s == name) {
            out = e;
            return true;
        }
    }
    return false;
}

// Also gives the count of numbers a key of this property must have, such as 2 for a position and 3
// for a colour. `p` and `arity` are set only when the name is known.
bool readProperty(const std::string& s, TimelineData::Property& p, size_t& arity) {
    using P = TimelineData::Property;
    static const struct {
        const char* name;
        P property;
        size_t arity;
    } names[] = {{"position", P::Position, 2}, {"scale", P::Scale, 2},
                 {"rotation", P::Rotation, 1}, {"opacity", P::Opacity, 1},
                 {"visible", P::Visible, 1},   {"color", P::Color, 3}};
    for (const auto& n : names) {
        if (s == n.name) {
            p = n.property;
            arity = n.arity;
            return true;
        }
    }
    return false;
}

// Reads what it can and never fails: a bad track, key or event is logged and left out, and the
// rest is kept. At worst the result is a timeline without tracks or events.
std::shared_ptr<TimelineData> readTimeline(Context& ctx, const Value& tl) {
    auto data = std::make_shared<TimelineData>();
    // Zero and negative rates are refused and become 60; an absent "fps" keeps the default of
    // TimelineData and is not reported.
    if (readNumber(ctx, tl, "fps", data->fps) && data->fps <= 0) {
        badValue(ctx, "fps");
        data->fps = 60;
    }
    if (readInt(ctx, tl, "duration", data->duration) && data->duration < 0) {
        badValue(ctx, "duration");
        data->duration = 0;
    }
    const Value* tracks = member(tl, "tracks");
    if (tracks != nullptr && tracks->IsArray()) {
        for (const Value& t : tracks->GetArray()) {
            if (!t.IsObject()) {
                badValue(ctx, "tracks");
                continue;
            }
            TimelineData::Track track;
            readString(ctx, t, "node", track.node);
            std::string property;
            size_t arity = 0;
            readString(ctx, t, "property", property);
            // Checked before the keys, whose values cannot be read without the arity.
            if (!readProperty(property, track.property, arity)) {
                log("LayoutLoader: %s: unknown timeline property \"%s\", track skipped",
                    ctx.source.c_str(), property.c_str());
                continue;
            }
            const Value* keys = member(t, "keys");
            if (keys == nullptr || !keys->IsArray()) {
                badValue(ctx, "keys");
                continue;
            }
            for (const Value& k : keys->GetArray()) {
                TimelineData::Key key;
                // A key without a frame has no place in time and is dropped. The object test must
                // come first, because readInt() looks up a member.
                if (!k.IsObject() || !readInt(ctx, k, "frame", key.frame)) {
                    badValue(ctx, "keys");
                    continue;
                }
                const Value* value = member(k, "value");
                bool ok = value != nullptr;
                // Visibility is written as true or false in the file, not as a number, and is
                // stored as 1 or 0 so that all properties share one float array.
                if (ok && track.property == TimelineData::Property::Visible) {
                    ok = value->IsBool();
                    key.value[0] = ok && value->GetBool() ? 1.0f : 0.0f;
                } else if (ok && arity == 1) {
                    ok = value->IsNumber() && std::isfinite(value->GetDouble());
                    key.value[0] = ok ? static_cast<float>(value->GetDouble()) : 0.0f;
                } else if (ok) {
                    // Writes `arity` floats straight into the key, so Key::value must have room
                    // for the largest arity in readProperty(), now 3. A failed read may leave some
                    // of them set, but that key is then dropped.
                    ok = readNumbers(*value, key.value, arity);
                }
                if (!ok) {
                    badValue(ctx, "value");
                    continue;
                }
                std::string ease;
                // A wrong ease does not cost the key: its frame and value are kept.
                if (readString(ctx, k, "ease", ease) && !readEase(ease, key.ease)) {
                    log("LayoutLoader: %s: unknown ease \"%s\", linear used", ctx.source.c_str(),
                        ease.c_str());
                }
                track.keys.push_back(key);
            }
            // The file may list keys in any order. Stable, so keys on the same frame keep their
            // file order: frames 30, 0, 30 become 0, 30, 30 with the earlier-listed 30 first.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const auto& a, const auto& b) { return a.frame < b.frame; });
            // Added even when none of its keys were usable, so a track may have an empty key list.
            data->tracks.push_back(std::move(track));
        }
    } else if (tracks != nullptr) {
        badValue(ctx, "tracks");
    }
    const Value* events = member(tl, "events");
    if (events != nullptr && events->IsArray()) {
        for (const Value& e : events->GetArray()) {
            TimelineData::Event event;
            // Both members are required. The object test short-circuits the two reads, which would
            // otherwise look for members in a value that has none.
            if (!e.IsObject() || !readInt(ctx, e, "frame", event.frame) ||
                !readString(ctx, e, "name", event.name)) {
                badValue(ctx, "events");
                continue;
            }
            data->events.push_back(std::move(event));
        }
        // Events on one frame stay in file order, as with the keys.
        std::stable_sort(data->events.begin(), data->events.end(),
                         [](const auto& a, const auto& b) { return a.frame < b.frame; });
    } else if (events != nullptr) {
        badValue(ctx, "events");
    }
    return data;
}

// The tree of a parsed document; nullptr (with a log line) when it has no root or nests too
// deep.
Node* nodeFromDocument(const rapidjson::Document& doc, const std::string& source) {
    const Value* root = member(doc, "root");
    if (root == nullptr || !root->IsObject()) {
        log("LayoutLoader: %s is broken: no \"root\" node", source.c_str());
        return nullptr;
    }
    Context ctx{source};
    Node* node = buildNode(ctx, *root, 1);
    // buildNode() has returned nullptr by then as well; the flag states the reason, as the root is
    // known to be an object here.
    return ctx.refused ? nullptr : node;
}

// The timeline data of a parsed document; nullptr (with a log line) when it has none.
std::shared_ptr<TimelineData> timelineFromDocument(const rapidjson::Document& doc,
                                                   const std::string& source) {
    const Value* tl = member(doc, "timeline");
    if (tl == nullptr || !tl->IsObject()) {
        log("LayoutLoader: %s has no timeline", source.c_str());
        return nullptr;
    }
    Context ctx{source};
    return readTimeline(ctx, *tl);
}

}  // namespace

// Callers get a node in every case: a missing, broken or refused file gives an empty one, and the
// reason is in the log.
Node* LayoutLoader::createNode(const std::string& file) {
    CachedLayout* layout = lookup(file);
    if (layout == nullptr || !layout->usable || layout->nodeRefused) {
        return Node::create();
    }
    // Each load builds its own tree (and repeats the tree's own log lines, such as an unknown
    // kind); a document without a usable tree is said once and then gives the empty node.
    Node* node = nodeFromDocument(layout->doc, file);
    if (node == nullptr) {
        // Remembered so that the next load of this file stops at the test above, without walking
        // the document or logging again.
        layout->nodeRefused = true;
        return Node::create();
    }
    return node;
}

// Bypasses the cache, so each call parses the text and repeats its log lines. `source` only names
// the text in those lines. The document ends with the call, which is why strings are copied out of
// it while the tree is built.
Node* LayoutLoader::createNodeFromString(const std::string& json, const std::string& source) {
    rapidjson::Document doc;
    if (!parseDocument(json, source, doc)) {
        return Node::create();
    }
    Node* node = nodeFromDocument(doc, source);
    return node != nullptr ? node : Node::create();
}

// Does not look at nodeRefused: the timeline of a document can be used even when its tree was
// given up.
Timeline* LayoutLoader::createTimeline(const std::string& file) {
    CachedLayout* layout = lookup(file);
    if (layout == nullptr || !layout->usable) {
        return Timeline::create();
    }
    // The data never changes once read, so every timeline of the file shares it, as clones do.
    if (!layout->timelineRead) {
        // Set before reading, so a document without a timeline is searched and logged once only.
        layout->timelineRead = true;
        layout->timeline = timelineFromDocument(layout->doc, file);
    }
    return layout->timeline ? Timeline::create(layout->timeline) : Timeline::create();
}

Timeline* LayoutLoader::createTimelineFromString(const std::string& json,
                                                 const std::string& source) {
    rapidjson::Document doc;
    if (!parseDocument(json, source, doc)) {
        return Timeline::create();
    }
    // The data holds copies of all names and values, so it does not need the document after this
    // call.
    std::shared_ptr<TimelineData> data = timelineFromDocument(doc, source);
    return data ? Timeline::create(std::move(data)) : Timeline::create();
}

// Drops the parsed documents and the record of missing files. Nodes already built are not
// affected, and timeline data lives on for as long as someone else shares it.
void LayoutLoader::clearCache() {
    cache().clear();
}

}  // namespace mf

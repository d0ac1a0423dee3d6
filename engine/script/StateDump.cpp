/*
 * Builds a JSON text of the running scene, the frame count and the node tree, then lets registered
 * providers append their own members. Everything goes through one writer into one memory buffer,
 * so each key must be followed by exactly one value for the document to stay valid. The provider
 * table and the frame base are shared by the whole process and have no lock.
 */
#include "engine/script/StateDump.h"

#include <cmath>
#include <map>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

namespace mf {

namespace {

// A function-local static is built on first use, so providers can be registered during static
// initialization in any order. The map sorts by key, which keeps the order of members the same
// whatever the order of registration.
std::map<std::string, StateDump::Provider>& providers() {
    static std::map<std::string, StateDump::Provider> p;
    return p;
}

unsigned g_frameBase = 0;

// JSON has no NaN or infinity. The writer would refuse such a value and leave its key without one,
// so null is written instead.
void number(StateDump::Writer& w, double v) {
    if (std::isfinite(v)) {
        w.Double(v);
    } else {
        w.Null();
    }
}

}  // namespace

// A provider under one of the dump's own keys would put the same member into the object twice.
void StateDump::addProvider(const std::string& key, Provider provider) {
    if (key == "scene" || key == "frame" || key == "tree" || key.empty()) {
        log("StateDump: the key '%s' is reserved", key.c_str());
        return;
    }
    providers()[key] = std::move(provider);
}

void StateDump::removeProvider(const std::string& key) {
    providers().erase(key);
}

// The director's total is not reset; later dumps subtract this base. With a base of 120, a total
// of 500 is reported as frame 380.
void StateDump::startRun() {
    g_frameBase = Director::getInstance()->getTotalFrames();
}

void StateDump::nameOrNull(Writer& w, const std::string& name) {
    if (name.empty()) {
        w.Null();
    } else {
        w.String(name.c_str(), rapidjson::SizeType(name.size()));
    }
}

// Writes depth first, calling itself for each child, so the call stack grows with the depth of the
// tree. `node` must not be null.
void StateDump::writeNode(Writer& w, const Node* node) {
    w.StartObject();
    w.Key("type");
    w.String(node->typeName());
    w.Key("name");
    w.String(node->getName().c_str(), rapidjson::SizeType(node->getName().size()));
    w.Key("tag");
    w.Int(node->getTag());
    w.Key("x");
    number(w, node->getPositionX());
    w.Key("y");
    number(w, node->getPositionY());
    w.Key("visible");
    w.Bool(node->isVisible());
    w.Key("z");
    w.Int(node->getLocalZOrder());
    // The words a node shows, for the nodes that show any.
    std::string text;
    // The first matching type supplies the text. The member is left out when the text is empty, so
    // a label showing nothing looks like a node without text.
    if (const auto* label = dynamic_cast<const Label*>(node)) {
        text = label->getString();
    } else if (const auto* t = dynamic_cast<const ui::Text*>(node)) {
        text = t->getString();
    } else if (const auto* b = dynamic_cast<const ui::Button*>(node)) {
        text = b->getTitleText();
    } else if (const auto* l = dynamic_cast<const ui::LabelWidget*>(node)) {
        text = l->getString();
    }
    if (!text.empty()) {
        w.Key("text");
        w.String(text.c_str(), rapidjson::SizeType(text.size()));
    }
    w.Key("children");
    w.StartArray();
    for (const Node* child : node->getChildren()) {
        writeNode(w, child);
    }
    w.EndArray();
    w.EndObject();
}

std::string StateDump::toJson() {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetMaxDecimalPlaces(3);
    Director* director = Director::getInstance();
    const Scene* scene = director->getRunningScene();
    w.StartObject();
    w.Key("scene");
    if (scene == nullptr) {
        w.Null();
    } else {
        // An unnamed scene is reported by its type, so null here means that no scene is running.
        const std::string name = scene->getName().empty() ? scene->typeName() : scene->getName();
        w.String(name.c_str(), rapidjson::SizeType(name.size()));
    }
    w.Key("frame");
    w.Uint(director->getTotalFrames() - g_frameBase);
    w.Key("tree");
    if (scene == nullptr) {
        w.Null();
    } else {
        writeNode(w, scene);
    }
    // A provider may add or remove providers while it runs; walk a copy.
    const auto all = providers();
    for (const auto& [key, provider] : all) {
        w.Key(key.c_str(), rapidjson::SizeType(key.size()));
        // Measured after the key is written, so an unchanged size means that the provider gave no
        // value.
        const size_t before = buffer.GetSize();
        provider(w);
        if (buffer.GetSize() == before) {
            w.Null();  // the provider wrote nothing; keep the document valid
        }
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// The whole text is built before the file is written. The result goes back to the caller, which
// has to report a failure itself.
bool StateDump::write(const std::string& path) {
    return FileUtils::writeFileAtomically(path, toJson());
}

}  // namespace mf

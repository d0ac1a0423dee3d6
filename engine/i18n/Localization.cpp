/*
 * Answers text lookups by key from a map that a load fills from a JSON object. The static text()
 * goes through the current localization, which is the shared instance unless setCurrent() named
 * another. A load collects its texts in a map of its own and takes that over as the last step, so
 * a failed load changes nothing.
 */
#include "engine/i18n/Localization.h"

#include <rapidjson/document.h>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace mf {

namespace {
// Not owned. Null stands for the shared instance, so setCurrent(nullptr) goes back to it; any
// other instance must stay alive for as long as it is current.
Localization* g_current = nullptr;
}

Localization* Localization::getInstance() {
    static Localization* instance = new Localization();
    return instance;
}

Localization* Localization::getCurrent() {
    return g_current != nullptr ? g_current : getInstance();
}

void Localization::setCurrent(Localization* localization) {
    g_current = localization;
}

std::string Localization::text(const std::string& key) {
    return getCurrent()->getString(key);
}

bool Localization::load(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(name)) {
        log("Localization: no file %s", name.c_str());
        return false;
    }
    return loadFromText(files->getStringFromFile(name), name);
}

bool Localization::loadFromText(const std::string& json, const std::string& origin) {
    rapidjson::Document doc;
    const json::ParseResult parsed = json::parse(json, doc);
    if (!parsed) {
        log("Localization: %s is not JSON: %s", origin.c_str(), parsed.message.c_str());
        return false;
    }
    if (!doc.IsObject()) {
        log("Localization: %s is not an object of texts", origin.c_str());
        return false;
    }
    std::unordered_map<std::string, std::string> texts;
    // By index: comparing this RapidJSON's member iterators is ambiguous under C++20 for some
    // compilers.
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
        const auto& m = doc.MemberBegin()[i];
        const std::string key(m.name.GetString(), m.name.GetStringLength());
        if (!m.value.IsString()) {
            log("Localization: %s: the value of %s is not a text", origin.c_str(), key.c_str());
            continue;
        }
        // The first of two equal keys wins, as in a member lookup.
        texts.emplace(key, std::string(m.value.GetString(), m.value.GetStringLength()));
    }
    _texts = std::move(texts);
    _file = origin;
    // Keys that were missing before the load may be reported once more, now against the new file.
    _reported.clear();
    return true;
}

std::string Localization::getString(const std::string& key) const {
    auto it = _texts.find(key);
    if (it != _texts.end()) {
        return it->second;
    }
    // insert() answers true only for a key not yet reported since the last successful load, so a
    // text asked for every frame logs one line.
    if (_reported.insert(key).second) {
        log("Localization: no text for %s in %s", key.c_str(),
            _file.empty() ? "(nothing loaded)" : _file.c_str());
    }
    return key;
}

}  // namespace mf

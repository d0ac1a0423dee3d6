#pragma once

#include <set>
#include <string>
#include <unordered_map>

namespace mf {

// Texts by key, from a flat JSON object of key -> text among the assets
// ({"play": "Play", "level": "Lv."}). A key the file does not hold answers the key itself
// (logged once per key), so a missing text shows its key instead of nothing.
//
// The game loads one file at start-up into the shared instance and makes it the current
// localization; widgets ask the current one.
class Localization {
public:
    // The shared instance (never destroyed).
    static Localization* getInstance();

    // The localization text lookups go to: `getInstance()` unless another was made current.
    static Localization* getCurrent();
    static void setCurrent(Localization* localization);
    // The text of `key` in the current localization (the key itself when there is none).
    static std::string text(const std::string& key);

    // Reads the asset `name`, replacing what was loaded before. False (with a log line) when
    // it is missing, is not JSON, or its root is not an object; the old texts are kept then.
    // Members whose value is not a string are skipped with a log line.
    bool load(const std::string& name);
    // The same from JSON text (`origin` names it in log lines).
    bool loadFromText(const std::string& json, const std::string& origin);

    std::string getString(const std::string& key) const;
    bool has(const std::string& key) const { return _texts.count(key) != 0; }
    size_t size() const { return _texts.size(); }
    const std::string& loadedFile() const { return _file; }

private:
    std::unordered_map<std::string, std::string> _texts;
    std::string _file;
    mutable std::set<std::string> _reported;
};

}  // namespace mf

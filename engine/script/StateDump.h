#pragma once

#include <functional>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace mf {

class Node;

// A JSON picture of the running game for scripts and tests:
//   {"scene": name (or type) of the running scene, "frame": frames drawn in this run,
//    "tree": {"type", "name", "tag", "x", "y", "visible", "z", "children": [...]},
//    ...one member per provider}
// Screens add their own state through providers. Numbers carry at most three decimals, so
// the same run gives the same text.
class StateDump {
public:
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
    // Writes exactly one JSON value (the member's value; the key is written for it).
    using Provider = std::function<void(Writer&)>;

    // Adds or replaces the provider for `key`. The keys "scene", "frame" and "tree" are the
    // dump's own and are refused (logged).
    static void addProvider(const std::string& key, Provider provider);
    static void removeProvider(const std::string& key);

    // Counts the dump's frames from now on (the runtime calls it when a run starts).
    static void startRun();

    static std::string toJson();
    static bool write(const std::string& path);
    // One node and its subtree as a JSON object.
    static void writeNode(Writer& w, const Node* node);
    // A name, or null when it is empty (a key focus on nothing).
    static void nameOrNull(Writer& w, const std::string& name);
};

}  // namespace mf

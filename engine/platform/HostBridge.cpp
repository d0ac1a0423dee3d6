/*
 * Keeps one process-wide table of callbacks keyed by the pair of class and method name, which
 * registerMethod fills and call looks up and runs.
 */
#include "engine/platform/HostBridge.h"

#include <map>
#include <utility>

#include "engine/base/Log.h"

namespace mf {

namespace {
using Key = std::pair<std::string, std::string>;
// Made on first use and never deleted, so callbacks can be registered or called during static
// construction and exit. The pair keeps "A" with "b.c" apart from "A.b" with "c", which a joined
// string would not.
std::map<Key, HostBridge::Method>& methods() {
    static auto* m = new std::map<Key, HostBridge::Method>();
    return *m;
}
}  // namespace

void HostBridge::registerMethod(const std::string& className, const std::string& methodName,
                                Method method) {
    if (method) {
        methods()[{className, methodName}] = std::move(method);
    } else {
        methods().erase({className, methodName});
    }
}

bool HostBridge::isRegistered(const std::string& className, const std::string& methodName) {
    return methods().count({className, methodName}) != 0;
}

bool HostBridge::call(const std::string& className, const std::string& methodName) {
    auto it = methods().find({className, methodName});
    if (it == methods().end()) {
        log("HostBridge: static method %s.%s not found", className.c_str(), methodName.c_str());
        return false;
    }
    // A copy, so that the method may unregister itself while it runs.
    const Method method = it->second;
    method();
    return true;
}

void HostBridge::clear() {
    methods().clear();
}

}  // namespace mf

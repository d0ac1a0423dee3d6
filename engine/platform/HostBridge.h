#pragma once

#include <functional>
#include <string>

namespace mf {

// Calls into the host program by class and method name: static methods with no arguments and
// no result (such as a rating page). The host registers what it offers at start-up; a call to
// a method nobody registered logs that it was not found and answers false.
class HostBridge {
public:
    using Method = std::function<void()>;

    // Registers (or replaces) `className`.`methodName`. An empty method unregisters it.
    static void registerMethod(const std::string& className, const std::string& methodName,
                               Method method);
    static bool isRegistered(const std::string& className, const std::string& methodName);
    // Calls the method; false when it is not registered.
    static bool call(const std::string& className, const std::string& methodName);
    static void clear();
};

}  // namespace mf

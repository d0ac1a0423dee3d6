/*
 * Binds the host method RateMe to a handler that writes a log line.
 */
#include "ui/HostMethods.h"

#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"

void registerDesktopHostMethods() {
    mf::HostBridge::registerMethod(kHostActivityClass, "RateMe",
                                   [] { mf::log("RateMe: the player chose to rate the game"); });
}

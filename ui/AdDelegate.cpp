#include "ui/AdDelegate.h"

#include <cstdio>

#include "engine/base/Log.h"

namespace {

void logEvent(const char* event, const std::string& name) {
    char text[512];
    std::snprintf(text, sizeof text, "%s name=%s", event, name.c_str());
    mf::log("AdmobListener:%s", text);
}

}  // namespace

void AdDelegate::adViewDidReceiveAd(const std::string& name) {
    logEvent("adViewDidReceiveAd", name);
}

void AdDelegate::adViewDidFailToReceiveAdWithError(const std::string& name,
                                                   const std::string& message) {
    char text[768];
    std::snprintf(text, sizeof text, "%s name=%s, msg=%s", "adViewDidFailToReceiveAdWithError",
                  name.c_str(), message.c_str());
    mf::log("AdmobListener:%s", text);
    if (name == "video") {
        AdPlugin::getInstance()->cache("video");
    }
}

void AdDelegate::adViewWillPresentScreen(const std::string& name) {
    logEvent("adViewWillPresentScreen", name);
}

void AdDelegate::adViewDidDismissScreen(const std::string& name) {
    logEvent("adViewDidDismissScreen", name);
}

void AdDelegate::adViewWillDismissScreen(const std::string& name) {
    logEvent("adViewWillDismissScreen", name);
    if (name == "video") {
        AdPlugin::getInstance()->cache("video");
    }
}

void AdDelegate::adViewWillLeaveApplication(const std::string& name) {
    logEvent("adViewWillLeaveApplication", name);
}

void AdDelegate::reward(const std::string& name, const std::string& currency, double amount) {
    _totalReward = static_cast<int>(_totalReward + amount);
    char text[768];
    std::snprintf(text, sizeof text, "%s name=%s currency=%s amount=%lf total=%d", "reward",
                  name.c_str(), currency.c_str(), amount, _totalReward);
    mf::log("AdmobListener:%s", text);
    if (_rewardCallback) {
        // The handler may clear or replace the callback while it runs.
        auto cb = _rewardCallback;
        cb("reward");
    }
}

/*
 * Turns ad events into log lines, a retry timer for "video" and a call to whoever waits for a
 * reward. A failed load schedules a later cache call, a successful load ends the failure streak,
 * and a dismissal asks for the next load at once. Events come in through AdListener and requests
 * go back through AdPlugin::getInstance, so a cache call made here can lead to a later event here.
 */
#include "ui/AdDelegate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"

namespace {

const char* const kRetryKey = "AdDelegate.retry";

void logEvent(const char* event, const std::string& name) {
    char text[512];
    std::snprintf(text, sizeof text, "%s name=%s", event, name.c_str());
    mf::log("AdmobListener:%s", text);
}

}  // namespace

AdDelegate::~AdDelegate() {
    // The retry is registered under this object and kRetryKey, so the same pair is needed to
    // cancel it.
    mf::Director::getInstance()->getScheduler()->unschedule(kRetryKey, this);
}

void AdDelegate::adViewDidReceiveAd(const std::string& name) {
    logEvent("adViewDidReceiveAd", name);
    if (name == "video" && _failureStreak > 0) {
        mf::log("AdDelegate: video loaded after %d failed loads", _failureStreak);
        _failureStreak = 0;
    }
}

void AdDelegate::adViewDidFailToReceiveAdWithError(const std::string& name,
                                                   const std::string& message) {
    const bool video = name == "video";
    // A network that stays down fails every retry: the first failure of a streak is logged,
    // the rest are only counted.
    if (!video || _failureStreak == 0) {
        char text[768];
        std::snprintf(text, sizeof text, "%s name=%s, msg=%s", "adViewDidFailToReceiveAdWithError",
                      name.c_str(), message.c_str());
        mf::log("AdmobListener:%s", text);
    }
    if (!video) {
        return;
    }
    ++_failureStreak;
    // The pause doubles from 1 second: streak 1 gives 2^0 = 1, streak 4 gives 8, and streak 7
    // gives 64, which is cut to 60. Capping the exponent at 16 keeps the power small however long
    // the streak grows.
    const float pause =
        std::min(kLongestRetrySeconds,
                 kFirstRetrySeconds * std::exp2(float(std::min(_failureStreak - 1, 16))));
    mf::Director::getInstance()->getScheduler()->schedule(
        [](float) {
            if (AdPlugin* plugin = AdPlugin::getInstance()) {
                plugin->cache("video");
            }
        },
        this, 0, 0, pause, false, kRetryKey);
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
    // The sum is truncated at each reward, so fractions are not carried over: 2 plus 1.5 is kept
    // as 3.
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

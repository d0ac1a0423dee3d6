#pragma once

#include <functional>
#include <string>

#include "engine/base/Singleton.h"
#include "ui/AdPlugin.h"

// The game's receiver of the ad network's events. It keeps the rewarded video loaded (a
// dismissed or failed "video" is cached again at once) and hands rewards to whoever waits.
class AdDelegate : public AdListener {
public:
    static AdDelegate* getInstance() { return mf::Singleton<AdDelegate>::getInstance(); }

    void adViewDidReceiveAd(const std::string& name) override;
    void adViewDidFailToReceiveAdWithError(const std::string& name,
                                           const std::string& message) override;
    void adViewWillPresentScreen(const std::string& name) override;
    void adViewDidDismissScreen(const std::string& name) override;
    void adViewWillDismissScreen(const std::string& name) override;
    void adViewWillLeaveApplication(const std::string& name) override;
    void reward(const std::string& name, const std::string& currency, double amount) override;

    // Set while someone waits for a reward (the five-more-cards dialog); empty otherwise.
    void setRewardCallback(std::function<void(const std::string&)> cb) {
        _rewardCallback = std::move(cb);
    }
    bool hasRewardCallback() const { return static_cast<bool>(_rewardCallback); }
    int getTotalReward() const { return _totalReward; }

private:
    std::function<void(const std::string&)> _rewardCallback;
    int _totalReward = 0;
};

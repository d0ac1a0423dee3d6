#pragma once

#include <functional>
#include <string>

#include "engine/base/Singleton.h"
#include "ui/AdPlugin.h"

// The game's receiver of the ad network's events. It keeps the rewarded video loaded (a
// dismissed "video" is cached again at once, a failed one after a pause that doubles with each
// failure in a row) and hands rewards to whoever waits.
class AdDelegate : public AdListener {
public:
    // The pause before the first retry of a failed load, and the longest pause.
    static constexpr float kFirstRetrySeconds = 1.0f;
    static constexpr float kLongestRetrySeconds = 60.0f;

    AdDelegate() = default;
    ~AdDelegate() override;
    AdDelegate(const AdDelegate&) = delete;
    AdDelegate& operator=(const AdDelegate&) = delete;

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
    // Failed loads of "video" since the last one that succeeded.
    int getFailureStreak() const { return _failureStreak; }

private:
    int _failureStreak = 0;
    std::function<void(const std::string&)> _rewardCallback;
    int _totalReward = 0;
};

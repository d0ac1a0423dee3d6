#pragma once

#include <memory>
#include <string>

// The events an ad network reports to the game. They arrive on the main thread.
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void adViewDidReceiveAd(const std::string& name) = 0;
    virtual void adViewDidFailToReceiveAdWithError(const std::string& name,
                                                   const std::string& message) = 0;
    virtual void adViewWillPresentScreen(const std::string& name) = 0;
    virtual void adViewDidDismissScreen(const std::string& name) = 0;
    virtual void adViewWillDismissScreen(const std::string& name) = 0;
    virtual void adViewWillLeaveApplication(const std::string& name) = 0;
    virtual void reward(const std::string& name, const std::string& currency, double amount) = 0;
};

// The rewarded-video plug-in: the five operations the game uses. The installed plug-in is
// chosen at start (the desktop one plays the pack's own clip); by default none is available.
class AdPlugin {
public:
    virtual ~AdPlugin() = default;
    virtual void init() = 0;
    virtual void setListener(AdListener* listener) = 0;
    virtual bool isAvailable(const std::string& name) = 0;
    virtual void show(const std::string& name) = 0;
    virtual void cache(const std::string& name) = 0;

    static AdPlugin* getInstance();
    static void install(std::unique_ptr<AdPlugin> plugin);
};

// How the desktop plug-in behaves: a clip is always ready (On), never offered (Off), or every
// load fails (Fail), which exercises the retry path.
enum class AdMode { On, Off, Fail };
// Installs the desktop plug-in that plays the pack's own rewarded clip.
void installDesktopAdPlugin(AdMode mode);

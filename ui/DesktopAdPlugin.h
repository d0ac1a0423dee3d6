#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "ui/AdPlugin.h"

class RewardClip;

// The game's own rewarded-video plug-in for the desktop: the one ad it offers is "video", the
// pack's rewarded clip. A load is reported to the listener no sooner than the next frame, so a
// listener that retries a failed load at once never recurses or spins within a frame. A shown
// clip must be loaded again before it is available again.
class DesktopAdPlugin : public AdPlugin {
public:
    static constexpr const char* kVideo = "video";

    explicit DesktopAdPlugin(AdMode mode);
    ~DesktopAdPlugin() override;

    // Starts loading "video" (nothing with AdMode::Off).
    void init() override;
    void setListener(AdListener* listener) override { _listener = listener; }
    bool isAvailable(const std::string& name) override;
    // Shows the loaded clip over the running scene; nothing when none is loaded.
    void show(const std::string& name) override;
    void cache(const std::string& name) override;

    AdMode mode() const { return _mode; }
    bool isShowing() const { return _clip.get() != nullptr; }
    bool isLoading() const { return _loading; }
    RewardClip* getClip() const { return _clip.get(); }

private:
    void reportLoad();
    void onClipDone(bool watched);

    AdMode _mode;
    AdListener* _listener = nullptr;
    bool _loaded = false;
    bool _loading = false;
    unsigned _loadFrame = 0;
    mf::RefPtr<RewardClip> _clip;
};

// The installed plug-in when it is the desktop one, else nullptr.
DesktopAdPlugin* desktopAdPlugin();

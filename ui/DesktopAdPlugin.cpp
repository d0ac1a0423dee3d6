/*
 * Simulates an ad network inside the game by playing a clip over the running scene and reporting
 * the matching events to the listener. A video goes from cache, through a per-frame timer, to
 * reportLoad, which marks it loaded or reports a failure; show uses up the loaded state, and
 * onClipDone ends the cycle with the reward and dismissal events. The plug-in does not load again
 * by itself after a showing or a failure: the listener has to call cache.
 */
#include "ui/DesktopAdPlugin.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "ui/MusicManager.h"
#include "ui/RewardClip.h"

namespace {

const char* const kLoadKey = "DesktopAdPlugin.load";

MusicManager* music() {
    return mf::Singleton<MusicManager>::getInstance();
}

}  // namespace

DesktopAdPlugin::DesktopAdPlugin(AdMode mode) : _mode(mode) {}

DesktopAdPlugin::~DesktopAdPlugin() {
    mf::Director::getInstance()->getScheduler()->unschedule(kLoadKey, this);
    if (_clip) {
        // The callback given to the clip captures this plug-in, so the clip has to drop it before
        // the plug-in goes away.
        _clip->forgetDone();
        if (_clip->getParent() != nullptr) {
            _clip->removeFromParentAndCleanup(true);
        }
    }
}

void DesktopAdPlugin::init() {
    if (_mode == AdMode::Off) {
        mf::log("DesktopAdPlugin: ads are off, no video is offered");
        return;
    }
    cache(kVideo);
}

bool DesktopAdPlugin::isAvailable(const std::string& name) {
    return name == kVideo && _mode != AdMode::Off && _loaded && !isShowing();
}

void DesktopAdPlugin::cache(const std::string& name) {
    if (name != kVideo) {
        mf::log("DesktopAdPlugin: no ad named %s", name.c_str());
        return;
    }
    if (_mode == AdMode::Off) {
        mf::log("DesktopAdPlugin: ads are off, %s is not loaded", name.c_str());
        return;
    }
    mf::Director* director = mf::Director::getInstance();
    mf::Scheduler* scheduler = director->getScheduler();
    // A load in progress reports once; one whose timer was dropped (a reset of the director)
    // starts again.
    if (_loaded || (_loading && scheduler->isScheduled(kLoadKey, this))) {
        return;
    }
    _loading = true;
    // The frame number is kept so that the timer can tell a later frame from the one that asked,
    // even if the scheduler runs it in the same frame.
    _loadFrame = director->getTotalFrames();
    scheduler->schedule(
        [this](float) {
            // Never in the frame that asked: a retry from the failure report waits a frame.
            if (mf::Director::getInstance()->getTotalFrames() == _loadFrame) {
                return;
            }
            mf::Director::getInstance()->getScheduler()->unschedule(kLoadKey, this);
            reportLoad();
        },
        this, 0, mf::Scheduler::REPEAT_FOREVER, 0, false, kLoadKey);
}

void DesktopAdPlugin::reportLoad() {
    _loading = false;
    if (_mode == AdMode::Fail) {
        if (_listener != nullptr) {
            _listener->adViewDidFailToReceiveAdWithError(kVideo, "every load fails (--ads fail)");
        }
        return;
    }
    // The clip is drawn by the game; only its sound track comes from the pack, and the clip
    // still plays (silent) when the track cannot be read.
    mf::AudioEngine::preload(RewardClip::kSoundTrack, [](bool ok) {
        if (!ok) {
            mf::log("DesktopAdPlugin: %s cannot be loaded, the clip plays without sound",
                    RewardClip::kSoundTrack);
        }
    });
    // Set before the listener is told, so that a listener asking isAvailable from within the event
    // gets true. It does not wait for the sound track's result.
    _loaded = true;
    if (_listener != nullptr) {
        _listener->adViewDidReceiveAd(kVideo);
    }
}

void DesktopAdPlugin::show(const std::string& name) {
    if (name != kVideo || !isAvailable(name)) {
        mf::log("DesktopAdPlugin: %s is not ready to show", name.c_str());
        return;
    }
    mf::Scene* scene = mf::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        mf::log("DesktopAdPlugin: no running scene to show %s over", name.c_str());
        return;
    }
    RewardClip* clip = RewardClip::create([this](bool watched) { onClipDone(watched); });
    if (clip == nullptr) {
        mf::log("DesktopAdPlugin: the clip could not be built");
        return;
    }
    // Cleared when the showing starts, because cache returns at once while _loaded is true; the
    // request made on dismissal would otherwise load nothing.
    _loaded = false;
    _clip = clip;
    // The clip's own track takes the place of the screen's music while it plays.
    music()->StopBackGroundMusic();
    scene->addChild(clip, RewardClip::kZOrder);
    if (_listener != nullptr) {
        _listener->adViewWillPresentScreen(kVideo);
    }
}

void DesktopAdPlugin::onClipDone(bool watched) {
    // The local reference keeps the clip alive until this method returns, while clearing _clip
    // makes isShowing false before the listener hears anything.
    mf::RefPtr<RewardClip> ended = _clip;
    _clip.reset();
    music()->ResumeMusic();
    if (_listener == nullptr) {
        return;
    }
    // The reward comes before the dismissal events. A clip that was not watched reports the
    // dismissal alone.
    if (watched) {
        _listener->reward(kVideo, "cards", 1);
    }
    _listener->adViewWillDismissScreen(kVideo);
    _listener->adViewDidDismissScreen(kVideo);
}

DesktopAdPlugin* desktopAdPlugin() {
    return dynamic_cast<DesktopAdPlugin*>(AdPlugin::getInstance());
}

void installDesktopAdPlugin(AdMode mode) {
    // This neither sets a listener nor calls init, so both are left to the caller. The listener
    // should be set before a load reports: in Fail mode a report without one is lost, and nothing
    // then asks for a retry.
    AdPlugin::install(std::make_unique<DesktopAdPlugin>(mode));
}

/*
 * Supplies three sections of the state dump: the stored statistics, the rewarded video and the
 * modal layers on the screen. One function registers the writers, which read the live objects when
 * they are called and keep no state between calls. Each writes one complete value whatever it
 * finds, null or an empty list included, which keeps the surrounding JSON well formed.
 */
#include "ui/UiState.h"

#include <cmath>
#include <functional>

#include "engine/base/Json.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/script/StateDump.h"
#include "ui/AdDelegate.h"
#include "ui/AdPlugin.h"
#include "ui/DesktopAdPlugin.h"
#include "ui/ModelLayer.h"
#include "ui/Services.h"

namespace {

// Three decimals at most, like the rest of the dump.
void number(mf::StateDump::Writer& w, double v) {
    // 12.3456 becomes 12.346, while 480.0002 becomes 480 and is written as a whole number. From
    // 1e9 on, whole values go out as doubles too.
    const double r = std::round(v * 1000.0) / 1000.0;
    if (r == std::floor(r) && std::fabs(r) < 1e9) {
        w.Int64(static_cast<int64_t>(r));
    } else {
        w.Double(r);
    }
}

void writeModalLayers(mf::StateDump::Writer& w) {
    w.StartArray();
    // A named std::function, because the lambda has to call itself. A layer is written before its
    // children are visited, so one nested in another follows it in the list.
    const std::function<void(const mf::Node*)> walk = [&](const mf::Node* node) {
        if (const auto* layer = dynamic_cast<const ModelLayer*>(node)) {
            w.StartObject();
            w.Key("kind");
            if (layer->getModelNode() != nullptr) {
                w.String(layer->getModelNode()->typeName());
            } else {
                w.Null();
            }
            const mf::Rect r = layer->getModelRect();
            w.Key("rect");
            w.StartArray();
            number(w, r.origin.x);
            number(w, r.origin.y);
            number(w, r.size.width);
            number(w, r.size.height);
            w.EndArray();
            w.Key("hidden");
            w.Bool(!layer->isVisible());
            w.EndObject();
        }
        for (const mf::Node* child : node->getChildren()) {
            walk(child);
        }
    };
    if (const mf::Scene* scene = mf::Director::getInstance()->getRunningScene()) {
        walk(scene);
    }
    w.EndArray();
}

void writeRewardedVideo(mf::StateDump::Writer& w) {
    const DesktopAdPlugin* desktop = desktopAdPlugin();
    w.StartObject();
    w.Key("available");
    w.Bool(AdPlugin::getInstance()->isAvailable("video"));
    w.Key("showing");
    // Without a desktop plugin the video counts as not showing.
    w.Bool(desktop != nullptr && desktop->isShowing());
    w.Key("totalReward");
    w.Int(AdDelegate::getInstance()->getTotalReward());
    w.EndObject();
}

// The statistics as stored, with the win rate they give.
void writeStats(mf::StateDump::Writer& w) {
    const Statistics& stats = store()->GetStats();
    rapidjson::Document doc;
    if (!mf::json::parse(stats.text(), doc) || !doc.IsObject()) {
        w.Null();
        return;
    }
    // Added to the parsed copy, so the store is not changed. RapidJSON needs the document's own
    // allocator for a new member.
    doc.AddMember("winRate", stats.winRate(), doc.GetAllocator());
    doc.Accept(w);
}

}  // namespace

void registerUiStateDump() {
    mf::StateDump::addProvider("stats", writeStats);
    mf::StateDump::addProvider("rewardedVideo", writeRewardedVideo);
    mf::StateDump::addProvider("modalLayers", writeModalLayers);
}

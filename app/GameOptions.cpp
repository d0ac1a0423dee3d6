#include "app/GameOptions.h"

#include <charconv>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "board/Replay.h"
#include "daily/DailyDeal.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Options.h"
#include "levelmap/LevelSelect.h"
#include "model/GameCfg.h"
#include "model/Level.h"
#include "play/GameLayer.h"
#include "progress/ReplayStore.h"
#include "ui/AdPlugin.h"
#include "ui/Toast.h"

namespace {

bool parseLevel(const std::string& v, int& level) {
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, level);
    return ec == std::errc() && p == end && level >= 0 && level <= 899;
}

// Plays the replay in `path` when it fits its level as the pack has it now; otherwise says why
// (a log line, a toast over the map, and the exit code of a headless run) and plays nothing.
void runReplay(const std::string& path) {
    mf::Director* director = mf::Director::getInstance();
    replay::Replay r;
    std::string why;
    if (replay::Store::load(path, r, why)) {
        const std::string level =
            mf::FileUtils::getInstance()->getStringFromFile(CLevel::fileName(r.levelIndex + 1));
        why = replay::check(r, level, director->getWinSize());
    }
    if (why.empty()) {
        mf::log("replay %s: level %d, %d steps", path.c_str(), r.levelIndex + 1,
                int(r.steps.size()));
        director->runWithScene(GameLayer::replayScene(r, 1));
        return;
    }
    mf::log("replay %s: %s; not played", path.c_str(), why.c_str());
    director->setExitCode(replay::kUnfitExitCode);
    director->runWithScene(LevelSelect::scene());
    ToastNode::ShowToast(
        GameCfg::getInstance()->getText("replay_unfit", "This replay no longer fits its level"));
}

}  // namespace

void addGameOptions(mf::OptionParser& parser, AppDelegate& app) {
    parser.addOption(
        "--level", true, "open the play screen of the 0-based level N (0 to 899) directly",
        [&app](const std::string& v) {
            int level = 0;
            if (!parseLevel(v, level)) {
                return false;
            }
            app.setFirstScene(
                [level] { mf::Director::getInstance()->runWithScene(GameLayer::scene(level)); });
            return true;
        },
        "N");
    parser.addOption(
        "--daily", true, "open the play screen of the daily deal of that date directly",
        [&app](const std::string& v) {
            const std::optional<daily::Date> date = daily::parseDate(v);
            if (!date) {
                return false;
            }
            // The solver starts at once; the first scene waits for it if it must.
            daily::DailyDeals::instance().request(*date);
            app.setFirstScene(
                [d = *date] { mf::Director::getInstance()->runWithScene(dailyDealScene(d)); });
            return true;
        },
        "YYYY-MM-DD");
    parser.addOption(
        "--replay", true,
        "plays a replay file (the games kept in replays/ in the data directory); with "
        "--headless the run ends when it has played, with exit code 4 when it does not fit",
        [&app](const std::string& v) {
            if (v.empty()) {
                return false;
            }
            app.setFirstScene([v] { runReplay(v); });
            return true;
        },
        "FILE");
    parser.addOption("--map", false, "open the level map directly", [&app](const std::string&) {
        app.setFirstScene([] { mf::Director::getInstance()->runWithScene(LevelSelect::scene()); });
        return true;
    });
    parser.addOption(
        "--ads", true, "the rewarded video: on (default), off (never available) or fail",
        [](const std::string& v) {
            if (v == "on") {
                installDesktopAdPlugin(AdMode::On);
            } else if (v == "off") {
                installDesktopAdPlugin(AdMode::Off);
            } else if (v == "fail") {
                installDesktopAdPlugin(AdMode::Fail);
            } else {
                return false;
            }
            return true;
        },
        "on|off|fail");
}

/*
 * Adds the game's command-line options, each with a handler that returns false to refuse a value.
 * The handlers that choose a start screen only store a function through setFirstScene, which
 * AppDelegate runs once the render view exists. Each call replaces the one before, so the last
 * option handled decides. The ad option takes effect at once instead.
 */
#include "app/GameOptions.h"

#include <charconv>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "daily/DailyDeal.h"
#include "engine/director/Director.h"
#include "engine/platform/Options.h"
#include "levelmap/LevelSelect.h"
#include "play/GameLayer.h"
#include "ui/AdPlugin.h"

namespace {

// The whole text must be a number: "12" passes, while "12a" leaves p short of end, "900" is out of
// range, and an empty text or "+5" is an error for from_chars.
bool parseLevel(const std::string& v, int& level) {
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, level);
    return ec == std::errc() && p == end && level >= 0 && level <= 899;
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
            // The level is captured by value, because the function runs after this handler has
            // returned.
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
    // Takes no value, so the text passed in is ignored.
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

/*
 * Holds the words of the interface in one table and serves them in two ways: a lookup of a single
 * English text by key, and a whole JSON object of one language. Both walk the same table from its
 * start, so a new row reaches them without further code. The table is built once, on first use,
 * and is only read after that. Since both languages come from the same rows, their files have the
 * same keys in the same order.
 */
#include "tools/assetgen/data/Texts.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>
#include <cstring>

namespace assetgen::data {

// The rows hold bare pointers to string literals, which live as long as the program, so nothing is
// copied or freed. None of the three may be null, as the readers below compare them and measure
// their length.
const std::vector<UiText>& uiTexts() {
    // Both texts of a row must carry the same placeholders, though their order may differ where
    // they are named: "{month} {year}" becomes "{year}年{month}". The month and weekday rows are
    // lists split by single spaces, with 12 and 7 entries in either language. After a \x escape
    // the next character must not be a hex digit, or it would be read as part of the escape; here
    // a space follows.
    static const std::vector<UiText> all = {
        // Window, welcome and play screen.
        {"app_title", "Moonfold", "Moonfold"},
        {"play", "PLAY", "开始"},
        {"end", "END", "结束"},
        {"level_prefix", "Lv.", "Lv."},
        // Five more cards.
        {"cards_left_title", "%d CARDS LEFT", "还剩%d张牌"},
        {"more_message", "Take 5 more cards and play on!", "再拿5张牌，继续游戏！"},
        {"more_cards", "+5", "+5"},
        {"price", "50", "50"},
        {"more_continue", "CONTINUE", "继续"},
        {"more_free", "FREE", "免费"},
        {"video_title", "Moonfold \xE2\x80\x94 watch to earn 5 cards",
         "Moonfold \xE2\x80\x94 看完即得5张牌"},
        // Result screen.
        {"cards_left_suffix", " CARDS LEFT", "张牌未消除"},
        {"result_score", "SCORE", "得分"},
        {"result_map", "MAP", "地图"},
        {"next", "NEXT", "下一关"},
        {"retry", "RETRY", "重玩"},
        // Pause panel.
        {"pause_title", "PAUSED", "暂停"},
        {"pause_resume", "RESUME", "继续"},
        {"pause_restart", "RESTART", "重新开始"},
        {"pause_map", "MAP", "地图"},
        {"pause_leave_title", "LEAVE THIS LEVEL?", "离开本关？"},
        {"pause_leave_message", "This run will be lost.", "本局进度将会丢失。"},
        {"pause_leave", "LEAVE", "离开"},
        {"pause_stay", "STAY", "留下"},
        // Hints and the dead deal.
        {"dead_deal_title", "NO STAR LEFT", "无星可得"},
        {"dead_deal_message", "No line from here can still win a star.",
         "从这里走下去，已经赢不到星星了。"},
        {"dead_deal_searching", "Looking back for a way...", "正在往回寻找出路……"},
        {"dead_deal_none", "No earlier point can win one either.", "之前的每一步也都赢不到星星。"},
        {"dead_deal_undo", "UNDO %d", "撤销%d步"},
        {"dead_deal_play_on", "PLAY ON", "继续"},
        // Statistics panel.
        {"stats_title", "STATISTICS", "统计"},
        {"stats_games", "Games", "局数"},
        {"stats_wins", "Wins", "胜局"},
        {"stats_win_rate", "Win rate", "胜率"},
        {"stats_streak", "Win streak", "当前连胜"},
        {"stats_best_streak", "Best streak", "最长连胜"},
        {"stats_gold_earned", "Gold earned", "获得金币"},
        {"stats_gold_spent", "Gold spent", "花费金币"},
        {"stats_cards_played", "Cards played", "出牌数"},
        {"stats_combos", "Combos", "连击次数"},
        {"stats_best_combo", "Best combo", "最高连击"},
        {"stats_level", "Level", "关卡"},
        {"stats_plays", "Plays", "次数"},
        {"stats_best_score", "Best", "最高分"},
        {"stats_stars", "Stars", "星级"},
        {"stats_fewest", "Fewest", "最少剩牌"},
        {"stats_hints", "Hints", "提示"},
        {"stats_none", "No level played yet.", "还没有玩过任何关卡。"},
        {"stats_page", "%d / %d", "%d / %d"},
        // Accessibility page of the settings.
        {"access_title", "ACCESSIBILITY", "辅助功能"},
        {"access_fourColour", "Four-colour deck", "四色牌"},
        {"access_largeIndex", "Large card indices", "大号牌角"},
        {"access_shapes", "Obstacles marked by shape", "障碍物形状标记"},
        {"access_leftHanded", "Left-handed", "左手模式"},
        {"access_reducedMotion", "Reduced motion", "减少动态效果"},
        {"access_showPlayable", "Show playable cards", "显示可出的牌"},
        {"access_animSpeed", "Animation speed", "动画速度"},
        {"speed_slow", "SLOW", "慢"},
        {"speed_normal", "NORMAL", "正常"},
        {"speed_fast", "FAST", "快"},
        // Level map, prepare and unlock dialogs, toasts.
        {"pass_pre_level", "PASS PRE LEVEL PLEASE", "请先通过上一关"},
        {"tool_count", "x%d", "x%d"},
        {"prepare_best", "BEST SCORE", "最高分"},
        {"unlock_title", "LOCKED LEVEL", "关卡未解锁"},
        {"unlock_message", "Open it now for", "立即解锁需要"},
        {"unlock_start", "UNLOCK", "解锁"},
        // Exit and rate dialogs.
        {"exit_title", "LEAVE THE GAME?", "退出游戏？"},
        {"exit_message", "The moon will wait for you.", "月亮会等你回来。"},
        {"rate_title", "ENJOYING MOONFOLD?", "喜欢Moonfold吗？"},
        {"rate_message", "Rate the game and get 500 gold!", "为游戏评分，即可获得500金币！"},
        {"rate_later", "LATER", "以后再说"},
        // The daily deal and its calendar. "{month}" is the month's name, "{year}" the year.
        {"daily_button", "DAILY", "每日"},
        {"daily_month", "{month} {year}", "{year}年{month}"},
        {"daily_months",
         "JANUARY FEBRUARY MARCH APRIL MAY JUNE JULY AUGUST SEPTEMBER OCTOBER NOVEMBER DECEMBER",
         "1月 2月 3月 4月 5月 6月 7月 8月 9月 10月 11月 12月"},
        {"daily_weekdays", "MO TU WE TH FR SA SU", "一 二 三 四 五 六 日"},
        {"daily_par", "PAR %d", "目标分 %d"},
        {"daily_won", "WON %d", "已赢 %d"},
        {"daily_not_won", "NOT WON YET", "尚未赢下"},
        {"daily_dealing", "DEALING...", "发牌中……"},
        {"daily_replay", "REPLAY", "再玩一次"},
    };
    return all;
}

// A linear search, which is enough for a table this small. If a key stood there twice, the first
// row would win.
std::string english(const std::string& key) {
    for (const UiText& t : uiTexts()) {
        if (key == t.key) {
            return t.en;
        }
    }
    // A missing key does not stop the run: the message names it, and the key then stands in for
    // the text, where it is easy to spot.
    std::fprintf(stderr, "assetgen: no text for key %s\n", key.c_str());
    return key;
}

// Writes one member per row in table order. Keys are not checked for duplicates, so a repeated one
// would appear twice in the object.
std::string languageFile(bool chinese) {
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    w.StartObject();
    for (const UiText& t : uiTexts()) {
        const char* s = chinese ? t.ch : t.en;
        w.Key(t.key);
        // The length is in bytes, not characters: "开始" counts 6 in UTF-8. The writer passes such
        // bytes through as they are and escapes only what JSON requires, such as quotes.
        w.String(s, static_cast<rapidjson::SizeType>(std::strlen(s)));
    }
    w.EndObject();
    // Taken only after EndObject, when the object is closed and the buffer holds the complete
    // text; the newline ends the file's last line.
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

}  // namespace assetgen::data

/*
 * Describes the game's dialogs, header widgets and map items as layout documents built in code.
 * Small helpers make styled texts, panels and buttons; one function per screen places them under a
 * root, and layouts() pairs each result with its file name. Nodes are plain values: add() stores a
 * copy, so a node must be complete, children included, before it is added to its parent. Siblings
 * that overlap get a z so that numbers and titles stay above the panel. Most positions are derived
 * from the panel's width and height, so changing a size moves its centred parts too.
 */
#include "tools/assetgen/data/Layouts.h"

#include <cmath>

#include "tools/assetgen/data/Texts.h"

namespace assetgen::data {

namespace {

const char* const kTitleFont = "fonts/Borghs_Normal.ttf";
const char* const kBodyFont = "fonts/Fitzgerald_Regular.ttf";

constexpr std::array<int, 4> kGold = {255, 214, 102, 255};
constexpr std::array<int, 4> kMoonlight = {234, 230, 255, 255};
constexpr std::array<int, 4> kWhite = {255, 255, 255, 255};
constexpr std::array<int, 4> kLockedGrey = {150, 156, 196, 255};
constexpr std::array<int, 5> kDarkOutline = {40, 24, 72, 255, 2};
constexpr std::array<int, 5> kNightOutline = {30, 18, 60, 255, 3};

// The dialog panels carry a title ribbon along their top edge; its middle lies this far below
// the panel's top.
constexpr double kRibbonDown = 32;

// A text with words of the localization table.
LayoutNode words(std::string name, const std::string& key, const char* font, double size,
                 std::array<int, 4> colour) {
    // The node holds both the English words and their key, so the file has readable text as well
    // as the link to the table.
    LayoutNode n = text(std::move(name), english(key), font, size, colour);
    n.textKey = key;
    return n;
}

// The panel child "bk" that gives a widget its size, filling (0, 0) to (w, h).
LayoutNode panel(std::string image, double w, double h) {
    LayoutNode n = imageView("bk", std::move(image));
    n.size = std::array<double, 2>{w, h};
    // The position is the panel's middle: a 520 x 320 panel goes to (260, 160) and so covers the
    // root from corner to corner.
    return n.at(w / 2, h / 2);
}

// The root's name is empty, so toJson() writes no name for it; the size is the area in which the
// children are placed.
LayoutNode root(double w, double h) {
    LayoutNode n = node("");
    n.size = std::array<double, 2>{w, h};
    return n;
}

// A 200 x 76 button with a title in its middle.
LayoutNode titledButton(std::string name, const std::string& picture, const std::string& key) {
    // The picture is given without its extension: "common/btn_cancel" yields
    // "common/btn_cancel.png" and, for the pressed look, "common/btn_cancel_p.png".
    LayoutNode b = button(std::move(name), picture + ".png", picture + "_p.png");
    b.text = english(key);
    b.textKey = key;
    b.font = kTitleFont;
    b.fontSize = 30;
    b.textColor = kWhite;
    b.outline = kDarkOutline;
    return b;
}

LayoutNode closeButton(std::string name, double x, double y) {
    return button(std::move(name), "common/btn_close.png", "common/btn_close_p.png").at(x, y);
}

// Like hidden(), scaled() and onTop() below, takes its node by value and returns the changed copy,
// so the calls can be nested in one expression. The node passed in stays as it was; a result that
// isn't used is lost.
LayoutNode turned(LayoutNode n, double degrees) {
    n.rotation = degrees;
    return n;
}

LayoutNode hidden(LayoutNode n) {
    n.visible = false;
    return n;
}

LayoutNode scaled(LayoutNode n, double s) {
    n.scale = std::array<double, 2>{s, s};
    return n;
}

LayoutNode onTop(LayoutNode n, int z) {
    n.z = z;
    return n;
}

// The animated logo of the welcome screen; the root is the logo's centre.
LayoutDocument logo() {
    LayoutNode r = node("");
    // The two cards mirror each other: the same distance from the centre and opposite turns. The
    // bat, the word and the last picture then stack above them through z 1 to 3.
    r.add(turned(sprite("card_left", "login/card_left.png").at(-300, 10), -12));
    r.add(turned(sprite("card_right", "login/card_right.png").at(300, 10), 12));
    r.add(onTop(sprite("bat", "login/bat.png").at(0, 140), 1));
    r.add(onTop(sprite("solitaire", "login/solitaire.png").at(0, 0), 2));
    r.add(onTop(sprite("zorve_4", "login/zorve_4.png").at(0, -108), 3));
    return {r, std::nullopt};
}

LayoutDocument exitDialog() {
    const double w = 520, h = 320;
    LayoutNode r = root(w, h);
    r.add(panel("login/exit_bk.png", w, h));
    LayoutNode title = words("txt_title", "exit_title", kTitleFont, 32, kGold);
    title.outline = kNightOutline;
    // With h = 320 the title sits at 288, on the middle of the ribbon.
    r.add(title.at(w / 2, h - kRibbonDown));
    r.add(words("txt_message", "exit_message", kBodyFont, 28, kMoonlight).at(w / 2, 178));
    // The buttons keep equal margins: 140 from the left edge, and 520 - 380 = 140 from the right.
    r.add(button("btn_no", "common/btn_no.png", "common/btn_no_p.png").at(140, 72));
    r.add(button("btn_yes", "common/btn_yes.png", "common/btn_yes_p.png").at(380, 72));
    return {r, std::nullopt};
}

LayoutDocument rateDialog() {
    const double w = 540, h = 340;
    LayoutNode r = root(w, h);
    r.add(panel("map/rate_bk.png", w, h));
    LayoutNode title = words("txt_title", "rate_title", kTitleFont, 28, kGold);
    title.outline = kNightOutline;
    r.add(title.at(w / 2, h - kRibbonDown));
    r.add(words("txt_message", "rate_message", kBodyFont, 26, kMoonlight).at(w / 2, 192));
    // Again equal margins: 150 on the left and 540 - 390 = 150 on the right.
    r.add(titledButton("btn_cancel", "common/btn_cancel", "rate_later").at(150, 76));
    r.add(button("btn_rate", "common/btn_rate.png", "common/btn_rate_p.png").at(390, 76));
    return {r, std::nullopt};
}

LayoutDocument headerScore() {
    const double w = 240, h = 64;
    LayoutNode r = root(w, h);
    r.add(panel("game/header_score.png", w, h));
    LayoutNode t = text("txt", "0", kTitleFont, 34, kGold);
    t.outline = kDarkOutline;
    r.add(onTop(t.at(w / 2, h / 2), 1));
    return {r, std::nullopt};
}

LayoutDocument headerRight() {
    const double w = 180, h = 60;
    LayoutNode r = root(w, h);
    r.add(panel("game/header_right.png", w, h));
    // The panel's coin sits at its left; the number fills the rest.
    LayoutNode t = text("txt", "0", kTitleFont, 30, kGold);
    t.outline = kDarkOutline;
    r.add(onTop(t.at(110, h / 2), 1));
    return {r, std::nullopt};
}

// A count badge in the lower right corner of a 78 x 78 tool control, with its text "txt".
void addCount(LayoutNode& control) {
    control.add(onTop(imageView("badge", "common/badge.png").at(66, 14), 1));
    LayoutNode t = text("txt", "0", kTitleFont, 18, kWhite);
    t.outline = std::array<int, 5>{40, 24, 72, 255, 1};
    control.add(onTop(t.at(66, 14), 2));
}

LayoutDocument headerLeft() {
    const double w = 250, h = 84;
    LayoutNode r = root(w, h);
    r.add(panel("game/header_left.png", w, h));
    LayoutNode refresh = button("btn_refresh", "game/btn_refresh.png", "game/btn_refresh_p.png");
    // The badge must be attached before the next line, because the root receives a copy of the
    // button as it is then.
    addCount(refresh);
    r.add(onTop(refresh.at(78, 44), 1));
    // A check box, not a button, because it has an on state with a picture of its own.
    LayoutNode remove = checkBox("check_remove", "game/btn_remove.png", "game/btn_remove_p.png",
                                 "game/btn_remove_on.png");
    addCount(remove);
    r.add(onTop(remove.at(180, 44), 1));
    return {r, std::nullopt};
}

LayoutDocument goldLabel() {
    const double w = 210, h = 56;
    LayoutNode r = root(w, h);
    r.add(panel("common/gold.png", w, h));
    // The coin is part of the panel at its left; the number is outlined by the game.
    r.add(onTop(text("txt_num", "0", kTitleFont, 30, kGold).at(124, h / 2), 1));
    return {r, std::nullopt};
}

LayoutDocument moreCard() {
    const double w = 600, h = 420;
    LayoutNode r = root(w, h);
    r.add(panel("game/more_card_bk.png", w, h));
    // The dialog writes the count into the title; the words here only show its look.
    LayoutNode title = text("title", "5 CARDS LEFT", kTitleFont, 32, kGold);
    r.add(onTop(title.at(w / 2, h - kRibbonDown), 1));
    r.add(words("txt_message", "more_message", kBodyFont, 26, kMoonlight).at(w / 2, 316));
    // Five card backs fanned out, and the number of cards on offer beside them.
    for (int i = 0; i < 5; ++i) {
        const double deg = (i - 2) * 14.0;
        const double a = deg * 3.14159265358979 / 180;
        LayoutNode back = scaled(sprite("card_back_" + std::to_string(i + 1), "revers-1.png"), 0.6);
        r.add(turned(back, deg).at(w / 2 - 50 + 120 * std::sin(a), 100 + 120 * std::cos(a)));
    }
    r.add(onTop(words("card_num", "more_cards", kTitleFont, 52, kGold).at(w / 2 + 110, 206), 1));
    // Price above the continue button, the word "free" above the video button.
    r.add(imageView("coin", "common/coin.png").at(132, 150));
    r.add(words("coin_num", "price", kTitleFont, 36, kGold).at(186, 150));
    r.add(words("txt_free", "more_free", kTitleFont, 30, kMoonlight).at(435, 150));
    LayoutNode go = button("btn_continue", "common/btn_continue.png", "common/btn_continue_p.png");
    // Children of a button are placed from its lower left corner, so (100, 38) is the middle of a
    // 200 x 76 picture.
    go.add(words("txt_start", "more_continue", kTitleFont, 26, kWhite).at(100, 38));
    r.add(go.at(165, 76));
    r.add(button("btn_ad", "common/btn_ad.png", "common/btn_ad_p.png").at(435, 76));
    r.add(onTop(closeButton("btn_cancel", w - 30, h - 30), 2));
    return {r, std::nullopt};
}

LayoutDocument gameResult() {
    const double w = 620, h = 460;
    LayoutNode r = root(w, h);
    r.add(panel("game/game_result_bk.png", w, h));
    LayoutNode title = text("txt_title", "Lv.1", kTitleFont, 34, kGold);
    title.outline = kNightOutline;
    r.add(onTop(title.at(w / 2, h - kRibbonDown), 1));
    // The outer stars lean away from each other at equal distances from the middle; the centre one
    // is 20 higher and 15 percent larger.
    r.add(turned(imageView("star_1", "map/star_null.png").at(w / 2 - 104, 318), -12));
    r.add(scaled(imageView("star_2", "map/star_null.png").at(w / 2, 338), 1.15));
    r.add(turned(imageView("star_3", "map/star_null.png").at(w / 2 + 104, 318), 12));
    // Starts hidden because it lies over the stars' area: the win look is what the file shows, and
    // the failure look has to be switched on.
    LayoutNode fail = hidden(text("txt_fail", "3 CARDS LEFT", kTitleFont, 38, kMoonlight));
    fail.outline = kNightOutline;
    r.add(fail.at(w / 2, 324));
    r.add(words("txt_score", "result_score", kTitleFont, 26, kMoonlight).at(w / 2, 246));
    // The two numbers share one spot, with the silver one hidden, so just one of them should be
    // visible at a time.
    r.add(textAtlas("num_success", "0", {"common/num_gold.png", 30, 42, "0"}).at(w / 2, 196));
    r.add(
        hidden(textAtlas("num_fail", "0", {"common/num_silver.png", 30, 42, "0"})).at(w / 2, 196));
    r.add(titledButton("btn_cancel", "common/btn_cancel", "result_map").at(w / 2 - 130, 78));
    LayoutNode next = button("btn_end", "common/btn_continue.png", "common/btn_continue_p.png");
    next.add(text("txt_end", english("next"), kTitleFont, 30, kWhite).at(100, 38));
    r.add(next.at(w / 2 + 130, 78));
    return {r, std::nullopt};
}

// A level button face centred on the root; its unlock animation shakes the padlock off, squeezes
// the face and lets it bounce back, which is when the reward is given ("bounce").
LayoutDocument mapItem() {
    constexpr double kLockScale = 0.75;
    LayoutNode r = node("");
    // Of the parts below, only the "level_lock" number starts visible. The face, the other two
    // numbers, the stars and the padlock are hidden, so whoever loads the item must show those
    // that fit the level's state.
    LayoutNode icon = imageView("map_icon", "map/map_item.png");
    icon.size = std::array<double, 2>{96, 96};
    r.add(hidden(icon));
    LayoutNode lockedNumber = text("level_lock", "1", kTitleFont, 34, kLockedGrey);
    lockedNumber.outline = kDarkOutline;
    r.add(onTop(lockedNumber.at(0, 4), 1));
    LayoutNode passedNumber = text("level_unlock", "1", kTitleFont, 34, kGold);
    passedNumber.outline = kDarkOutline;
    r.add(onTop(hidden(passedNumber).at(0, 4), 1));
    LayoutNode openNumber = text("level_action", "1", kTitleFont, 34, kWhite);
    openNumber.outline = std::array<int, 5>{20, 90, 10, 255, 2};
    r.add(onTop(hidden(openNumber).at(0, 4), 1));
    // Makes star_0 to star_3 at the same place, one picture for each result from no star to three;
    // they are alternatives, not a row.
    for (int s = 0; s <= 3; ++s) {
        const std::string n = std::to_string(s);
        r.add(onTop(hidden(sprite("star_" + n, "map/stars_" + n + ".png")).at(0, -50), 2));
    }
    // The padlock hangs on the ring's upper right, clear of the level number.
    r.add(onTop(scaled(hidden(sprite("lock", "map/lock.png")), kLockScale).at(50, 46), 3));

    Timeline t;
    // At the default 60 frames per second, 48 frames last 0.8 seconds.
    t.duration = 48;
    // The swings shrink from 18 to 12 degrees and end upright at frame 16, where the growing and
    // fading of the next tracks begin.
    t.tracks.push_back({"lock",
                        "rotation",
                        {{0, {0}, "sineInOut"},
                         {4, {-18}, "sineInOut"},
                         {8, {18}, "sineInOut"},
                         {12, {-12}, "sineInOut"},
                         {16, {0}, "linear"}}});
    // The keys repeat the node's own scale of 0.75, since a track starting at 1 would make the
    // padlock jump. It grows to 1.8 * 0.75 = 1.35 by frame 26, while the opacity track takes it to
    // 0.
    t.tracks.push_back({"lock",
                        "scale",
                        {{0, {kLockScale, kLockScale}, "linear"},
                         {16, {kLockScale, kLockScale}, "sineOut"},
                         {26, {1.8 * kLockScale, 1.8 * kLockScale}}}});
    t.tracks.push_back(
        {"lock", "opacity", {{0, {255}, "linear"}, {16, {255}, "sineIn"}, {26, {0}}}});
    // The layout hides the padlock, so frame 0 must show it for the shake to be seen; at frame 26,
    // when it has faded out, it is hidden again.
    t.tracks.push_back({"lock", "visible", {{0, {1}, "step"}, {26, {0}, "step"}}});
    // The empty name addresses the root, so face, number and stars are squeezed as one. The scale
    // holds until the shake ends, dips to 0.82, overshoots to 1.18 and settles at 1, leaving the
    // item at its normal size.
    t.tracks.push_back({"",
                        "scale",
                        {{0, {1, 1}, "linear"},
                         {16, {1, 1}, "sineIn"},
                         {24, {0.82, 0.82}, "backOut"},
                         {34, {1.18, 1.18}, "bounceOut"},
                         {48, {1, 1}}}});
    // Shares frame 34 with the 1.18 key above; if that key moves, the event has to move with it.
    t.events.push_back({34, "bounce"});
    return {r, t};
}

// The pointer over the open level; its tip (the picture's bottom centre) is the root. The
// timeline bobs it and ends where it starts, so it loops without a jump.
LayoutDocument hintPointer() {
    LayoutNode r = node("");
    LayoutNode p = sprite("pointer", "map/hintpointer.png");
    // Anchored at the bottom centre, the picture stretches upwards and sideways from its tip, so
    // the scale track doesn't shift the tip off the root.
    p.anchor = std::array<double, 2>{0.5, 0};
    r.add(p);
    Timeline t;
    t.duration = 60;
    t.tracks.push_back({"pointer",
                        "position",
                        {{0, {0, 0}, "sineInOut"}, {30, {0, 18}, "sineInOut"}, {60, {0, 0}}}});
    // Wide and flat at the bottom of the bob, slim and tall at its top of 18. The first and last
    // keys are equal here too, as the loop needs.
    t.tracks.push_back(
        {"pointer",
         "scale",
         {{0, {1.06, 0.94}, "sineInOut"}, {30, {0.97, 1.03}, "sineInOut"}, {60, {1.06, 0.94}}}});
    return {r, t};
}

LayoutDocument prepare() {
    const double w = 540, h = 380;
    LayoutNode r = root(w, h);
    r.add(panel("map/prepare_bk.png", w, h));
    r.add(onTop(text("txt_title", "Lv.1", kTitleFont, 34, kGold).at(w / 2, h - kRibbonDown), 1));
    // The same star arrangement as on the result panel, a little tighter: 100 to each side, with
    // the middle one 16 higher.
    r.add(turned(imageView("star_1", "map/star_null.png").at(w / 2 - 100, 244), -12));
    r.add(scaled(imageView("star_2", "map/star_null.png").at(w / 2, 260), 1.1));
    r.add(turned(imageView("star_3", "map/star_null.png").at(w / 2 + 100, 244), 12));
    r.add(words("txt_best", "prepare_best", kBodyFont, 24, kMoonlight).at(w / 2, 170));
    r.add(text("txt_score", "0", kTitleFont, 36, kGold).at(w / 2, 130));
    r.add(titledButton("btn_continue", "common/btn_continue", "play").at(w / 2, 56));
    r.add(onTop(closeButton("btn_cancel", w - 30, h - 30), 2));
    return {r, std::nullopt};
}

LayoutDocument unlock() {
    const double w = 540, h = 360;
    LayoutNode r = root(w, h);
    r.add(panel("map/unlock_bk.png", w, h));
    // Placed above the panel by its z, with the title on the ribbon at 360 - 32 = 328.
    r.add(
        onTop(words("title", "unlock_title", kTitleFont, 32, kGold).at(w / 2, h - kRibbonDown), 1));
    r.add(imageView("lock_big", "map/lock_big.png").at(140, 196));
    r.add(words("txt_message", "unlock_message", kBodyFont, 26, kMoonlight).at(350, 232));
    r.add(imageView("coin", "common/coin.png").at(310, 172));
    r.add(words("coin_num", "price", kTitleFont, 40, kGold).at(372, 172));
    r.add(button("btn_continue", "common/btn_continue.png", "common/btn_continue_p.png")
              .at(w / 2, 62));
    // The button's title is a sibling drawn above it, so the dialog can outline it by name.
    r.add(onTop(words("txt_start", "unlock_start", kTitleFont, 30, kWhite).at(w / 2, 62), 1));
    r.add(onTop(closeButton("btn_cancel", w - 30, h - 30), 2));
    return {r, std::nullopt};
}

// The settings strip: home, sound, music, the statistics and the accessibility page in a row,
// home nearest the settings button.
LayoutDocument settings() {
    LayoutNode r = node("");
    LayoutNode btns = imageView("btns", "common/setting_bk.png");
    // Anchored at its lower left corner, the strip extends right and up from the root's origin,
    // and its 460 x 96 area matches the size given to the root.
    btns.anchor = std::array<double, 2>{0, 0};
    btns.size = std::array<double, 2>{460, 96};
    // The five controls stand 90 apart, from 50 to 410, which leaves 50 at either end of the 460
    // wide strip.
    btns.add(button("btn_home", "common/btn_home.png", "common/btn_home_p.png").at(50, 48));
    // The mark is the "off" picture, so a checked box shows the sound as off. Code that reads or
    // sets the box has to keep to that sense; the music box works alike.
    btns.add(checkBox("check_sound", "common/check_sound.png", "common/check_sound.png",
                      "common/check_sound_off.png")
                 .at(140, 48));
    btns.add(checkBox("check_music", "common/check_music.png", "common/check_music.png",
                      "common/check_music_off.png")
                 .at(230, 48));
    btns.add(button("btn_stats", "common/btn_stats.png", "common/btn_stats_p.png").at(320, 48));
    btns.add(button("btn_access", "common/btn_access.png", "common/btn_access_p.png").at(410, 48));
    r.add(btns);
    r.size = std::array<double, 2>{460, 96};
    return {r, std::nullopt};
}

}  // namespace

std::vector<std::pair<std::string, LayoutDocument>> layouts() {
    // The names are paths relative to the output folder and must differ, since a second document
    // of the same name would overwrite the first. A new layout function has no effect until it is
    // listed here.
    return {
        {"login/logo.csb", logo()},
        {"login/exit.csb", exitDialog()},
        {"map/rate.csb", rateDialog()},
        {"game/header_score.csb", headerScore()},
        {"game/header_right.csb", headerRight()},
        {"game/header_left.csb", headerLeft()},
        {"common/gold.csb", goldLabel()},
        {"game/more_card.csb", moreCard()},
        {"game/game_result.csb", gameResult()},
        {"map/map_item.csb", mapItem()},
        {"map/hintpointer.csb", hintPointer()},
        {"map/prepare.csb", prepare()},
        {"map/unlock.csb", unlock()},
        {"common/setting.csb", settings()},
    };
}

}  // namespace assetgen::data

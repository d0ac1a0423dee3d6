/*
 * Builds a fixed grid of labels once and refills it with statistics from the store as the pages
 * turn. init() lays out the frame, the overall counters, the empty cells and the arrows, collects
 * the numbers of the played levels and then shows page 0, which needs these in place. The arrows
 * call showPage() with the current page plus or minus one; it clamps the number and rewrites the
 * cells. While the panel is in the scene a file-wide pointer names it, and through that pointer
 * the state dump reports the page and its levels.
 */
#include "ui/StatsPanel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/script/StateDump.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "model/GameCfg.h"
#include "ui/ModelLayer.h"
#include "ui/Services.h"

namespace {

constexpr int kColumns = 7;
// Column centres. The same index picks the heading in init(), the x here and the cell text in
// showPage(), so the three lists must keep one order.
constexpr float kColumnX[kColumns] = {70, 150, 220, 300, 380, 460, 540};
constexpr float kHeaderY = 192;
constexpr float kFirstRowY = 166;
// Rows go down from the first: row 4 stands at 166 - 4 * 26 = 62, which leaves room for the page
// line at y 34.
constexpr float kRowStep = 26;
const mf::Color4B kValueColour{255, 214, 120, 255};

// Set in onEnter() and cleared in onExit(); it does not own the panel.
StatsPanel* g_shown = nullptr;

std::string withNumbers(const std::string& format, int a, int b) {
    // The format comes from the pack's text file: only "%d" is taken from it, never as a
    // format string, so a broken text cannot read past the arguments.
    std::string out;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // The first two marks take a and b in order: "%d / %d" with 2 and 5 gives "2 / 5". A third
        // mark, or a lone percent sign at the end, is copied as it stands. The extra ++i skips the
        // letter of the mark.
        if (format.compare(i, 2, "%d") == 0 && used < 2) {
            out += std::to_string(used++ == 0 ? a : b);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void writeShown(mf::StateDump::Writer& w) {
    const StatsPanel* p = StatsPanel::shown();
    if (p == nullptr) {
        w.Null();
        return;
    }
    w.StartObject();
    w.Key("page");
    w.Int(p->getPage());
    w.Key("pages");
    w.Int(p->getPageCount());
    w.Key("levels");
    w.StartArray();
    const auto& levels = p->getLevels();
    // With 7 levels, page 1 starts at index 5 and stops at min(7, 10) = 7, so two levels are
    // written. They are the stored numbers, one less than the table shows.
    const size_t first = size_t(p->getPage()) * StatsPanel::kRowsPerPage;
    for (size_t i = first; i < std::min(levels.size(), first + StatsPanel::kRowsPerPage); ++i) {
        w.Int(levels[i]);
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

StatsPanel* StatsPanel::create() {
    return mf::createRef<StatsPanel>();
}

StatsPanel* StatsPanel::shown() {
    return g_shown;
}

ModelLayer* StatsPanel::open(mf::Node* host, int z) {
    StatsPanel* panel = create();
    ModelLayer* layer = ModelLayer::create();
    if (panel == nullptr || layer == nullptr || host == nullptr) {
        mf::log("StatsPanel: the statistics panel could not be made");
        return nullptr;
    }
    const mf::Size win = winSize();
    // The panel is anchored at its middle, so half the window size centres it. It goes into the
    // layer first, so the layer joins the host with its content in place.
    layer->addModelNode(panel, mf::Vec2(win.width / 2, win.height / 2));
    host->addChild(layer, z);
    return layer;
}

bool StatsPanel::init() {
    if (!mf::Node::init()) {
        return false;
    }
    setName("stats_panel");
    setContentSize(mf::Size(kWidth, kHeight));
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    if (mf::ui::ImageView* bk = mf::ui::ImageView::create("game/more_card_bk.png")) {
        bk->setContentSize(mf::Size(kWidth, kHeight));
        bk->setPosition(mf::Vec2(kWidth / 2, kHeight / 2));
        addChild(bk);
    }
    addLabel(GameCfg::text("stats_title", "STATISTICS"), kWidth / 2, kHeight - 30, 28, 0.5f);
    if (auto* close = mf::ui::Button::create("common/btn_close.png", "common/btn_close_p.png")) {
        close->setName("btn_close");
        close->setScale(0.8f);
        close->setPosition(mf::Vec2(kWidth - 34, kHeight - 34));
        close->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
            if (type == mf::ui::TouchEventType::BEGAN) {
                sound()->PlayButton();
            } else if (type == mf::ui::TouchEventType::ENDED && getParent() != nullptr) {
                // The layer goes at the end of the frame: this button is still on the stack.
                mf::Node* layer = getParent();
                // retain() has to come before autorelease(): the pool's later release balances it,
                // and the removal below does not drop the last reference.
                layer->retain();
                layer->autorelease();
                layer->removeFromParentAndCleanup(true);
            }
        });
        addChild(close);
    }
    addOverall();

    const char* heads[kColumns][2] = {
        {"stats_level", "Level"},     {"stats_plays", "Plays"}, {"stats_wins", "Wins"},
        {"stats_best_score", "Best"}, {"stats_stars", "Stars"}, {"stats_fewest", "Fewest"},
        {"stats_hints", "Hints"},
    };
    for (int c = 0; c < kColumns; ++c) {
        addLabel(GameCfg::text(heads[c][0], heads[c][1]), kColumnX[c], kHeaderY, 16, 0.5f);
    }
    for (int r = 0; r < kRowsPerPage; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            mf::Label* cell = addLabel("", kColumnX[c], kFirstRowY - kRowStep * float(r), 17, 0.5f);
            if (cell != nullptr) {
                cell->setTextColor(kValueColour);
            }
            // A label that could not be made is stored too, as nullptr, so that a cell stays at
            // index r * 7 + c: row 2, column 3 is 17.
            _rows.push_back(cell);
        }
    }
    _empty =
        addLabel(GameCfg::text("stats_none", "No level played yet."), kWidth / 2, 120, 18, 0.5f);
    _prev = addPageButton("btn_prev", "<", 200, -1);
    _next = addPageButton("btn_next", ">", 400, 1);
    _pageLabel = addLabel("", kWidth / 2, 34, 18, 0.5f);

    // The list of levels is fixed here, while showPage() looks their numbers up in the store at
    // each turn. Entries without a game are left out.
    for (const auto& [level, s] : store()->GetStats().levels()) {
        if (s.plays > 0) {
            _levels.push_back(level);
        }
    }
    // Comes last, because it reads the level list and writes to the cells, the arrows and the page
    // line.
    showPage(0);
    return true;
}

// anchorX says what x means: 0 the left edge, 0.5 the middle, 1 the right edge. The result is
// nullptr when no label could be made, so code that uses it has to check.
mf::Label* StatsPanel::addLabel(const std::string& words, float x, float y, float size,
                                float anchorX) {
    mf::Label* l =
        mf::Label::createWithTTF(words, GameCfg::getInstance()->getFontNameBorghs(), size);
    if (l == nullptr) {
        return nullptr;
    }
    l->setAnchorPoint(mf::Vec2(anchorX, 0.5f));
    l->setPosition(x, y);
    addChild(l);
    return l;
}

void StatsPanel::addOverall() {
    const Statistics& s = store()->GetStats();
    const struct {
        const char* key;
        const char* english;
        std::string value;
    } items[] = {
        {"stats_games", "Games", std::to_string(s.games)},
        {"stats_wins", "Wins", std::to_string(s.wins)},
        {"stats_win_rate", "Win rate", std::to_string(s.winRate()) + "%"},
        {"stats_streak", "Win streak", std::to_string(s.streak)},
        {"stats_best_streak", "Best streak", std::to_string(s.bestStreak)},
        {"stats_gold_earned", "Gold earned", std::to_string(s.goldEarned)},
        {"stats_gold_spent", "Gold spent", std::to_string(s.goldSpent)},
        {"stats_cards_played", "Cards played", std::to_string(s.cardsPlayed)},
        {"stats_combos", "Combos", std::to_string(s.combos)},
        {"stats_best_combo", "Best combo", std::to_string(s.bestCombo)},
    };
    constexpr int kPerColumn = 5;
    for (int i = 0; i < int(std::size(items)); ++i) {
        // Five items to a column. Item 7 goes to the right column, third row: x 320, y 420 - 100 -
        // 2 * 24 = 272, and its value ends at x 550.
        const float left = i < kPerColumn ? 50 : 320;
        const float y = kHeight - 100 - 24 * float(i % kPerColumn);
        addLabel(GameCfg::text(items[i].key, items[i].english), left, y, 18, 0);
        if (mf::Label* v = addLabel(items[i].value, left + 230, y, 18, 1)) {
            v->setTextColor(kValueColour);
        }
    }
}

mf::ui::Button* StatsPanel::addPageButton(const char* name, const char* title, float x, int step) {
    mf::ui::Button* b = mf::ui::Button::create("game/btn_end.png", "game/btn_end_p.png");
    if (b == nullptr) {
        return nullptr;
    }
    b->setName(name);
    b->setTitleText(title);
    b->setTitleFontName(GameCfg::getInstance()->getFontNameBorghs());
    b->setTitleFontSize(26);
    b->setTitleColor(mf::Color3B{184, 187, 218});
    b->setScale(0.6f);
    b->setPosition(mf::Vec2(x, 34));
    b->addTouchEventListener([this, step](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            sound()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            // Needs no range check: showPage() clamps a step past either end, which shows the same
            // page again.
            showPage(_page + step);
        }
    });
    addChild(b);
    return b;
}

int StatsPanel::getPageCount() const {
    // Rounds up: 5 levels give (5 + 4) / 5 = 1 page and 6 give 2. An empty list still counts as
    // one page, which keeps the upper bound of the clamp in showPage() from going below zero.
    return std::max(1, int((_levels.size() + kRowsPerPage - 1) / kRowsPerPage));
}

void StatsPanel::showPage(int page) {
    _page = std::clamp(page, 0, getPageCount() - 1);
    const Statistics& stats = store()->GetStats();
    const std::string prefix = GameCfg::text("level_prefix", "Lv.");
    for (int r = 0; r < kRowsPerPage; ++r) {
        const size_t i = size_t(_page) * kRowsPerPage + size_t(r);
        const bool used = i < _levels.size();
        // Rows past the end of the list are filled with empty strings, so a short last page does
        // not keep text from the page before.
        const LevelStats s = used ? stats.level(_levels[i]) : LevelStats{};
        const std::string cells[kColumns] = {
            used ? prefix + std::to_string(_levels[i] + 1) : "",
            used ? std::to_string(s.plays) : "",
            used ? std::to_string(s.wins) : "",
            used ? std::to_string(s.bestScore) : "",
            used ? std::to_string(s.bestStars) : "",
            used && s.fewestLeft >= 0 ? std::to_string(s.fewestLeft) : (used ? "-" : ""),
            used ? std::to_string(s.hints) : "",
        };
        for (int c = 0; c < kColumns; ++c) {
            if (mf::Label* cell = _rows[size_t(r * kColumns + c)]) {
                cell->setString(cells[c]);
            }
        }
    }
    if (_empty != nullptr) {
        _empty->setVisible(_levels.empty());
    }
    // A single page needs neither arrows nor a page line.
    const bool paged = getPageCount() > 1;
    for (mf::ui::Button* b : {_prev, _next}) {
        if (b != nullptr) {
            b->setVisible(paged);
        }
    }
    if (_pageLabel != nullptr) {
        _pageLabel->setVisible(paged);
        // Pages count from 0 inside and from 1 on the screen.
        _pageLabel->setString(
            withNumbers(GameCfg::text("stats_page", "%d / %d"), _page + 1, getPageCount()));
    }
}

void StatsPanel::onEnter() {
    mf::Node::onEnter();
    g_shown = this;
    mf::StateDump::addProvider("statsPanel", writeShown);
}

void StatsPanel::onExit() {
    // If another panel has entered in the meantime, the pointer and the provider serve that one
    // and must stay.
    if (g_shown == this) {
        g_shown = nullptr;
        mf::StateDump::removeProvider("statsPanel");
    }
    mf::Node::onExit();
}

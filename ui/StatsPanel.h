#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace mf {
class Label;
namespace ui {
class Button;
}
}  // namespace mf

class ModelLayer;

// The statistics panel: the overall counters, and the levels played so far, a page of them
// at a time (the arrows turn the pages). It shows the store's statistics as they are when it
// opens. Opened from the settings panel and from the map, inside a modal layer, so that the
// back key or a tap outside closes it and the arrows and Enter walk its buttons.
class StatsPanel : public mf::Node {
public:
    static constexpr int kRowsPerPage = 5;
    static constexpr float kWidth = 600;
    static constexpr float kHeight = 420;

    static StatsPanel* create();
    bool init() override;
    // Opens a panel in a modal layer added to `host` at z-order `z`; the layer, or nullptr.
    static ModelLayer* open(mf::Node* host, int z);

    void showPage(int page);
    int getPage() const { return _page; }
    int getPageCount() const;
    // The levels listed, in order (those with at least one game).
    const std::vector<int>& getLevels() const { return _levels; }
    // The statistics panel shown now, or nullptr.
    static StatsPanel* shown();

    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "StatsPanel"; }

private:
    void addOverall();
    mf::Label* addLabel(const std::string& text, float x, float y, float size, float anchorX);
    mf::ui::Button* addPageButton(const char* name, const char* title, float x, int step);

    std::vector<int> _levels;
    int _page = 0;
    std::vector<mf::Label*> _rows;  // kRowsPerPage rows of 7 cells
    mf::Label* _pageLabel = nullptr;
    mf::Label* _empty = nullptr;
    mf::ui::Button* _prev = nullptr;
    mf::ui::Button* _next = nullptr;
};

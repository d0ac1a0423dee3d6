/*
 * Walks a node tree depth first, gathers the labels that hold its texts and queues one build step
 * for each on the scene. The walk is finished before the first step is queued.
 */
#include "engine/ui/TextsAhead.h"

#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace mf::ui {

namespace {

void collect(Node* tree, std::vector<RefPtr<Label>>& out) {
    if (tree == nullptr) {
        return;
    }
    Label* held = nullptr;
    if (auto* label = dynamic_cast<Label*>(tree)) {
        held = label;
    } else if (auto* text = dynamic_cast<Text*>(tree)) {
        // A Text does not list its label among its children, so the walk below would miss it.
        held = text->getVirtualRenderer();
    } else if (auto* button = dynamic_cast<Button*>(tree);
               button && !button->getTitleText().empty()) {
        held = button->getTitleRenderer();
    }
    if (held != nullptr) {
        out.emplace_back(held);
    }
    for (Node* child : tree->getChildren()) {
        collect(child, out);
    }
}

}  // namespace

void rasterizeTextsInSteps(Scene* building, Node* tree) {
    if (building == nullptr) {
        return;
    }
    std::vector<RefPtr<Label>> labels;
    collect(tree, labels);
    for (RefPtr<Label>& label : labels) {
        // The step owns a reference, so the label lives until then even if its widget is gone by
        // that time.
        building->addBuildStep([label = std::move(label)] { label->getTexture(); });
    }
}

}  // namespace mf::ui

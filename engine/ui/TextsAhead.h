#pragma once

namespace mf {

class Node;
class Scene;

namespace ui {

// Draws every text under `tree` into its texture ahead of its first frame, one text a build step
// of `building` (see Scene::addBuildStep): the labels among its nodes and those its widgets hold
// (a Text's, a Button's title). The first text in a font and size opens that font, and a screen
// of them would cost its first frame several milliseconds. Nothing without a scene being built.
void rasterizeTextsInSteps(Scene* building, Node* tree);

}  // namespace ui
}  // namespace mf

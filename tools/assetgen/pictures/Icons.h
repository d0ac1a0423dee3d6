#pragma once

// Small pictograms drawn on buttons, panels and cards: each is a set of filled or stroked
// shapes, painted with a soft shadow, a dark outline and a fill.

#include "tools/assetgen/pictures/Draw.h"

namespace assetgen::pic {

enum class Icon {
    Check,
    Cross,
    ArrowRight,
    Retry,
    Star,
    Video,
    Home,
    Gear,
    Speaker,
    Music,
    Refresh,
    Pointer,
    Undo,
    Bulb,
    Chart,   // three bars rising to the right
    Person,  // a figure with open arms: the accessibility page
};

struct IconStyle {
    Rgba fill = hex(0xffffff);
    Rgba fill2 = hex(0xdcdcf0);  // bottom of the fill gradient
    Rgba outline = hex(0x1a1036, 0.85);
    double outlineWidth = 0.06;  // fraction of the size
    bool shadow = true;
};

// Draws `icon` centred on (cx, cy), about `size` across.
void drawIcon(Canvas& canvas, Icon icon, double cx, double cy, double size,
              const IconStyle& style = IconStyle{});
// A red slash over an icon, for "off".
void drawSlash(Canvas& canvas, double cx, double cy, double size);
// The hammer: wooden handle, iron head; `angle` in radians turns it.
void drawHammerIcon(Canvas& canvas, double cx, double cy, double size, double angle);
// The remove tool: a magic wand whose star tip sweeps a card away.
void drawWandIcon(Canvas& canvas, double cx, double cy, double size);
// A padlock in gold.
void drawPadlock(Canvas& canvas, double cx, double cy, double size);
// A small card (face up, red heart) for little card pictograms.
void drawMiniCard(Canvas& canvas, double cx, double cy, double h, double angle, bool back);

}  // namespace assetgen::pic

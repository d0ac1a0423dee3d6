/*
 * Draws small pictures onto a Canvas with cairo, in layers from back to front, so the order of the
 * paint calls decides what stays visible. An icon from the enum is first turned into a list of
 * unit-box parts, which drawIcon then paints several times at different widths to get a shadow, an
 * outline and a gradient fill. The slash, hammer, card, wand and padlock skip that list and paint
 * their own paths in fixed colours, with lengths given as fractions of the requested size. Nothing
 * is kept between calls; what the functions share is the cairo context, whose transform and path
 * have to be handled with care.
 */
#include "tools/assetgen/pictures/Icons.h"

#include <cmath>
#include <functional>
#include <vector>

namespace assetgen::pic {

namespace {

// One part of an icon: a path in a unit box centred on 0 (about -0.5 to 0.5), filled or
// stroked with a width in the same units.
struct Shape {
    // Only adds to the current path; paintShapes does the painting, and calls this again for each
    // pass, so it must give the same path every time. A transform left on the context also applies
    // to the parts that follow in the list, until drawIcon restores it.
    std::function<void(cairo_t*)> path;
    double stroke = 0;  // 0 fills
};

// Builds the parts in painting order. An icon value without a case gives an empty list, and
// drawIcon then leaves no mark for it.
std::vector<Shape> shapesOf(Icon icon) {
    std::vector<Shape> s;
    switch (icon) {
        case Icon::Check:
            // An open line whose ends are rounded by the cap that drawIcon sets. The width of 0.16
            // adds 0.08 beyond the points, so the mark runs from about -0.44 to 0.46 across.
            s.push_back({[](cairo_t* cr) {
                             cairo_move_to(cr, -0.36, 0.02);
                             cairo_line_to(cr, -0.1, 0.28);
                             cairo_line_to(cr, 0.38, -0.26);
                         },
                         0.16});
            break;
        case Icon::Person:
            s.push_back({[](cairo_t* cr) { cairo_arc(cr, 0, -0.3, 0.11, 0, 2 * kPi); }, 0});
            // The body is a part of its own because it is stroked while the head is filled. Its
            // arms have their upper edge at -0.12 - 0.055 = -0.175, just clear of the head, which
            // ends at -0.19.
            s.push_back({[](cairo_t* cr) {
                             cairo_move_to(cr, -0.34, -0.12);
                             cairo_line_to(cr, 0.34, -0.12);
                             cairo_move_to(cr, 0, -0.12);
                             cairo_line_to(cr, 0, 0.1);
                             cairo_line_to(cr, -0.18, 0.38);
                             cairo_move_to(cr, 0, 0.1);
                             cairo_line_to(cr, 0.18, 0.38);
                         },
                         0.11});
            break;
        case Icon::Cross:
            s.push_back({[](cairo_t* cr) {
                             cairo_move_to(cr, -0.28, -0.28);
                             cairo_line_to(cr, 0.28, 0.28);
                             cairo_move_to(cr, 0.28, -0.28);
                             cairo_line_to(cr, -0.28, 0.28);
                         },
                         0.16});
            break;
        case Icon::ArrowRight:
            s.push_back({[](cairo_t* cr) {
                             cairo_move_to(cr, -0.38, -0.1);
                             cairo_line_to(cr, 0.02, -0.1);
                             cairo_line_to(cr, 0.02, -0.3);
                             cairo_line_to(cr, 0.4, 0);
                             cairo_line_to(cr, 0.02, 0.3);
                             cairo_line_to(cr, 0.02, 0.1);
                             cairo_line_to(cr, -0.38, 0.1);
                             cairo_close_path(cr);
                         },
                         0});
            break;
        case Icon::Retry:
        case Icon::Refresh:
        case Icon::Undo: {
            const bool both = icon == Icon::Refresh;
            const bool undo = icon == Icon::Undo;
            // Angles grow clockwise on screen, since y points down. Retry sweeps from -0.6 pi to
            // 1.15 pi, which is 315 degrees and leaves a gap of 45 for the arrowhead; undo runs
            // the other way through 288 degrees.
            s.push_back({[both, undo](cairo_t* cr) {
                             if (both) {
                                 cairo_arc(cr, 0, 0, 0.3, -kPi * 0.95, -kPi * 0.2);
                                 // Without a new sub-path cairo_arc would draw a straight line
                                 // from the end of the first arc to the start of the second.
                                 cairo_new_sub_path(cr);
                                 cairo_arc(cr, 0, 0, 0.3, kPi * 0.05, kPi * 0.8);
                             } else if (undo) {
                                 cairo_arc_negative(cr, 0, 0.04, 0.3, kPi * 0.75, -kPi * 0.85);
                             } else {
                                 cairo_arc(cr, 0, 0, 0.3, -kPi * 0.6, kPi * 1.15);
                             }
                         },
                         0.12});
            s.push_back({[both, undo](cairo_t* cr) {
                             // Builds a triangle on the circle of radius 0.3 at angle a, pointing
                             // along the tangent; dir 1 is clockwise and -1 anticlockwise. For a =
                             // 0 and dir 1 the tip is (0.3, 0.2) and the base runs from (0.45, 0)
                             // to (0.15, 0). The angles passed in must match the arc ends above,
                             // or the head comes off its line.
                             auto head = [cr](double a, double dir) {
                                 const double x = 0.3 * std::cos(a), y = 0.3 * std::sin(a);
                                 const double tx = -std::sin(a) * dir, ty = std::cos(a) * dir;
                                 const double nx = std::cos(a), ny = std::sin(a);
                                 cairo_move_to(cr, x + tx * 0.2, y + ty * 0.2);
                                 cairo_line_to(cr, x + nx * 0.15, y + ny * 0.15);
                                 cairo_line_to(cr, x - nx * 0.15, y - ny * 0.15);
                                 cairo_close_path(cr);
                             };
                             if (both) {
                                 // The two arcs leave gaps of 45 degrees. A tip 0.2 ahead at
                                 // radius 0.3 reaches about 34 degrees into its gap, so it stops
                                 // before the start of the other arc.
                                 head(-kPi * 0.2, 1);
                                 head(kPi * 0.8, 1);
                             } else if (undo) {
                                 // Follows the undo arc, whose centre is at y 0.04. The shift is
                                 // not undone here, which works because this is the icon's last
                                 // part and drawIcon restores the context afterwards.
                                 cairo_translate(cr, 0, 0.04);
                                 head(-kPi * 0.85, -1);
                             } else {
                                 head(kPi * 1.15, 1);
                             }
                         },
                         0});
            break;
        }
        case Icon::Bulb:
            // A light bulb: the glass, its screw base in two bands, and three short rays.
            s.push_back({[](cairo_t* cr) {
                             // Goes over the top through about 259 degrees and leaves the bottom
                             // open, where the lines narrow the glass to the neck at y 0.22. The
                             // two bands are separate rectangles with gaps of 0.04 and 0.03 above
                             // them.
                             cairo_arc(cr, 0, -0.1, 0.25, kPi * 0.78, kPi * 2.22);
                             cairo_line_to(cr, 0.1, 0.22);
                             cairo_line_to(cr, -0.1, 0.22);
                             cairo_close_path(cr);
                             cairo_rectangle(cr, -0.11, 0.26, 0.22, 0.07);
                             cairo_rectangle(cr, -0.08, 0.36, 0.16, 0.07);
                         },
                         0});
            s.push_back({[](cairo_t* cr) {
                             // The rays share the glass's centre at y -0.1. They start at 0.33
                             // from it while the glass has radius 0.25, and the round caps take
                             // 0.03 of that distance, leaving 0.05 free.
                             for (const double a : {-kPi * 0.5, -kPi * 0.18, -kPi * 0.82}) {
                                 cairo_move_to(cr, 0.33 * std::cos(a), -0.1 + 0.33 * std::sin(a));
                                 cairo_line_to(cr, 0.45 * std::cos(a), -0.1 + 0.45 * std::sin(a));
                             }
                         },
                         0.06});
            break;
        case Icon::Star:
            s.push_back({[](cairo_t* cr) { starPath(cr, 0, 0.03, 0.46, 0.21, 5); }, 0});
            break;
        case Icon::Video:
            s.push_back({[](cairo_t* cr) {
                             roundedRect(cr, -0.42, -0.24, 0.56, 0.48, 0.08);
                             cairo_move_to(cr, 0.18, -0.06);
                             cairo_line_to(cr, 0.44, -0.22);
                             cairo_line_to(cr, 0.44, 0.22);
                             cairo_line_to(cr, 0.18, 0.06);
                             cairo_close_path(cr);
                         },
                         0});
            break;
        case Icon::Home:
            s.push_back({[](cairo_t* cr) {
                             // The door is a notch in the outline, open at the bottom, so it needs
                             // no hole and no second part.
                             cairo_move_to(cr, 0, -0.42);
                             cairo_line_to(cr, 0.44, -0.02);
                             cairo_line_to(cr, 0.3, -0.02);
                             cairo_line_to(cr, 0.3, 0.38);
                             cairo_line_to(cr, 0.09, 0.38);
                             cairo_line_to(cr, 0.09, 0.12);
                             cairo_line_to(cr, -0.09, 0.12);
                             cairo_line_to(cr, -0.09, 0.38);
                             cairo_line_to(cr, -0.3, 0.38);
                             cairo_line_to(cr, -0.3, -0.02);
                             cairo_line_to(cr, -0.44, -0.02);
                             cairo_close_path(cr);
                         },
                         0});
            break;
        case Icon::Gear:
            s.push_back({[](cairo_t* cr) {
                             const int teeth = 8;
                             // Four points make one tooth: two at radius 0.46 for the tip, then
                             // two at 0.34 for the valley. Eight teeth give 32 points, 11.25
                             // degrees apart, and adding 0.2 to the angle only turns the whole
                             // wheel.
                             for (int i = 0; i < teeth * 4; ++i) {
                                 const double a = i * 2 * kPi / (teeth * 4);
                                 const double r = (i % 4 == 0 || i % 4 == 1) ? 0.46 : 0.34;
                                 const double x = r * std::cos(a + 0.2), y = r * std::sin(a + 0.2);
                                 if (i == 0) {
                                     cairo_move_to(cr, x, y);
                                 } else {
                                     cairo_line_to(cr, x, y);
                                 }
                             }
                             cairo_close_path(cr);
                             cairo_new_sub_path(cr);
                             // The hole has to run against the direction of the rim. Under cairo's
                             // default winding rule the two cancel out inside it; an arc in the
                             // same direction would be filled over.
                             cairo_arc_negative(cr, 0, 0, 0.15, 2 * kPi, 0);
                             cairo_close_path(cr);
                         },
                         0});
            break;
        case Icon::Speaker:
            s.push_back({[](cairo_t* cr) {
                             cairo_move_to(cr, -0.42, -0.13);
                             cairo_line_to(cr, -0.22, -0.13);
                             cairo_line_to(cr, 0.02, -0.36);
                             cairo_line_to(cr, 0.02, 0.36);
                             cairo_line_to(cr, -0.22, 0.13);
                             cairo_line_to(cr, -0.42, 0.13);
                             cairo_close_path(cr);
                         },
                         0});
            s.push_back({[](cairo_t* cr) {
                             // Both sound waves are centred on the right edge of the cone and span
                             // 45 degrees up and down. The new sub-path between them prevents a
                             // line joining the two.
                             cairo_arc(cr, 0.02, 0, 0.18, -kPi / 4, kPi / 4);
                             cairo_new_sub_path(cr);
                             cairo_arc(cr, 0.02, 0, 0.34, -kPi / 4, kPi / 4);
                         },
                         0.08});
            break;
        case Icon::Music:
            s.push_back({[](cairo_t* cr) {
                             // The scale turns the circle into an ellipse 0.156 by 0.12 in radius.
                             // Restoring brings back the transform but keeps the points already
                             // added, as the path is not part of cairo's saved state.
                             cairo_save(cr);
                             cairo_translate(cr, -0.2, 0.26);
                             cairo_scale(cr, 1.3, 1);
                             cairo_arc(cr, 0, 0, 0.12, 0, 2 * kPi);
                             cairo_restore(cr);
                             cairo_close_path(cr);
                             cairo_new_sub_path(cr);
                             cairo_save(cr);
                             cairo_translate(cr, 0.24, 0.16);
                             cairo_scale(cr, 1.3, 1);
                             cairo_arc(cr, 0, 0, 0.12, 0, 2 * kPi);
                             cairo_restore(cr);
                             cairo_close_path(cr);
                             cairo_new_sub_path(cr);
                             // Stems and beam form one outline that overlaps both note heads. It
                             // runs clockwise like their arcs, so the overlaps stay filled instead
                             // of cutting holes.
                             cairo_move_to(cr, -0.08, 0.26);
                             cairo_line_to(cr, -0.08, -0.28);
                             cairo_line_to(cr, 0.37, -0.4);
                             cairo_line_to(cr, 0.37, 0.16);
                             cairo_line_to(cr, 0.29, 0.16);
                             cairo_line_to(cr, 0.29, -0.2);
                             cairo_line_to(cr, 0.0, -0.12);
                             cairo_line_to(cr, 0.0, 0.26);
                             cairo_close_path(cr);
                         },
                         0});
            break;
        case Icon::Pointer:
            s.push_back({[](cairo_t* cr) {
                             // Points down, with the tip at 0.46 below the centre. To touch a spot
                             // with the tip, a caller has to place the icon's centre 0.46 * size
                             // above it.
                             cairo_move_to(cr, 0, 0.46);
                             cairo_line_to(cr, 0.36, 0.04);
                             cairo_line_to(cr, 0.14, 0.04);
                             cairo_line_to(cr, 0.14, -0.44);
                             cairo_line_to(cr, -0.14, -0.44);
                             cairo_line_to(cr, -0.14, 0.04);
                             cairo_line_to(cr, -0.36, 0.04);
                             cairo_close_path(cr);
                         },
                         0});
            break;
        case Icon::Chart:
            s.push_back({[](cairo_t* cr) {
                             // The bars share a base line at y 0.4: 0.06 + 0.34, -0.14 + 0.54 and
                             // -0.38 + 0.78. Change a bar's top and height together to keep it
                             // there.
                             cairo_rectangle(cr, -0.38, 0.06, 0.2, 0.34);
                             cairo_rectangle(cr, -0.1, -0.14, 0.2, 0.54);
                             cairo_rectangle(cr, 0.18, -0.38, 0.2, 0.78);
                         },
                         0});
            break;
    }
    return s;
}

// Paints the parts with the source already set on the context, widened by extra in unit-box units.
// A stroked part just gets a thicker line; a filled part gets a line of width extra along its
// edge, half of which lies outside.
void paintShapes(cairo_t* cr, const std::vector<Shape>& shapes, double extra, bool fill) {
    for (const Shape& sh : shapes) {
        // Drops a path left over from earlier drawing, which would otherwise be painted along with
        // this part; cairo_save does not cover the path.
        cairo_new_path(cr);
        sh.path(cr);
        if (sh.stroke > 0) {
            cairo_set_line_width(cr, sh.stroke + extra);
            cairo_stroke(cr);
        } else if (extra > 0) {
            cairo_set_line_width(cr, extra);
            cairo_stroke_preserve(cr);
            if (!fill) {
                cairo_fill(cr);
            }
        } else {
            cairo_fill(cr);
        }
        cairo_new_path(cr);
    }
}

}  // namespace

// Paints the shadow first, then the enlarged silhouette in the outline colour, then the normal
// shape over it, so that only a rim of the outline stays visible. The icon is centred on cx, cy,
// and size is the length of one unit of its box.
void drawIcon(Canvas& canvas, Icon icon, double cx, double cy, double size,
              const IconStyle& style) {
    const std::vector<Shape> shapes = shapesOf(icon);
    cairo_t* cr = canvas.cr();
    // Doubled because a line is centred on its edge and half of it falls inside. As it is used
    // under the scale, the width is a fraction of the size: 0.05 at size 100 gives ow 0.1 and a
    // rim of 5 units.
    const double ow = style.outlineWidth * 2;
    // Takes the context as a parameter because the same icon goes to the shadow layer, the canvas
    // and the fill mask. The colour must be set before the call.
    auto draw = [&](cairo_t* c, double extra) {
        cairo_save(c);
        cairo_translate(c, cx, cy);
        cairo_scale(c, size, size);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
        paintShapes(c, shapes, extra, false);
        cairo_restore(c);
    };
    if (style.shadow) {
        // The shadow needs a layer of its own, as blurring the canvas itself would smear what is
        // already drawn there.
        Canvas tmp(canvas.width(), canvas.height());
        cairo_translate(tmp.cr(), 0, size * 0.05);
        setColor(tmp.cr(), hex(0x000000, 0.45));
        draw(tmp.cr(), ow);
        // The radius follows the size but never drops below 2: size 100 gives 6, while size 20
        // would give 1 and is raised to 2.
        blur(tmp.surface(), std::max(2, static_cast<int>(size * 0.06)));
        cairo_set_source_surface(cr, tmp.surface(), 0, 0);
        cairo_paint(cr);
    }
    setColor(cr, style.outline);
    draw(cr, ow);
    // The fill, as a gradient over the icon's height.
    Canvas fillMask(canvas.width(), canvas.height());
    // Only the alpha of this layer matters to the mask, so the colour just has to be opaque. With
    // extra 0 the parts have their plain widths and leave the outline's rim uncovered.
    setColor(fillMask.cr(), hex(0xffffff));
    draw(fillMask.cr(), 0);
    cairo_save(cr);
    // Set outside draw, so its coordinates are canvas units and one gradient runs over all parts
    // together. With cy 50 and size 40 it goes from y 30 to y 70.
    setLinear(cr, 0, cy - size / 2, 0, cy + size / 2, {{0, style.fill}, {1, style.fill2}});
    cairo_mask_surface(cr, fillMask.surface(), 0, 0);
    cairo_restore(cr);
}

// Strokes one diagonal twice, from upper left to lower right. The preserved path lets the narrower
// red line lie exactly on the dark one, leaving a border of (0.2 - 0.11) / 2 = 0.045 of the size
// on each side.
void drawSlash(Canvas& canvas, double cx, double cy, double size) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - size * 0.36, cy - size * 0.36);
    cairo_line_to(cr, cx + size * 0.36, cy + size * 0.36);
    setColor(cr, hex(0x3a0810));
    cairo_set_line_width(cr, size * 0.2);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xf0384a));
    cairo_set_line_width(cr, size * 0.11);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Works in coordinates centred on cx, cy and turned by angle, in radians. The head is painted
// after the handle and overlaps its top by 0.02 * s, which hides the handle's end and leaves no
// gap.
void drawHammerIcon(Canvas& canvas, double cx, double cy, double size, double angle) {
    cairo_t* cr = canvas.cr();
    const double s = size;
    auto handle = [&](cairo_t* c) {
        roundedRect(c, -0.07 * s, -0.2 * s, 0.14 * s, 0.7 * s, 0.06 * s);
    };
    auto head = [&](cairo_t* c) {
        roundedRect(c, -0.4 * s, -0.46 * s, 0.8 * s, 0.28 * s, 0.05 * s);
    };
    softShadow(
        canvas,
        [&](cairo_t* c) {
            cairo_translate(c, cx, cy);
            cairo_rotate(c, angle);
            handle(c);
            head(c);
        },
        0, s * 0.04, std::max(2, static_cast<int>(s * 0.05)), hex(0x000000, 0.5));
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    handle(cr);
    setLinear(cr, -0.07 * s, 0, 0.07 * s, 0,
              {{0, hex(0xd89a58)}, {0.5, hex(0xb06a30)}, {1, hex(0x6a3a14)}});
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x2a1206));
    cairo_set_line_width(cr, s * 0.025);
    cairo_stroke(cr);
    // Grip bands.
    for (int i = 0; i < 3; ++i) {
        // The bands start at 0.26, 0.33 and 0.40 of s and end at 0.43, within the handle, which
        // reaches 0.5. They collect in one path and are filled together.
        cairo_rectangle(cr, -0.07 * s, 0.26 * s + i * 0.07 * s, 0.14 * s, 0.03 * s);
    }
    setColor(cr, hex(0x5a2a60));
    cairo_fill(cr);
    head(cr);
    setLinear(cr, 0, -0.46 * s, 0, -0.18 * s,
              {{0, hex(0xe6ecf8)}, {0.45, hex(0x9aa6c4)}, {1, hex(0x4a5272)}});
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x151a30));
    cairo_set_line_width(cr, s * 0.025);
    cairo_stroke(cr);
    // Gold bands at the head's ends.
    cairo_rectangle(cr, -0.4 * s, -0.46 * s, 0.08 * s, 0.28 * s);
    cairo_rectangle(cr, 0.32 * s, -0.46 * s, 0.08 * s, 0.28 * s);
    // Spans the same height as the head's own gradient, so the light on the gold and on the steel
    // falls alike.
    setLinear(cr, 0, -0.46 * s, 0, -0.18 * s, {{0, hex(0xfff0a0)}, {1, hex(0xb86e14)}});
    cairo_fill(cr);
    cairo_restore(cr);
}

// Takes the height and derives the width from the ratio 86 to 126, so h 63 gives a card 43 wide.
// The flag back chooses between the blue side with a crescent and the light side with a red suit.
void drawMiniCard(Canvas& canvas, double cx, double cy, double h, double angle, bool back) {
    cairo_t* cr = canvas.cr();
    const double w = h * 86.0 / 126.0;
    // Moves and turns the context besides adding the path, so on the canvas it must be called
    // between save and restore. The gradients and emblems after it rely on that transform and use
    // coordinates centred on the card.
    auto body = [&](cairo_t* c) {
        cairo_translate(c, cx, cy);
        cairo_rotate(c, angle);
        roundedRect(c, -w / 2, -h / 2, w, h, h * 0.07);
    };
    softShadow(canvas, body, 0, h * 0.03, std::max(2, static_cast<int>(h * 0.05)),
               hex(0x000000, 0.5));
    cairo_save(cr);
    body(cr);
    if (back) {
        setLinear(cr, 0, -h / 2, 0, h / 2, {{0, hex(0x343aa0)}, {1, hex(0x17124e)}});
    } else {
        setLinear(cr, 0, -h / 2, 0, h / 2, {{0, hex(0xfffdf7)}, {1, hex(0xece4d2)}});
    }
    cairo_fill_preserve(cr);
    setColor(cr, back ? palette::kGold : hex(0x9a927e));
    // Keeps the border at least 1 wide; the proportional width takes over above h 40.
    cairo_set_line_width(cr, std::max(1.0, h * 0.025));
    cairo_stroke(cr);
    if (back) {
        crescentPath(cr, 0, 0, h * 0.18, h * 0.08, -h * 0.05);
        setColor(cr, palette::kGold);
        cairo_fill(cr);
    } else {
        suitPath(cr, 1, 0, h * 0.06, h * 0.42);
        setColor(cr, hex(0xd0243a));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void drawWandIcon(Canvas& canvas, double cx, double cy, double size) {
    cairo_t* cr = canvas.cr();
    const double s = size;
    // A card blowing away behind the wand.
    drawMiniCard(canvas, cx - 0.14 * s, cy + 0.06 * s, 0.62 * s, -0.3, false);
    cairo_save(cr);
    // This veil darkens the card so that the wand stands out. It repeats the card's centre, angle
    // and height by hand, and 0.42 is the card's width of 0.62 * 86 / 126 rounded, so a change to
    // the card above has to be made here too.
    cairo_translate(cr, cx - 0.14 * s, cy + 0.06 * s);
    cairo_rotate(cr, -0.3);
    setColor(cr, hex(0x0a0820, 0.35));
    roundedRect(cr, -0.21 * s, -0.31 * s, 0.42 * s, 0.62 * s, 0.04 * s);
    cairo_fill(cr);
    cairo_restore(cr);
    // The wand.
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The wand ends just short of the star's centre at (0.24, -0.24) * s, so the sparkle and star,
    // drawn later, cover its tip.
    cairo_move_to(cr, cx - 0.3 * s, cy + 0.4 * s);
    cairo_line_to(cr, cx + 0.2 * s, cy - 0.18 * s);
    setColor(cr, hex(0x120a24));
    cairo_set_line_width(cr, 0.13 * s);
    cairo_stroke_preserve(cr);
    setLinear(cr, cx - 0.3 * s, 0, cx + 0.2 * s, 0, {{0, hex(0x3a2a6a)}, {1, hex(0x8a7ad0)}});
    cairo_set_line_width(cr, 0.07 * s);
    cairo_stroke(cr);
    cairo_restore(cr);
    drawSparkle(canvas, cx + 0.24 * s, cy - 0.24 * s, 0.34 * s, hex(0xffd860));
    cairo_save(cr);
    starPath(cr, cx + 0.24 * s, cy - 0.24 * s, 0.16 * s, 0.07 * s, 5);
    setColor(cr, hex(0x7a3a08));
    cairo_set_line_width(cr, 0.03 * s);
    // The fill comes after the edge line and covers its inner half, leaving about 0.015 * s of it
    // visible.
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xffe070));
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawPadlock(Canvas& canvas, double cx, double cy, double size) {
    cairo_t* cr = canvas.cr();
    const double s = size;
    // The arch and right leg are one line and the left leg is another, meeting where the arc
    // starts. The legs go down to 0.02 * s, past the body's top at -0.04 * s, so the body painted
    // later hides their ends.
    auto shackle = [&](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_arc(c, cx, cy - 0.12 * s, 0.22 * s, kPi, 2 * kPi);
        cairo_line_to(c, cx + 0.22 * s, cy + 0.02 * s);
        cairo_move_to(c, cx - 0.22 * s, cy + 0.02 * s);
        cairo_line_to(c, cx - 0.22 * s, cy - 0.12 * s);
    };
    auto body = [&](cairo_t* c) {
        roundedRect(c, cx - 0.34 * s, cy - 0.04 * s, 0.68 * s, 0.52 * s, 0.1 * s);
    };
    softShadow(
        canvas,
        [&](cairo_t* c) {
            // This callback paints by itself, since the open shackle needs a stroke while the body
            // needs a fill. The zero-sized rectangle at the end leaves a path without area, so a
            // fill after the callback would add nothing.
            body(c);
            cairo_fill(c);
            shackle(c);
            cairo_set_line_width(c, 0.12 * s);
            cairo_stroke(c);
            cairo_rectangle(c, 0, 0, 0, 0);
        },
        0, 0.04 * s, std::max(2, static_cast<int>(s * 0.06)), hex(0x000000, 0.55));
    cairo_save(cr);
    shackle(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    setColor(cr, hex(0x2a2030));
    cairo_set_line_width(cr, 0.15 * s);
    cairo_stroke_preserve(cr);
    setLinear(cr, cx - 0.3 * s, 0, cx + 0.3 * s, 0,
              {{0, hex(0xe6ecf8)}, {0.5, hex(0x9aa6c4)}, {1, hex(0x5a6282)}});
    cairo_set_line_width(cr, 0.09 * s);
    cairo_stroke(cr);
    body(cr);
    setColor(cr, hex(0x5a2e06));
    cairo_set_line_width(cr, 0.04 * s);
    cairo_stroke_preserve(cr);
    setLinear(cr, 0, cy - 0.04 * s, 0, cy + 0.48 * s,
              {{0, hex(0xfff0a0)}, {0.45, hex(0xf2b22c)}, {1, hex(0xa8600e)}});
    cairo_fill(cr);
    // Keyhole.
    cairo_arc(cr, cx, cy + 0.16 * s, 0.07 * s, 0, 2 * kPi);
    // The slot overlaps the circle and runs in the same direction, so the two fill as a single
    // shape.
    cairo_move_to(cr, cx - 0.035 * s, cy + 0.18 * s);
    cairo_line_to(cr, cx + 0.035 * s, cy + 0.18 * s);
    cairo_line_to(cr, cx + 0.05 * s, cy + 0.34 * s);
    cairo_line_to(cr, cx - 0.05 * s, cy + 0.34 * s);
    cairo_close_path(cr);
    setColor(cr, hex(0x3a1a04));
    cairo_fill(cr);
    // Shine.
    roundedRect(cr, cx - 0.28 * s, cy + 0.0 * s, 0.56 * s, 0.14 * s, 0.06 * s);
    // Painted last and partly transparent, so it also lightens the top of the keyhole, which
    // begins at 0.09 * s while the shine reaches down to 0.14 * s.
    setColor(cr, hex(0xffffff, 0.3));
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace assetgen::pic

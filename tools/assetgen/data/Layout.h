#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

// Building layout documents (".csb", see docs/formats.md) in code. A node carries only what it
// sets; everything else keeps the format's default and is left out of the file.
namespace assetgen::data {

struct Atlas {
    std::string image;
    int itemWidth = 0;
    int itemHeight = 0;
    std::string startChar = "0";
};

struct LayoutNode {
    std::string kind = "Node";
    std::string name;
    double x = 0;
    double y = 0;
    int z = 0;
    std::optional<std::array<double, 2>> anchor;
    std::optional<std::array<double, 2>> size;
    std::optional<std::array<double, 2>> scale;
    double rotation = 0;
    int opacity = 255;
    std::optional<std::array<int, 3>> color;
    bool visible = true;
    std::string image, pressed, disabled, checked;
    bool selected = false;
    std::optional<bool> touchEnabled;
    std::string text, textKey, font;
    double fontSize = 0;  // 0: the format's default
    std::optional<std::array<int, 4>> textColor;
    std::optional<std::array<int, 5>> outline;
    std::optional<Atlas> atlas;
    std::vector<LayoutNode> children;

    LayoutNode& at(double px, double py) {
        x = px;
        y = py;
        return *this;
    }
    LayoutNode& add(LayoutNode child) {
        children.push_back(std::move(child));
        return *this;
    }
};

// One animated property of a named node: keys of (frame, value, ease).
struct Key {
    int frame = 0;
    std::vector<double> value;  // one number, or [x, y], or [r, g, b]; a bool as 0 or 1
    std::string ease = "linear";
};
struct Track {
    std::string node;
    std::string property;
    std::vector<Key> keys;
};
struct Event {
    int frame = 0;
    std::string name;
};
struct Timeline {
    int fps = 60;
    int duration = 0;
    std::vector<Track> tracks;
    std::vector<Event> events;
};

struct LayoutDocument {
    LayoutNode root;
    std::optional<Timeline> timeline;
};

// The document's JSON text.
std::string toJson(const LayoutDocument& doc);

// Node makers for the kinds of the format.
LayoutNode node(std::string name);
LayoutNode sprite(std::string name, std::string image);
LayoutNode imageView(std::string name, std::string image);
LayoutNode button(std::string name, std::string normal, std::string pressedImage);
LayoutNode checkBox(std::string name, std::string back, std::string backPressed, std::string mark);
LayoutNode text(std::string name, std::string words, std::string fontFile, double fontSize,
                std::array<int, 4> colour);
LayoutNode textAtlas(std::string name, std::string digits, Atlas atlas);

}  // namespace assetgen::data

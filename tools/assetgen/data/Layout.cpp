/*
 * Turns a layout document into indented JSON and offers makers for the common node kinds. toJson()
 * writes the node tree by recursion, then the timeline when there is one, all through a single
 * streaming writer. Because the writer streams, keys appear in the order of the calls, and each
 * object or array opened must be closed by the same function. Values equal to a default are mostly
 * skipped, so the tests in writeNode() must agree with the initial values of LayoutNode.
 */
#include "tools/assetgen/data/Layout.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace assetgen::data {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Writes 30.0 as 30 and 0.82 as it is; the writer's Double() alone would give 30.0.
void number(Writer& w, double v) {
    // Whole values are written as integers so that the files stay easy to read.
    if (v == static_cast<double>(static_cast<long long>(v))) {
        w.Int64(static_cast<long long>(v));
    } else {
        w.Double(v);
    }
}

// Serves arrays of int and of double alike: each element goes through number(), so colours come
// out as plain integers.
template <class T, size_t N>
void array(Writer& w, const char* key, const std::array<T, N>& a) {
    w.Key(key);
    w.StartArray();
    for (T v : a) {
        number(w, static_cast<double>(v));
    }
    w.EndArray();
}

// Leaves the key out along with the value when the string is empty, so a reader can't tell an
// empty string from one that was never set.
void string(Writer& w, const char* key, const std::string& s) {
    if (!s.empty()) {
        w.Key(key);
        w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
    }
}

void writeNode(Writer& w, const LayoutNode& n) {
    w.StartObject();
    string(w, "kind", n.kind);
    string(w, "name", n.name);
    // The two coordinates go together: a node at (0, 140) gets both keys, and only one at the
    // origin gets neither.
    if (n.x != 0 || n.y != 0) {
        w.Key("x");
        number(w, n.x);
        w.Key("y");
        number(w, n.y);
    }
    if (n.z != 0) {
        w.Key("z");
        w.Int(n.z);
    }
    if (n.anchor) {
        array(w, "anchor", *n.anchor);
    }
    if (n.size) {
        array(w, "size", *n.size);
    }
    if (n.scale) {
        array(w, "scale", *n.scale);
    }
    if (n.rotation != 0) {
        w.Key("rotation");
        number(w, n.rotation);
    }
    // Full opacity is the default here, so 0 is a real value and is written.
    if (n.opacity != 255) {
        w.Key("opacity");
        w.Int(n.opacity);
    }
    if (n.color) {
        array(w, "color", *n.color);
    }
    if (!n.visible) {
        w.Key("visible");
        w.Bool(false);
    }
    string(w, "image", n.image);
    string(w, "pressed", n.pressed);
    string(w, "disabled", n.disabled);
    string(w, "checked", n.checked);
    if (n.selected) {
        w.Key("selected");
        w.Bool(true);
    }
    // Unlike the plain flags, this one has three states: unset leaves the key out, while an
    // explicit false is written.
    if (n.touchEnabled) {
        w.Key("touchEnabled");
        w.Bool(*n.touchEnabled);
    }
    string(w, "text", n.text);
    string(w, "textKey", n.textKey);
    string(w, "font", n.font);
    if (n.fontSize > 0) {
        w.Key("fontSize");
        number(w, n.fontSize);
    }
    if (n.textColor) {
        array(w, "textColor", *n.textColor);
    }
    if (n.outline) {
        array(w, "outline", *n.outline);
    }
    if (n.atlas) {
        w.Key("atlas");
        w.StartObject();
        string(w, "image", n.atlas->image);
        w.Key("itemWidth");
        w.Int(n.atlas->itemWidth);
        w.Key("itemHeight");
        w.Int(n.atlas->itemHeight);
        string(w, "startChar", n.atlas->startChar);
        w.EndObject();
    }
    if (!n.children.empty()) {
        w.Key("children");
        w.StartArray();
        for (const LayoutNode& c : n.children) {
            // Children are written in the order they were added, each with its whole subtree
            // before the next one.
            writeNode(w, c);
        }
        w.EndArray();
    }
    w.EndObject();
}

// The form of a value follows from the property and the count: "visible" gives a bool, so {0}
// becomes false; one number stands bare; two or more, such as {0.82, 0.82}, become an array. An
// empty list gives false for "visible" and an empty array otherwise.
void writeValue(Writer& w, const std::string& property, const std::vector<double>& v) {
    if (property == "visible") {
        w.Bool(!v.empty() && v[0] != 0);
    } else if (v.size() == 1) {
        number(w, v[0]);
    } else {
        w.StartArray();
        for (double d : v) {
            number(w, d);
        }
        w.EndArray();
    }
}

void writeTimeline(Writer& w, const Timeline& t) {
    w.StartObject();
    w.Key("fps");
    w.Int(t.fps);
    w.Key("duration");
    w.Int(t.duration);
    w.Key("tracks");
    w.StartArray();
    for (const Track& tr : t.tracks) {
        w.StartObject();
        w.Key("node");
        // Written directly, since string() would drop an empty name, and an empty name is how a
        // track addresses the nameless root.
        w.String(tr.node.c_str(), static_cast<rapidjson::SizeType>(tr.node.size()));
        string(w, "property", tr.property);
        w.Key("keys");
        w.StartArray();
        for (const Key& k : tr.keys) {
            w.StartObject();
            w.Key("frame");
            w.Int(k.frame);
            w.Key("value");
            writeValue(w, tr.property, k.value);
            string(w, "ease", k.ease);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    // The array is written even with no events in it, as is "tracks" above.
    w.Key("events");
    w.StartArray();
    for (const Event& e : t.events) {
        w.StartObject();
        w.Key("frame");
        w.Int(e.frame);
        string(w, "name", e.name);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

std::string toJson(const LayoutDocument& doc) {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("format");
    w.String("moonfold-layout-1");
    w.Key("root");
    writeNode(w, doc.root);
    if (doc.timeline) {
        w.Key("timeline");
        writeTimeline(w, *doc.timeline);
    }
    w.EndObject();
    // The length is passed along, so the copy does not depend on a terminator, and the text ends
    // with a newline.
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

LayoutNode node(std::string name) {
    LayoutNode n;
    n.name = std::move(name);
    return n;
}

LayoutNode sprite(std::string name, std::string image) {
    LayoutNode n;
    n.kind = "Sprite";
    n.name = std::move(name);
    n.image = std::move(image);
    return n;
}

LayoutNode imageView(std::string name, std::string image) {
    LayoutNode n = sprite(std::move(name), std::move(image));
    // Takes over the name and picture set by sprite() and replaces just the kind.
    n.kind = "ImageView";
    return n;
}

LayoutNode button(std::string name, std::string normal, std::string pressedImage) {
    LayoutNode n;
    n.kind = "Button";
    n.name = std::move(name);
    n.image = std::move(normal);
    n.pressed = std::move(pressedImage);
    return n;
}

LayoutNode checkBox(std::string name, std::string back, std::string backPressed, std::string mark) {
    LayoutNode n;
    n.kind = "CheckBox";
    n.name = std::move(name);
    n.image = std::move(back);
    n.pressed = std::move(backPressed);
    n.checked = std::move(mark);
    return n;
}

LayoutNode text(std::string name, std::string words, std::string fontFile, double fontSize,
                std::array<int, 4> colour) {
    LayoutNode n;
    n.kind = "Text";
    n.name = std::move(name);
    n.text = std::move(words);
    n.font = std::move(fontFile);
    n.fontSize = fontSize;
    n.textColor = colour;
    return n;
}

LayoutNode textAtlas(std::string name, std::string digits, Atlas atlas) {
    LayoutNode n;
    n.kind = "TextAtlas";
    n.name = std::move(name);
    n.text = std::move(digits);
    n.atlas = std::move(atlas);
    return n;
}

}  // namespace assetgen::data

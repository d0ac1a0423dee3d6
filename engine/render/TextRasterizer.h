#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace mf {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextShadow {
    Color4B color{0, 0, 0, 128};
    // In design units, y upward: (2, -2) puts the shadow right of and below the text.
    Size offset{2, -2};
};

// How a run of text is drawn. The outline, glow and shadow are drawn beneath the fill, and the
// bitmap grows to hold them.
struct TextStyle {
    std::string fontFile;  // an asset name ("fonts/Borghs_Normal.ttf")
    float size = 20;
    Color4B color;
    std::optional<Color4B> outlineColor;
    int outlineWidth = 0;
    std::optional<Color4B> glowColor;
    std::optional<TextShadow> shadow;
    // How the lines of a multi-line text line up with each other.
    TextHAlignment alignment = TextHAlignment::Left;
    // Lines longer than this are wrapped at spaces (or between characters when a word alone is
    // too long); 0: only '\n' breaks lines.
    int maxLineWidth = 0;

    bool operator==(const TextStyle& o) const;
};

// Straight (not premultiplied) RGBA pixels, rows top to bottom.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Turns UTF-8 text in a font into pixels. The back-end installs one; without one (logic tests)
// a stand-in gives blank bitmaps of an estimated size, so layout still works.
class TextRasterizer {
public:
    TextRasterizer();
    virtual ~TextRasterizer() = default;
    // Distinct for every rasterizer made in this process (caches of its output key on it).
    uint64_t serial() const { return _serial; }

    // The size in pixels of what `rasterize` gives for the same text and style.
    virtual Size measure(const std::string& text, const TextStyle& style) = 0;
    virtual TextBitmap rasterize(const std::string& text, const TextStyle& style) = 0;

    // Does not take ownership; nullptr goes back to the stand-in.
    static void setInstance(TextRasterizer* rasterizer);
    // The font drawn in place of the asked one for a text the asked one has no glyphs for
    // (words of another script: Chinese in a Latin font); empty for none. Texts drawn before
    // a change keep their pixels.
    static void setFallbackFont(const std::string& name);
    static const std::string& fallbackFont();
    // Characters met without a glyph (they show as boxes or blanks) in texts measured or
    // drawn since the process began; each is also logged once per font.
    static uint64_t missingGlyphs();
    // Never nullptr.
    static TextRasterizer* instance();
    static bool hasBackend();

    // Splits text into lines at '\n' and, when `maxWidth` > 0, wraps each line so that no
    // line is wider than it (by `width`), breaking at spaces or, for a word alone too wide,
    // between characters.
    static std::vector<std::string> splitLines(const std::string& text, int maxWidth,
                                               const std::function<int(const std::string&)>& width);

protected:
    static void countMissingGlyph();

private:
    uint64_t _serial;
};

// The size of text at 0.6 em a glyph and 1.2 em a line: what labels measure when no back-end
// can (no rasterizer installed, or no font at all).
Size estimateTextSize(const std::string& text, const TextStyle& style);

// The number of code points of UTF-8 text (a broken byte counts as one).
size_t utf8Length(const std::string& text);
// Decodes UTF-8 into code points; a broken sequence gives U+FFFD and moves on one byte.
std::vector<uint32_t> utf8Decode(const std::string& text);

}  // namespace mf

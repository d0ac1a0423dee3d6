#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace mf {

class BMFont;

// Text as a node, in one of three kinds:
// - TTF: a TrueType font rasterized by the installed text rasterizer into one texture, with an
//   optional outline, glow and shadow. The texture is made when the label is first drawn after
//   a change, and kept until the next change.
// - bitmap font: glyphs of a BMFont page picture, one quad each.
// - character map: a strip of fixed-size cells, cell i showing the character startChar + i,
//   left to right and then row by row downward.
// The content size follows the text (or is the dimensions when they are set); the anchor is
// the middle. The node's colour and opacity tint the drawn text; the text colour is applied
// on top (for TTF it is the fill colour).
class Label : public Node {
public:
    enum class Kind { TTF, BMFont, CharMap };

    // One laid-out glyph of a bitmap-font or character-map label: its quad in the label's
    // space and its rectangle in the page picture (pixels, origin top left).
    struct Glyph {
        Rect rect;
        Rect uv;
    };

    // An empty TTF label in the default font.
    static Label* create();
    // A missing font falls back to a default one (logged once per font name).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                const Size& dimensions = Size(),
                                TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    // A missing or broken .fnt file is logged and gives a label that shows nothing.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::Left,
                                   int maxLineWidth = 0);
    static Label* createWithCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                                    int startCharCode);
    // Draws every text under `tree` into its texture now, ahead of its first frame: the first
    // text in a font and size opens that font, which costs far more than a frame.
    static void rasterizeAll(Node* tree);

    bool init() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float size,
                     const Size& dimensions, TextHAlignment h, TextVAlignment v);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                        int maxLineWidth);
    bool initWithCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                         int startCharCode);

    Kind getKind() const { return _kind; }

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    // TTF only: effects drawn beneath the fill.
    void enableOutline(const Color4B& color, int width = 1);
    // The font, size, colours and effects the text is drawn with.
    const TextStyle& getTextStyle() const { return _style; }
    void enableGlow(const Color4B& color);
    void enableShadow(const Color4B& color = Color4B{0, 0, 0, 128},
                      const Size& offset = Size(2, -2));
    void disableEffect();

    // TTF only.
    void setTTFFontFile(const std::string& fontFile);
    const std::string& getTTFFontFile() const { return _style.fontFile; }
    void setTTFFontSize(float size);
    float getTTFFontSize() const { return _style.size; }

    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _vAlignment); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(_hAlignment, v); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // A fixed box for the text (0: follow the text in that direction). A width also wraps
    // lines longer than it.
    void setDimensions(float width, float height);
    Size getDimensions() const { return _dimensions; }
    // Wraps lines longer than this without fixing the width (0: no wrapping).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }

    // Bitmap-font and character-map labels: the glyphs as laid out now.
    const std::vector<Glyph>& getGlyphs() const { return _glyphs; }
    size_t getLineCount() const { return _lineCount; }
    // The texture drawn: the page picture, or for TTF the rasterized text (made now if it is
    // out of date; nullptr without a renderer or for empty text).
    Texture* getTexture();

    void draw(const DrawState& self) override;
    const char* typeName() const override { return "Label"; }

private:
    void updateContent();
    void layoutTTF();
    void layoutGlyphs();
    void ensureTexture(Renderer* renderer);
    // True when the label's rectangle, widened by its own size, lies wholly outside the frame.
    bool wellOutsideFrame(const DrawState& self) const;
    int wrapWidth() const;
    int advanceOf(size_t index, size_t lineStart) const;
    int widthOf(size_t begin, size_t end) const;

    Kind _kind = Kind::TTF;
    std::string _text;
    Color4B _textColor;
    TextHAlignment _hAlignment = TextHAlignment::Left;
    TextVAlignment _vAlignment = TextVAlignment::Top;
    Size _dimensions;
    float _maxLineWidth = 0;

    // TTF
    TextStyle _style;
    Size _textSize;
    RefPtr<Texture> _ttfTexture;
    Renderer* _textureRenderer = nullptr;
    float _textureScale = 1;  // texture pixels per design unit
    bool _textureDirty = true;

    // bitmap font and character map
    std::shared_ptr<const BMFont> _font;
    std::string _fontName;
    RefPtr<Texture> _page;
    std::vector<Glyph> _glyphs;
    size_t _lineCount = 0;
    std::vector<uint32_t> _codePoints;
    std::vector<std::pair<size_t, size_t>> _lines;  // code point ranges
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
};

}  // namespace mf

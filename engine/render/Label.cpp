/*
 * Turns strings into drawn text by two routes. TTF text is only measured when a property changes;
 * its pixels are made later, in ensureTexture, when the label is drawn or its texture is asked
 * for, and come from a bitmap cache shared by the labels. Bitmap-font and character-map text is
 * laid out into quads at once on a change, and draw turns those quads into triangles over the page
 * texture. Setters store their value and go through updateContent, which picks the route by kind;
 * setTextColor goes round it because a colour moves no glyph.
 */
#include "engine/render/Label.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/BMFont.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace mf {

namespace {

// Rasterized TTF bitmaps by text and style, most recently used first, within a byte budget.
// Labels that cycle through the same few texts (counters, toggles) rasterize each only once.
// It holds pixels, not textures, so it outlives renderers safely.
class BitmapCache {
public:
    static BitmapCache& get() {
        static BitmapCache c;
        return c;
    }

    // The reference points into the front entry of the list and holds until a later call evicts
    // that entry, so use the bitmap before asking for another.
    const TextBitmap& rasterize(const std::string& text, const TextStyle& style) {
        const std::string key = keyOf(text, style);
        if (auto it = _index.find(key); it != _index.end()) {
            // Splicing moves the list node without invalidating iterators, so the one stored in
            // _index stays right.
            _entries.splice(_entries.begin(), _entries, it->second);
            return it->second->bitmap;
        }
        _entries.push_front(Entry{key, TextRasterizer::instance()->rasterize(text, style)});
        _index[key] = _entries.begin();
        _bytes += _entries.front().bitmap.rgba.size();
        // The newest entry stays even when it alone exceeds the budget, because the caller is
        // about to get a reference to it. A 10 MB bitmap thus pushes out the others and remains by
        // itself.
        while (_bytes > kBudget && _entries.size() > 1) {
            _bytes -= _entries.back().bitmap.rgba.size();
            // The key lives inside the entry, so the index must be cleared before the entry is
            // popped.
            _index.erase(_entries.back().key);
            _entries.pop_back();
        }
        return _entries.front().bitmap;
    }

private:
    static constexpr size_t kBudget = 8u << 20;

    struct Entry {
        std::string key;
        TextBitmap bitmap;
    };

    // Builds one string from the inputs that shape the pixels. The zero bytes keep text and font
    // name from running together: "ab" with font "c" differs from "a" with font "bc". A new
    // TextStyle field that affects the picture must be added here, or labels would share a wrong
    // bitmap.
    static std::string keyOf(const std::string& text, const TextStyle& s) {
        std::string k = text;
        k += '\0';
        k += s.fontFile;
        k += '\0';
        auto add = [&k](double v) {
            k += std::to_string(v);
            k += ',';
        };
        auto addColor = [&](const Color4B& c) {
            add(c.r);
            add(c.g);
            add(c.b);
            add(c.a);
        };
        add(s.size);
        addColor(s.color);
        // The letters mark which optional effects follow, so that an outline's numbers can't be
        // read as those of a glow or shadow.
        if (s.outlineColor) {
            k += 'o';
            addColor(*s.outlineColor);
            add(s.outlineWidth);
        }
        if (s.glowColor) {
            k += 'g';
            addColor(*s.glowColor);
        }
        if (s.shadow) {
            k += 's';
            addColor(s.shadow->color);
            add(s.shadow->offset.width);
            add(s.shadow->offset.height);
        }
        add(int(s.alignment));
        add(s.maxLineWidth);
        // Measurements and pixels depend on the rasterizer too (tests swap it).
        k += std::to_string(TextRasterizer::instance()->serial());
        return k;
    }

    std::list<Entry> _entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> _index;
    size_t _bytes = 0;
};

// The share of the free width that goes to the left of a line: with 80 units free, Center shifts
// it by 40 and Right by 80.
float alignFactor(TextHAlignment h) {
    switch (h) {
        case TextHAlignment::Center:
            return 0.5f;
        case TextHAlignment::Right:
            return 1.0f;
        default:
            return 0.0f;
    }
}

// The bottom of a block of height `inner` inside `outer`, y upward.
float verticalOffset(TextVAlignment v, float outer, float inner) {
    // A box 100 high with text 40 high gives 60 for Top, 30 for Center and 0 otherwise. Text
    // taller than the box makes the first two negative, so with Top it spills out below.
    switch (v) {
        case TextVAlignment::Top:
            return outer - inner;
        case TextVAlignment::Center:
            return (outer - inner) / 2;
        default:
            return 0;
    }
}

// Multiplies two channels as fractions of 255, rounding down: 255 leaves the other value
// unchanged, and 128 with 128 gives 64.
uint8_t mul(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(unsigned(a) * unsigned(b) / 255u);
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

Label* Label::create() {
    return createWithTTF("", "", 20);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    return createRefWith<Label>(&Label::initWithTTF, text, fontFile, size, dimensions, hAlignment,
                                vAlignment);
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth) {
    return createRefWith<Label>(&Label::initWithBMFont, fntFile, text, hAlignment, maxLineWidth);
}

Label* Label::createWithCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                                int startCharCode) {
    return createRefWith<Label>(&Label::initWithCharMap, imageFile, itemWidth, itemHeight,
                                startCharCode);
}

bool Label::init() {
    _anchorPoint = Vec2(0.5f, 0.5f);
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float size,
                        const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    init();
    _kind = Kind::TTF;
    _text = text;
    _style.fontFile = fontFile;
    // Written as !(size > 0) so that NaN is caught too; isfinite then catches infinity.
    if (!(size > 0) || !std::isfinite(size)) {
        log("Label: bad font size %g for %s, using 20", double(size), fontFile.c_str());
        size = 20;
    }
    _style.size = size;
    _dimensions = dimensions;
    _hAlignment = h;
    _vAlignment = v;
    updateContent();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                           int maxLineWidth) {
    init();
    _kind = Kind::BMFont;
    _fontName = fntFile;
    _text = text;
    _hAlignment = h;
    _maxLineWidth = float(std::max(0, maxLineWidth));
    _font = BMFont::load(fntFile);
    // When loading fails, _font stays null and layoutGlyphs produces no glyphs, yet the label is
    // still made and returned as a usable node.
    if (_font) {
        _page = NodeServices::get()->getTextureCache()->addImage(_font->pagePath);
    }
    updateContent();
    return true;
}

bool Label::initWithCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                            int startCharCode) {
    init();
    _kind = Kind::CharMap;
    _fontName = imageFile;
    // Leaving before a font is made keeps _font null, so the label is laid out as empty, and keeps
    // zero out of the divisions by cell size below.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("Label: bad cell size %dx%d for the character map %s", itemWidth, itemHeight,
            imageFile.c_str());
        updateContent();
        return true;
    }
    _page = NodeServices::get()->getTextureCache()->addImage(imageFile);
    // The cells become the glyphs of a font of fixed-width characters.
    auto font = std::make_shared<BMFont>();
    font->lineHeight = itemHeight;
    font->base = itemHeight;
    font->pageFile = font->pagePath = imageFile;
    auto cell = [&](uint32_t codePoint, int x, int y) {
        BMFontGlyph g;
        g.x = x;
        g.y = y;
        g.width = itemWidth;
        g.height = itemHeight;
        g.xadvance = itemWidth;
        font->glyphs[codePoint] = g;
    };
    if (_page->isPlaceholder()) {
        // The picture is missing (logged once by the cache): every printable character shows
        // the placeholder in its cell, so the text keeps its size and no character is
        // reported as missing on top.
        for (uint32_t cp = 0x20; cp < 0x7f; ++cp) {
            // The position within the page doesn't matter here, as draw maps the whole placeholder
            // onto each quad.
            cell(cp, 0, 0);
        }
    } else {
        // Partial cells at the right and bottom edges are dropped, but at least one cell is made.
        // A 160x32 picture with 16x16 cells has 10 columns and 2 rows; with a start code of 48,
        // cell 13 shows code 61 and sits at x 48, y 16.
        const int columns = std::max(1, _page->getPixelsWide() / itemWidth);
        const int rows = std::max(1, _page->getPixelsHigh() / itemHeight);
        for (int i = 0; i < columns * rows; ++i) {
            cell(uint32_t(startCharCode + i), (i % columns) * itemWidth,
                 (i / columns) * itemHeight);
        }
    }
    _font = font;
    updateContent();
    return true;
}

// --- properties --------------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    // Setting the same text each frame costs nothing this way; updateContent would repeat the
    // layout and, for TTF, discard the texture.
    if (text == _text) {
        return;
    }
    _text = text;
    updateContent();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor) {
        return;
    }
    _textColor = color;
    // The TTF fill is baked into the bitmap, so it needs new pixels but no new layout. Glyph
    // labels read _textColor when they draw.
    _style.color = color;
    _textureDirty = true;
    noteDrawChange();
}

void Label::enableOutline(const Color4B& color, int width) {
    if (_kind != Kind::TTF) {
        return;
    }
    _style.outlineColor = color;
    _style.outlineWidth = std::max(0, width);
    // A full update, since the text is measured with the whole style, effects included.
    updateContent();
}

void Label::enableGlow(const Color4B& color) {
    if (_kind != Kind::TTF) {
        return;
    }
    _style.glowColor = color;
    updateContent();
}

void Label::enableShadow(const Color4B& color, const Size& offset) {
    if (_kind != Kind::TTF) {
        return;
    }
    _style.shadow = TextShadow{color, offset};
    updateContent();
}

void Label::disableEffect() {
    _style.outlineColor.reset();
    _style.outlineWidth = 0;
    _style.glowColor.reset();
    _style.shadow.reset();
    updateContent();
}

void Label::setTTFFontFile(const std::string& fontFile) {
    if (_kind == Kind::TTF && fontFile != _style.fontFile) {
        _style.fontFile = fontFile;
        updateContent();
    }
}

void Label::setTTFFontSize(float size) {
    // A bad size leaves the current one in place, whereas initWithTTF has none to keep and falls
    // back to 20.
    if (_kind == Kind::TTF && size > 0 && std::isfinite(size) && size != _style.size) {
        _style.size = size;
        updateContent();
    }
}

void Label::setAlignment(TextHAlignment h) {
    setAlignment(h, _vAlignment);
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h != _hAlignment || v != _vAlignment) {
        _hAlignment = h;
        _vAlignment = v;
        updateContent();
    }
}

void Label::setDimensions(float width, float height) {
    // With 0 as the first argument, std::max turns NaN into 0 as well as negative values.
    const Size d(std::max(0.0f, width), std::max(0.0f, height));
    if (!(d == _dimensions)) {
        _dimensions = d;
        updateContent();
    }
}

void Label::setMaxLineWidth(float width) {
    const float w = std::max(0.0f, width);
    if (w != _maxLineWidth) {
        _maxLineWidth = w;
        updateContent();
    }
}

// The wrap limit in whole units, 0 meaning no wrapping. A fixed box width wins over the maximum
// line width: 200 and 150 wrap at 200. Rounding down keeps lines inside the box, but a width below
// 1 becomes 0 and turns wrapping off.
int Label::wrapWidth() const {
    const float w = _dimensions.width > 0 ? _dimensions.width : _maxLineWidth;
    return int(std::floor(w));
}

// --- layout ------------------------------------------------------------------------------------

void Label::updateContent() {
    noteDrawChange();
    if (_kind == Kind::TTF) {
        layoutTTF();
    } else {
        layoutGlyphs();
    }
}

void Label::layoutTTF() {
    // Copies the label's own settings into the style before measuring, so that ensureTexture later
    // rasterizes with the values the size was measured with.
    _style.color = _textColor;
    _style.alignment = _hAlignment;
    _style.maxLineWidth = wrapWidth();
    _textSize = TextRasterizer::instance()->measure(_text, _style);
    setContentSize(Size(_dimensions.width > 0 ? _dimensions.width : _textSize.width,
                        _dimensions.height > 0 ? _dimensions.height : _textSize.height));
    // Only marks the texture; several changes between two draws cost one rasterization.
    _textureDirty = true;
}

// Kerning counts only after the first character of a line, so a character wrapped to a new line
// isn't shifted by the one left behind. With an advance of 10 and a kerning of -2 it takes 8
// within a line and 10 at its start. A missing glyph takes no room.
int Label::advanceOf(size_t index, size_t lineStart) const {
    const uint32_t cp = _codePoints[index];
    const BMFontGlyph* g = _font->glyph(cp);
    if (g == nullptr) {
        return 0;
    }
    const int kern = index > lineStart ? _font->kerning(_codePoints[index - 1], cp) : 0;
    return g->xadvance + kern;
}

int Label::widthOf(size_t begin, size_t end) const {
    int w = 0;
    for (size_t i = begin; i < end; ++i) {
        w += advanceOf(i, begin);
    }
    return w;
}

// Rebuilds glyphs and lines from scratch: decodes the text, reports missing characters, finds the
// line ranges, then places a quad for each visible glyph. The ranges in _lines index _codePoints,
// not the bytes of _text.
void Label::layoutGlyphs() {
    _glyphs.clear();
    _lines.clear();
    _codePoints.clear();
    if (!_font || _text.empty()) {
        _lineCount = 0;
        setContentSize(_dimensions);
        return;
    }
    // Decode (ASCII, the usual case for counters, without the general decoder).
    bool ascii = true;
    for (char c : _text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // pass for ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        for (char c : _text) {
            _codePoints.push_back(static_cast<unsigned char>(c));
        }
    } else {
        _codePoints = utf8Decode(_text);
    }
    for (uint32_t cp : _codePoints) {
        if (cp != '\n' && _font->glyph(cp) == nullptr) {
            _font->reportMissing(cp, _fontName);
        }
    }

    // Break into lines at '\n' and, with a wrap width, at spaces (or inside a word too long).
    const int maxW = wrapWidth();
    const size_t n = _codePoints.size();
    size_t lineStart = 0;
    // Runs one step past the last character so that the end of the text closes a line just as '\n'
    // does. "a\nb" gives the ranges [0,1) and [2,3), and a trailing '\n' adds an empty last line.
    for (size_t i = 0; i <= n; ++i) {
        if (i < n && _codePoints[i] != '\n') {
            continue;
        }
        if (maxW <= 0) {
            _lines.emplace_back(lineStart, i);
        } else {
            size_t s = lineStart;
            size_t lastSpace = SIZE_MAX;
            int w = 0;
            // Fills each line greedily. With advances of 10, a limit of 50 and "ab cdef", the 'e'
            // would reach 60, so the line ends at the space as [0,2), the next starts at 3, and
            // its width so far, "cde", is 30.
            for (size_t k = lineStart; k < i; ++k) {
                const int aw = advanceOf(k, s);
                // Noted before the width test, so a space that itself overflows becomes the break
                // and is dropped.
                if (_codePoints[k] == ' ') {
                    lastSpace = k;
                }
                // Requiring k > s leaves at least one character on a line, even one wider than the
                // limit.
                if (w + aw > maxW && k > s) {
                    // A space at the very start of the line is no break point, as it would leave
                    // an empty line.
                    if (lastSpace != SIZE_MAX && lastSpace > s) {
                        _lines.emplace_back(s, lastSpace);
                        s = lastSpace + 1;
                    } else {
                        _lines.emplace_back(s, k);
                        s = k;
                    }
                    lastSpace = SIZE_MAX;
                    // Recounted rather than subtracted, because the character now starting the
                    // line loses its kerning.
                    w = widthOf(s, k + 1);
                } else {
                    w += aw;
                }
            }
            _lines.emplace_back(s, i);
        }
        lineStart = i + 1;
    }

    int widest = 0;
    for (const auto& [b, e] : _lines) {
        widest = std::max(widest, widthOf(b, e));
    }
    _lineCount = _lines.size();
    const float lineHeight = float(_font->lineHeight);
    const float textH = lineHeight * float(_lineCount);
    const Size content(_dimensions.width > 0 ? _dimensions.width : float(widest),
                       _dimensions.height > 0 ? _dimensions.height : textH);
    // y runs upward, so lines step down from the block's top edge. Content 100 high with two
    // centred lines of 30 has its bottom at 20 and its top at 80; the lines start at 80 and 50.
    const float blockTop = verticalOffset(_vAlignment, content.height, textH) + textH;
    const float align = alignFactor(_hAlignment);
    for (size_t line = 0; line < _lines.size(); ++line) {
        const auto [b, e] = _lines[line];
        const float top = blockTop - lineHeight * float(line);
        // Rounded down so that a centred line starts on a whole unit: 61 units free gives 30, not
        // 30.5.
        float pen = std::floor((content.width - float(widthOf(b, e))) * align);
        for (size_t k = b; k < e; ++k) {
            const BMFontGlyph* g = _font->glyph(_codePoints[k]);
            if (g == nullptr) {
                continue;
            }
            // Must follow the same rule as advanceOf, or the pen would drift from the width used
            // for wrapping and alignment.
            if (k > b) {
                pen += float(_font->kerning(_codePoints[k - 1], _codePoints[k]));
            }
            // Glyphs without pixels, such as a typical space, get no quad but still move the pen,
            // so _glyphs may be shorter than the text.
            if (g->width > 0 && g->height > 0) {
                Glyph out;
                // yoffset is measured downward from the line's top: top 80, offset 4 and height 20
                // put the quad's bottom at 56.
                out.rect = Rect(pen + float(g->xoffset), top - float(g->yoffset + g->height),
                                float(g->width), float(g->height));
                out.uv = Rect(float(g->x), float(g->y), float(g->width), float(g->height));
                _glyphs.push_back(out);
            }
            pen += float(g->xadvance);
        }
    }
    setContentSize(content);
}

// --- drawing -----------------------------------------------------------------------------------

void Label::ensureTexture(Renderer* renderer) {
    // On a frame larger than the design the text is rasterized at the frame's scale and drawn
    // back at its design size, so that it stays sharp. Wrapped text keeps the design scale: its
    // line breaks must be those that were measured.
    float scale = 1;
    if (renderer != nullptr && _style.maxLineWidth == 0) {
        const Size frame = renderer->getFrameSize();
        const Size design = renderer->getDesignSize();
        if (design.width > 0 && design.height > 0) {
            // A 1920x1080 frame over a 1136x640 design gives ratios of 1.6901 and 1.6875; the
            // larger is rounded to 1.69. Rounding keeps tiny size changes from forcing new
            // textures, and the cap of 4 limits their size.
            const float s = std::max(frame.width / design.width, frame.height / design.height);
            if (s > 1.05f) {
                scale = std::min(std::round(s * 100) / 100, 4.0f);
            }
        }
    }
    if (!_textureDirty && renderer == _textureRenderer && scale == _textureScale) {
        return;
    }
    // Cleared before the early returns below, so empty text or an unusable bitmap isn't tried
    // again on each draw until something changes.
    _textureDirty = false;
    _textureRenderer = renderer;
    _textureScale = scale;
    _ttfTexture.reset();
    if (renderer == nullptr || _text.empty()) {
        return;
    }
    // Scales a copy, because _style must keep the design values that the layout and getters use.
    // At 1.69 an outline of 1 rounds to 2.
    TextStyle style = _style;
    if (scale != 1) {
        style.size *= scale;
        style.outlineWidth = int(std::lround(float(style.outlineWidth) * scale));
        if (style.shadow) {
            style.shadow->offset =
                Size(style.shadow->offset.width * scale, style.shadow->offset.height * scale);
        }
    }
    const TextBitmap& bitmap = BitmapCache::get().rasterize(_text, style);
    // createTexture gets a bare pointer, so the buffer must hold exactly four bytes per pixel
    // before it is passed on.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rgba.size() != size_t(bitmap.width) * size_t(bitmap.height) * 4) {
        return;
    }
    _ttfTexture =
        renderer->createTexture(bitmap.width, bitmap.height, bitmap.rgba.data(), "label:" + _text);
}

void Label::rasterizeAll(Node* tree) {
    if (tree == nullptr) {
        return;
    }
    if (auto* label = dynamic_cast<Label*>(tree)) {
        // Called for its side effect. It uses the current renderer of NodeServices; drawing with
        // another renderer would make the texture again.
        label->getTexture();
    }
    for (Node* child : tree->getChildren()) {
        rasterizeAll(child);
    }
}

Texture* Label::getTexture() {
    if (_kind == Kind::TTF) {
        ensureTexture(NodeServices::get()->getRenderer());
        return _ttfTexture.get();
    }
    return _page.get();
}

void Label::draw(const DrawState& self) {
    if (self.renderer == nullptr || self.opacity == 0) {
        return;
    }
    if (_kind == Kind::TTF) {
        ensureTexture(self.renderer);
        if (!_ttfTexture) {
            return;
        }
        const float pw = float(_ttfTexture->getPixelsWide());
        const float ph = float(_ttfTexture->getPixelsHigh());
        // Back from pixels to design units: 338 pixels at a scale of 1.69 are drawn 200 wide.
        const float tw = pw / _textureScale;
        const float th = ph / _textureScale;
        const float x = std::floor((_contentSize.width - tw) * alignFactor(_hAlignment));
        const float y = std::floor(verticalOffset(_vAlignment, _contentSize.height, th));
        // The text colour is left out because it is already in the bitmap; multiplying it in would
        // apply it twice.
        const Color4B c{self.color.r, self.color.g, self.color.b, self.opacity};
        self.renderer->drawTexturedRect(self.transform, _ttfTexture.get(), Rect(x, y, tw, th),
                                        Rect(0, 0, pw, ph), c);
        return;
    }
    if (_glyphs.empty() || !_page) {
        return;
    }
    // The page holds no text colour, so it is combined with the node's tint here.
    const Color4B c{mul(_textColor.r, self.color.r), mul(_textColor.g, self.color.g),
                    mul(_textColor.b, self.color.b), mul(_textColor.a, self.opacity)};
    const bool whole = _page->isPlaceholder();
    const float texW = float(std::max(1, _page->getPixelsWide()));
    const float texH = float(std::max(1, _page->getPixelsHigh()));
    // One call per batch of quads that 16-bit indices can reach.
    constexpr size_t kMaxQuads = 65536 / 4;
    // Four vertices per quad allow 16384 quads, whose last index is 65535, the highest that 16
    // bits hold.
    for (size_t first = 0; first < _glyphs.size(); first += kMaxQuads) {
        const size_t count = std::min(kMaxQuads, _glyphs.size() - first);
        _vertices.clear();
        for (size_t i = first; i < first + count; ++i) {
            const Glyph& g = _glyphs[i];
            float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            if (!whole) {
                u0 = g.uv.minX() / texW;
                u1 = g.uv.maxX() / texW;
                v0 = g.uv.minY() / texH;
                v1 = g.uv.maxY() / texH;
            }
            const Vec2 bl = self.transform.transformPoint(Vec2(g.rect.minX(), g.rect.minY()));
            const Vec2 br = self.transform.transformPoint(Vec2(g.rect.maxX(), g.rect.minY()));
            const Vec2 tl = self.transform.transformPoint(Vec2(g.rect.minX(), g.rect.maxY()));
            const Vec2 tr = self.transform.transformPoint(Vec2(g.rect.maxX(), g.rect.maxY()));
            // Bottom corners take v1, since label space runs upward while picture rows run
            // downward.
            _vertices.push_back({bl.x, bl.y, c, u0, v1});
            _vertices.push_back({br.x, br.y, c, u1, v1});
            _vertices.push_back({tl.x, tl.y, c, u0, v0});
            _vertices.push_back({tr.x, tr.y, c, u1, v0});
        }
        // The index pattern is the same for each batch, so the list only grows and is kept between
        // draws. The third quad has base 12 / 6 * 4 = 8 and adds 8, 9, 10, 10, 9, 11.
        while (_indices.size() < count * 6) {
            const auto base = static_cast<uint16_t>(_indices.size() / 6 * 4);
            for (uint16_t k : {0, 1, 2, 2, 1, 3}) {
                _indices.push_back(static_cast<uint16_t>(base + k));
            }
        }
        self.renderer->drawTriangles(_page.get(), _vertices.data(), _vertices.size(),
                                     _indices.data(), count * 6, BlendMode::Alpha);
    }
}

}  // namespace mf

/*
 * Turns styled UTF-8 text into an RGBA bitmap with SDL_ttf, and measures it without drawing. Both
 * measuring and rasterizing go through one layout step, which picks a font, breaks the lines and
 * reserves room for outline, glow and shadow, so the two agree on the size. Drawing then collects
 * coverage for fill, outline and glow in separate masks and blends them in colour at the end. Font
 * names pass through an alias table and a default font, and the results, failures included, stay
 * cached in the object. SDL_ttf has to be running before layout can succeed; until then sizes are
 * estimated and bitmaps are transparent.
 */
#include "engine/backend/sdl/SdlText.h"

#include <rapidjson/document.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/SdlInstall.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace mf {

namespace {

constexpr int kMaxPointSize = 512;

// True only for a regular file, so a directory or an empty path counts as absent. Needed for
// absolute paths, which are not looked up through FileUtils.
bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A single-channel coverage picture the size of the whole bitmap.
struct Mask {
    // Rows run top to bottom without padding, one byte per pixel, where 0 is uncovered and 255 is
    // fully covered.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> a;
    Mask(int w, int h) : width(w), height(h), a(size_t(w) * size_t(h), 0) {}
    // Reads outside the picture give 0. The blur window and the shifted shadow lookup rely on this
    // at the edges.
    uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0;
        }
        return a[size_t(y) * size_t(width) + size_t(x)];
    }
};

// Renders one line in white and adds its coverage to the mask with its top left at (x, y).
void renderInto(TTF_Font* font, const std::string& line, int x, int y, Mask& mask) {
    // A font that failed to open leaves the mask untouched, so that layer comes out blank.
    if (font == nullptr || line.empty()) {
        return;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (s == nullptr) {
        return;
    }
    // The loop below takes the alpha from the top byte of a 32-bit pixel, which holds for ARGB8888
    // only. The old surface is freed whether or not the conversion works.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = c;
        if (s == nullptr) {
            return;
        }
    }
    SDL_LockSurface(s);
    for (int row = 0; row < s->h; ++row) {
        const int my = y + row;
        if (my < 0 || my >= mask.height) {
            continue;
        }
        // Rows are found by the pitch in bytes, because a surface row may be longer than its
        // pixels.
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            size_t(row) * size_t(s->pitch));
        for (int col = 0; col < s->w; ++col) {
            const int mx = x + col;
            if (mx < 0 || mx >= mask.width) {
                continue;
            }
            const auto alpha = static_cast<uint8_t>(src[col] >> 24);
            uint8_t& d = mask.a[size_t(my) * size_t(mask.width) + size_t(mx)];
            // Keeps the larger coverage and does not sum, so where the boxes of neighbouring lines
            // overlap nothing overflows and empty pixels erase nothing.
            d = std::max(d, alpha);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

// One horizontal and one vertical box-blur pass of the given radius.
void boxBlur(Mask& m, int radius) {
    // Each pass slides a window of 2 * radius + 1 pixels, adding the one that enters and dropping
    // the one that leaves, so the cost does not grow with the radius. With radius 1 the row 0 0
    // 255 0 0 becomes 0 85 85 85 0. Pixels beyond the edge count as 0.
    if (radius <= 0) {
        return;
    }
    std::vector<uint8_t> tmp(m.a.size());
    const int span = 2 * radius + 1;
    for (int y = 0; y < m.height; ++y) {
        int sum = 0;
        for (int x = -radius; x <= radius; ++x) {
            sum += m.at(x, y);
        }
        for (int x = 0; x < m.width; ++x) {
            tmp[size_t(y) * size_t(m.width) + size_t(x)] = static_cast<uint8_t>(sum / span);
            sum += m.at(x + radius + 1, y) - m.at(x - radius, y);
        }
    }
    // The vertical pass must read the horizontal result, so the buffers change places first. The
    // old contents of tmp are then fully overwritten.
    m.a.swap(tmp);
    for (int x = 0; x < m.width; ++x) {
        int sum = 0;
        for (int y = -radius; y <= radius; ++y) {
            sum += m.at(x, y);
        }
        for (int y = 0; y < m.height; ++y) {
            tmp[size_t(y) * size_t(m.width) + size_t(x)] = static_cast<uint8_t>(sum / span);
            sum += m.at(x, y + radius + 1) - m.at(x, y - radius);
        }
    }
    m.a.swap(tmp);
}

// Rounds to whole points and keeps the result in range: 12.5 gives 13, 0.2 gives 1 and 900 gives
// 512. Layout and rasterize both use it, so they ask for the same cached fonts.
int pointSizeOf(float size) {
    return std::clamp(int(std::lround(size)), 1, kMaxPointSize);
}

}  // namespace

SdlTextRasterizer::~SdlTextRasterizer() {
    // Fonts may only be closed while SDL_ttf is still up. Null entries are remembered failures and
    // have nothing to close.
    if (TTF_WasInit() != 0) {
        for (auto& [key, f] : _fonts) {
            if (f != nullptr) {
                TTF_CloseFont(f);
            }
        }
    }
    // Unregisters only itself, so another rasterizer installed in the meantime stays in place.
    if (TextRasterizer::hasBackend() && TextRasterizer::instance() == this) {
        TextRasterizer::setInstance(nullptr);
    }
}

const std::map<std::string, std::string>& SdlTextRasterizer::aliases() {
    if (_aliases) {
        return *_aliases;
    }
    // The empty table is stored before the file is read, so a missing or broken file is looked at
    // once and then means no aliases.
    _aliases.emplace();
    const char* file = "fonts/aliases.json";
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(file)) {
        return *_aliases;
    }
    rapidjson::Document doc;
    const json::ParseResult parsed = json::parse(files->getStringFromFile(file), doc);
    if (!parsed || !doc.IsObject()) {
        log("SdlText: %s is broken (%s), no font aliases", file,
            parsed ? "not an object" : parsed.message.c_str());
        return *_aliases;
    }
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
        const auto it = doc.MemberBegin() + i;
        // Entries whose value is not a string are skipped; the rest of the table still counts.
        if (it->value.IsString()) {
            (*_aliases)[it->name.GetString()] = it->value.GetString();
        }
    }
    return *_aliases;
}

// Tries the name as a file, then its alias, then the default font. The answer is cached even when
// it is empty, which also limits the log line to one per name. An empty result means there is no
// font to draw with.
std::string SdlTextRasterizer::resolveFont(const std::string& name) {
    if (auto it = _resolved.find(name); it != _resolved.end()) {
        return it->second;
    }
    FileUtils* files = FileUtils::getInstance();
    std::string path;
    if (!name.empty()) {
        path = files->fullPathForFilename(name);
        if (path.empty()) {
            const auto& table = aliases();
            if (auto a = table.find(name); a != table.end()) {
                const std::string& target = a->second;
                // An absolute alias target names a system file and is checked directly; other
                // targets are searched for like any game file.
                if (!target.empty() && target[0] == '/') {
                    path = fileExists(target) ? target : "";
                } else {
                    path = files->fullPathForFilename(target);
                }
            }
        }
    }
    if (path.empty()) {
        path = fileExists(kDefaultFont) ? kDefaultFont : "";
        if (!name.empty()) {
            log("SdlText: font %s not found, using %s", name.c_str(),
                path.empty() ? "no font (blank text)" : path.c_str());
        } else if (path.empty()) {
            log("SdlText: the default font %s is missing, text is left blank", kDefaultFont);
        }
    }
    _resolved[name] = path;
    return path;
}

TTF_Font* SdlTextRasterizer::font(const std::string& name, int pointSize, int outline) {
    // The outline width is part of the key because SDL_ttf keeps it as state on the font handle.
    // Sharing one handle would give the plain fill an outline too.
    const auto key = std::make_tuple(name, pointSize, outline);
    if (auto it = _fonts.find(key); it != _fonts.end()) {
        return it->second;
    }
    std::string path = resolveFont(name);
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pointSize);
    if (f == nullptr && !path.empty() && path != kDefaultFont) {
        // A file that is there but is no font: draw with the default one from now on.
        if (_unopenable.insert(name).second) {
            log("SdlText: cannot open the font %s (%s), using %s", name.c_str(), TTF_GetError(),
                kDefaultFont);
        }
        // Redirecting the cached path makes other sizes of this name open the default font
        // directly, without trying the bad file again.
        _resolved[name] = fileExists(kDefaultFont) ? kDefaultFont : "";
        path = _resolved[name];
        f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pointSize);
    }
    if (f != nullptr && outline > 0) {
        TTF_SetFontOutline(f, outline);
    }
    // Null is stored too, so a font that cannot be opened is not retried for each text.
    _fonts[key] = f;
    return f;
}

// Chooses one font for the whole text; glyphs are never mixed from two fonts. The fallback wins
// only if it lacks fewer characters: with 3 missing in the named font and 1 in the fallback it is
// used, while a tie keeps the named font.
std::string SdlTextRasterizer::fontFor(const std::string& text, const std::string& name,
                                       int pointSize) {
    const std::vector<uint32_t> codePoints = utf8Decode(text);
    auto missing = [&codePoints](TTF_Font* f) {
        std::vector<uint32_t> out;
        for (uint32_t cp : codePoints) {
            // Control characters such as line breaks need no glyph. A null font lacks everything
            // else.
            if (cp >= 0x20 && (f == nullptr || TTF_GlyphIsProvided32(f, cp) == 0)) {
                out.push_back(cp);
            }
        }
        return out;
    };
    std::string used = name;
    std::vector<uint32_t> lacking = missing(font(name, pointSize, 0));
    const std::string& fallback = fallbackFont();
    if (!lacking.empty() && !fallback.empty() && fallback != name) {
        std::vector<uint32_t> fallbackLacks = missing(font(fallback, pointSize, 0));
        if (fallbackLacks.size() < lacking.size()) {
            used = fallback;
            lacking = std::move(fallbackLacks);
        }
    }
    // The counter rises for each missing occurrence on every call, while the log has one line per
    // font and character.
    for (uint32_t cp : lacking) {
        countMissingGlyph();
        if (_reportedMissing.insert({used, cp}).second) {
            log("SdlText: font %s has no glyph for U+%04X", used.c_str(), unsigned(cp));
        }
    }
    return used;
}

bool SdlTextRasterizer::layout(const std::string& text, const TextStyle& style, Layout& out) {
    // Comes before any font is opened, since SDL_ttf calls need the library running. The caller
    // falls back to an estimate on false.
    if (TTF_WasInit() == 0) {
        if (!_reportedNoTtf) {
            _reportedNoTtf = true;
            log("SdlText: SDL_ttf is not initialised, text is left blank");
        }
        return false;
    }
    const int pt = pointSizeOf(style.size);
    out.fontName = fontFor(text, style.fontFile, pt);
    out.font = font(out.fontName, pt, 0);
    if (out.font == nullptr) {
        return false;
    }
    TTF_Font* f = out.font;
    auto width = [f](const std::string& s) {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) {
            return 0;
        }
        return w;
    };
    out.lines = splitLines(text, style.maxLineWidth, width);
    out.widths.clear();
    out.textWidth = 0;
    for (const auto& l : out.lines) {
        out.widths.push_back(width(l));
        out.textWidth = std::max(out.textWidth, out.widths.back());
    }
    out.lineSkip = TTF_FontLineSkip(f);
    const int lineHeight = TTF_FontHeight(f);
    // The last line takes its full height and the earlier ones the line skip: 3 lines with skip 20
    // and height 18 make 58.
    const int textHeight = out.lineSkip * (int(out.lines.size()) - 1) + lineHeight;

    out.outline = style.outlineColor ? std::max(0, style.outlineWidth) : 0;
    // A tenth of the point size, at least 1. At 24 points the radius is 2 and the padding 6: 2 for
    // the outline and 2 for each of the two blurs, so the glow is not cut off.
    out.glow = style.glowColor ? std::max(1, pt / 10) : 0;
    // The glow is an outline of its radius blurred twice by the same radius.
    const int pad = std::max(out.outline, 3 * out.glow);
    // The style's vertical offset points up while bitmap rows go down, hence the changed sign. A
    // shadow to the left or above moves the text origin to make room: offset (-4, 5) gives shadow
    // (-4, -5), shifts the origin by 4 and 5, and enlarges the bitmap by the same amounts.
    out.shadowX = style.shadow ? int(std::lround(style.shadow->offset.width)) : 0;
    out.shadowY = style.shadow ? int(std::lround(-style.shadow->offset.height)) : 0;
    out.originX = pad + std::max(0, -out.shadowX);
    out.originY = pad + std::max(0, -out.shadowY);
    out.width = out.textWidth + 2 * pad + std::abs(out.shadowX);
    out.height = textHeight + 2 * pad + std::abs(out.shadowY);
    return true;
}

Size SdlTextRasterizer::measure(const std::string& text, const TextStyle& style) {
    if (text.empty()) {
        return Size();
    }
    Layout l;
    if (!layout(text, style, l)) {
        return estimateTextSize(text, style);
    }
    return Size(float(l.width), float(l.height));
}

TextBitmap SdlTextRasterizer::rasterize(const std::string& text, const TextStyle& style) {
    TextBitmap out;
    if (text.empty()) {
        return out;
    }
    Layout l;
    if (!layout(text, style, l)) {
        // Without a font the bitmap is fully transparent but has the size that measure reports, up
        // to the cut to whole pixels.
        const Size s = estimateTextSize(text, style);
        out.width = int(s.width);
        out.height = int(s.height);
        out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
        return out;
    }
    out.width = l.width;
    out.height = l.height;
    const int pt = pointSizeOf(style.size);
    const float align = style.alignment == TextHAlignment::Center  ? 0.5f
                        : style.alignment == TextHAlignment::Right ? 1.0f
                                                                   : 0.0f;
    Mask fill(l.width, l.height);
    std::optional<Mask> outline, glow;
    if (l.outline > 0) {
        outline.emplace(l.width, l.height);
    }
    if (l.glow > 0) {
        glow.emplace(l.width, l.height);
    }
    TTF_Font* outlineFont = l.outline > 0 ? font(l.fontName, pt, l.outline) : nullptr;
    TTF_Font* glowFont = l.glow > 0 ? font(l.fontName, pt, l.glow) : nullptr;
    for (size_t i = 0; i < l.lines.size(); ++i) {
        // Shares out the space left beside a shorter line: in a 100 wide block a 60 wide line
        // starts at 20 when centred and at 40 when aligned right.
        const int x = l.originX + int(std::floor(float(l.textWidth - l.widths[i]) * align));
        const int y = l.originY + int(i) * l.lineSkip;
        renderInto(l.font, l.lines[i], x, y, fill);
        // An outlined glyph is larger by the outline on every side.
        if (outline) {
            renderInto(outlineFont, l.lines[i], x - l.outline, y - l.outline, *outline);
        }
        if (glow) {
            renderInto(glowFont, l.lines[i], x - l.glow, y - l.glow, *glow);
        }
    }
    if (glow) {
        boxBlur(*glow, l.glow);
        boxBlur(*glow, l.glow);
    }

    // Compose, bottom to top: shadow, glow, outline, fill (premultiplied "over").
    std::vector<float> acc(size_t(l.width) * size_t(l.height) * 4, 0.0f);
    // Blends one layer over what is already there. The accumulator holds colour multiplied by
    // alpha, so the order of the calls below decides what lies on top.
    auto paint = [&](int x, int y, uint8_t coverage, const Color4B& c) {
        if (coverage == 0) {
            return;
        }
        const float a = float(coverage) / 255.0f * float(c.a) / 255.0f;
        float* d = &acc[(size_t(y) * size_t(l.width) + size_t(x)) * 4];
        const float keep = 1.0f - a;
        d[0] = float(c.r) / 255.0f * a + d[0] * keep;
        d[1] = float(c.g) / 255.0f * a + d[1] * keep;
        d[2] = float(c.b) / 255.0f * a + d[2] * keep;
        d[3] = a + d[3] * keep;
    };
    for (int y = 0; y < l.height; ++y) {
        for (int x = 0; x < l.width; ++x) {
            if (style.shadow) {
                const int sx = x - l.shadowX, sy = y - l.shadowY;
                // The shadow is cast by the fill and the outline together, not by the glow. It
                // looks back by the offset to find the pixel that casts it.
                const uint8_t cov =
                    std::max<uint8_t>(fill.at(sx, sy), outline ? outline->at(sx, sy) : uint8_t(0));
                paint(x, y, cov, style.shadow->color);
            }
            if (glow) {
                paint(x, y, glow->at(x, y), *style.glowColor);
            }
            if (outline) {
                paint(x, y, outline->at(x, y), *style.outlineColor);
            }
            paint(x, y, fill.at(x, y), style.color);
        }
    }
    out.rgba.resize(acc.size());
    for (size_t p = 0; p < acc.size(); p += 4) {
        const float a = acc[p + 3];
        auto byte = [](float v) {
            return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0f), 0L, 255L));
        };
        // The output has straight alpha, so colour is divided by alpha again, and empty pixels
        // must be caught before that. Full red at half coverage is stored as 0.5 and 0.5, and
        // comes out as red 255 with alpha 128.
        if (a <= 0.0f) {
            out.rgba[p] = out.rgba[p + 1] = out.rgba[p + 2] = out.rgba[p + 3] = 0;
            continue;
        }
        out.rgba[p] = byte(acc[p] / a);
        out.rgba[p + 1] = byte(acc[p + 1] / a);
        out.rgba[p + 2] = byte(acc[p + 2] / a);
        out.rgba[p + 3] = byte(a);
    }
    return out;
}

// Calling it again registers the same object, so its open fonts and resolved names carry over.
void installSdlTextRasterizer() {
    // Kept for the whole run: fonts stay open until the process ends.
    static SdlTextRasterizer* rasterizer = new SdlTextRasterizer();
    TextRasterizer::setInstance(rasterizer);
}

}  // namespace mf

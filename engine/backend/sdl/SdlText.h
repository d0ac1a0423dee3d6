#pragma once

#include <SDL2/SDL_ttf.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/TextRasterizer.h"

namespace mf {

// Text through SDL_ttf. Fonts are asset names resolved through the file utilities; a name with
// no file is looked up in "fonts/aliases.json" and then replaced by a default system font, with
// one log line per such name. Opened fonts are kept by file, size and outline width. SDL_ttf
// must be initialised for as long as this object lives.
class SdlTextRasterizer : public TextRasterizer {
public:
#ifdef __EMSCRIPTEN__
    // A page has no system fonts: the default is the pack's own plain font, at the place the
    // page puts the pack.
    static constexpr const char* kDefaultFont = "/assets/fonts/Borghs_Normal.ttf";
#else
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif

    SdlTextRasterizer() = default;
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    Size measure(const std::string& text, const TextStyle& style) override;
    TextBitmap rasterize(const std::string& text, const TextStyle& style) override;

    // The file a font name is drawn with ("" when not even the default font exists).
    std::string resolveFont(const std::string& name);

private:
    struct Layout {
        std::string fontName;  // the asked font, or the fallback font when only it can
        TTF_Font* font = nullptr;
        std::vector<std::string> lines;
        std::vector<int> widths;
        int textWidth = 0;
        int lineSkip = 0;
        int outline = 0;  // outline width in pixels
        int glow = 0;     // glow radius (0: none)
        int originX = 0;  // where the text block starts in the bitmap
        int originY = 0;
        int shadowX = 0;  // shadow offset in pixels, y downward
        int shadowY = 0;
        int width = 0;
        int height = 0;
    };

    TTF_Font* font(const std::string& name, int pointSize, int outline);
    // The font to draw `text` with: `name`, or the fallback font when it shows more of the
    // text. Characters neither has are counted and logged once per font.
    std::string fontFor(const std::string& text, const std::string& name, int pointSize);
    bool layout(const std::string& text, const TextStyle& style, Layout& out);
    const std::map<std::string, std::string>& aliases();

    std::map<std::tuple<std::string, int, int>, TTF_Font*> _fonts;
    std::map<std::string, std::string> _resolved;
    std::set<std::string> _unopenable;
    std::optional<std::map<std::string, std::string>> _aliases;
    bool _reportedNoTtf = false;
    std::set<std::pair<std::string, uint32_t>> _reportedMissing;
};

// Installs the SDL_ttf rasterizer for the labels (once SDL_ttf is initialised).
void installSdlTextRasterizer();

}  // namespace mf

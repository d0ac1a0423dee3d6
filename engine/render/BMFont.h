#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace mf {

// One glyph of a bitmap font: its rectangle in the page picture (pixels, origin top left), where
// it sits relative to the pen (xoffset right, yoffset down from the line's top) and how far the
// pen moves after it.
struct BMFontGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
};

// A bitmap font in the AngelCode BMFont text format (`info`, `common`, `page`, `chars`,
// `char` and optional `kernings`/`kerning` lines), one page.
class BMFont {
public:
    // Parses the text of a .fnt file. On failure `error` says what was wrong.
    static std::shared_ptr<BMFont> parse(const std::string& text, std::string& error);
    // The font of an asset, parsed once and kept. A missing or broken file is logged once by
    // name and gives nullptr.
    static std::shared_ptr<const BMFont> load(const std::string& fntFile);
    static void clearCache();

    const BMFontGlyph* glyph(uint32_t codePoint) const;
    int kerning(uint32_t first, uint32_t second) const;
    // Logs a character the font lacks, once per font and character.
    void reportMissing(uint32_t codePoint, const std::string& fontName) const;

    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;
    int scaleH = 0;
    // The page picture as written in the file, and as an asset name: the name as written when
    // the pack has it, else relative to the folder of the .fnt file.
    std::string pageFile;
    std::string pagePath;
    std::unordered_map<uint32_t, BMFontGlyph> glyphs;
    std::unordered_map<uint64_t, int> kernings;

private:
    mutable std::set<uint32_t> _reported;
};

}  // namespace mf

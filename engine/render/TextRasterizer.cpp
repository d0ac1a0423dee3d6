#include "engine/render/TextRasterizer.h"

#include <algorithm>
#include <cmath>

namespace mf {

bool TextStyle::operator==(const TextStyle& o) const {
    // TextShadow has no operator== of its own, so std::optional cannot compare the shadows. Two
    // absent shadows are equal, and the test of a keeps an empty one from being dereferenced.
    auto sameShadow = [](const std::optional<TextShadow>& a, const std::optional<TextShadow>& b) {
        if (a.has_value() != b.has_value()) {
            return false;
        }
        return !a || (a->color == b->color && a->offset == b->offset);
    };
    // Every field of TextStyle is compared; a new field has to be added here, or styles that
    // differ only in it will count as equal.
    return fontFile == o.fontFile && size == o.size && color == o.color &&
           outlineColor == o.outlineColor && outlineWidth == o.outlineWidth &&
           glowColor == o.glowColor && sameShadow(shadow, o.shadow) && alignment == o.alignment &&
           maxLineWidth == o.maxLineWidth;
}

namespace {

// The stand-in when no back-end is installed.
class EstimatingRasterizer : public TextRasterizer {
public:
    Size measure(const std::string& text, const TextStyle& style) override {
        return estimateTextSize(text, style);
    }
    TextBitmap rasterize(const std::string& text, const TextStyle& style) override {
        const Size s = measure(text, style);
        TextBitmap b;
        b.width = int(s.width);
        b.height = int(s.height);
        // Four zero bytes a pixel make the bitmap fully transparent, and its size is that of
        // measure, so layout and pixels agree.
        b.rgba.assign(size_t(b.width) * size_t(b.height) * 4, 0);
        return b;
    }
};

TextRasterizer* g_installed = nullptr;

size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot start a sequence.
    return 0;
}

// The byte length of the code point starting at `i` (1 for a broken sequence).
size_t codePointBytes(const std::string& text, size_t i) {
    const size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
    // The length is checked before the loop below reads ahead, so a sequence cut off by the end of
    // the text counts as one broken byte. Returning at least 1 keeps the callers' loops moving.
    if (n == 0 || i + n > text.size()) {
        return 1;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return n;
}

}  // namespace

TextRasterizer::TextRasterizer() {
    static uint64_t next = 0;
    // Numbers start at 1 and are not reused, so a rasterizer built at the address of a destroyed
    // one still has its own serial.
    _serial = ++next;
}

void TextRasterizer::setInstance(TextRasterizer* rasterizer) {
    g_installed = rasterizer;
}

TextRasterizer* TextRasterizer::instance() {
    // Built on the first call even when a back-end is installed, and it takes a serial like the
    // others.
    static EstimatingRasterizer fallback;
    return g_installed != nullptr ? g_installed : &fallback;
}

bool TextRasterizer::hasBackend() {
    return g_installed != nullptr;
}

namespace {
std::string& fallbackFontName() {
    // A static inside the function is constructed on first use, so it is ready even for a call
    // made while other statics are being initialised.
    static std::string name;
    return name;
}
uint64_t g_missingGlyphs = 0;
}  // namespace

void TextRasterizer::setFallbackFont(const std::string& name) {
    fallbackFontName() = name;
}

const std::string& TextRasterizer::fallbackFont() {
    return fallbackFontName();
}

uint64_t TextRasterizer::missingGlyphs() {
    return g_missingGlyphs;
}

void TextRasterizer::countMissingGlyph() {
    ++g_missingGlyphs;
}

Size estimateTextSize(const std::string& text, const TextStyle& style) {
    if (text.empty()) {
        return Size();
    }
    // Whole pixels, rounded up, but without float noise turning 60.000002 into 61.
    auto roundUp = [](double v) { return float(std::ceil(v - 1e-4)); };
    const double glyph = 0.6 * double(style.size);
    // Lines are measured with the same rounding as the result. At size 20 a glyph is 12 wide, so a
    // limit of 100 takes 8 characters (96) but not 9 (108); an unwrapped "Hello" comes to 60 by
    // 24.
    const auto lines = TextRasterizer::splitLines(
        text, style.maxLineWidth,
        [&](const std::string& s) { return int(roundUp(glyph * double(utf8Length(s)))); });
    size_t longest = 0;
    for (const auto& l : lines) {
        longest = std::max(longest, utf8Length(l));
    }
    return Size(roundUp(glyph * double(longest)),
                roundUp(1.2 * double(style.size) * double(lines.size())));
}

size_t utf8Length(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += codePointBytes(text, i)) {
        ++count;
    }
    return count;
}

std::vector<uint32_t> utf8Decode(const std::string& text) {
    std::vector<uint32_t> out;
    // The byte count is an upper limit on the number of code points, so the vector does not grow
    // in the loop.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = codePointBytes(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        if (n == 1) {
            // A length of 1 means either ASCII or a broken byte, and the high bit tells them
            // apart.
            cp = lead < 0x80 ? lead : 0xFFFD;
        } else {
            // The shift drops the length marker from the lead byte. For E2 82 AC, n is 3 and the
            // mask 0x0F leaves 2; adding six bits at a time gives 0x82 and then 0x20AC.
            cp = lead & (0xFF >> (n + 1));
            for (size_t k = 1; k < n; ++k) {
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::vector<std::string> TextRasterizer::splitLines(
    const std::string& text, int maxWidth, const std::function<int(const std::string&)>& width) {
    // The result has at least one line: empty text gives one empty line, and a final '\n' adds an
    // empty line after it.
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        // A line that fits is kept exactly, spaces included; wrapping drops the space at which a
        // line is broken.
        if (maxWidth <= 0 || width(line) <= maxWidth) {
            lines.push_back(std::move(line));
        } else {
            // Greedy wrapping: take words while they fit; a word that fits no line alone is cut
            // between characters.
            std::string current;
            size_t i = 0;
            while (i < line.size()) {
                size_t wordEnd = line.find(' ', i);
                if (wordEnd == std::string::npos) {
                    wordEnd = line.size();
                }
                const std::string word = line.substr(i, wordEnd - i);
                const std::string candidate = current.empty() ? word : current + " " + word;
                // The joined text is measured whole, since widths from the callback need not add
                // up exactly.
                if (width(candidate) <= maxWidth) {
                    current = candidate;
                } else {
                    if (!current.empty()) {
                        lines.push_back(current);
                        current.clear();
                    }
                    if (width(word) <= maxWidth) {
                        current = word;
                    } else {
                        std::string piece;
                        for (size_t k = 0; k < word.size();) {
                            const size_t n = codePointBytes(word, k);
                            const std::string next = piece + word.substr(k, n);
                            // A piece takes at least one character, even one wider than the limit,
                            // so no empty piece is pushed. With 12 a character and a limit of 40,
                            // "abcdefgh" gives "abc" and "def", and "gh" is left over.
                            if (!piece.empty() && width(next) > maxWidth) {
                                lines.push_back(piece);
                                piece = word.substr(k, n);
                            } else {
                                piece = next;
                            }
                            k += n;
                        }
                        // The tail of a cut word stays open, so the next word can join it on the
                        // same line.
                        current = piece;
                    }
                }
                // Steps over the space; after the last word this lands past the end and stops the
                // loop.
                i = wordEnd + 1;
            }
            lines.push_back(current);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace mf

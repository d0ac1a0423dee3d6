/*
 * Reads bitmap font descriptions and answers glyph and kerning lookups for text layout. load
 * fetches the text through FileUtils, passes it to parse, works out where the page picture lies
 * and keeps the result in a cache shared by the whole process. parse takes the text line by line:
 * splitLine breaks a line into a tag and its pairs, readInt checks the numbers, and the tag
 * decides where they go. One bad number in a line it uses rejects the whole font. Loaded fonts are
 * handed out as const and shared between callers; only the record of reported characters changes
 * afterwards.
 */
#include "engine/render/BMFont.h"

#include <charconv>
#include <map>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace mf {

namespace {

// The tag of a line and its key=value pairs; values may be quoted.
struct Line {
    std::string tag;
    std::map<std::string, std::string> values;
};

// For page id=0 file="a b.png" the tag is "page", id is "0" and file is "a b.png". A key without
// '=' gets an empty value, and a repeated key keeps its last one.
Line splitLine(const std::string& text) {
    Line line;
    size_t i = 0;
    auto skipSpace = [&] {
        // getline leaves the '\r' of a CRLF line ending in place, so it counts as space here.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) {
            ++i;
        }
    };
    skipSpace();
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
        line.tag += text[i++];
    }
    while (true) {
        skipSpace();
        if (i >= text.size()) {
            break;
        }
        std::string key;
        while (i < text.size() && text[i] != '=' && text[i] != ' ' && text[i] != '\t') {
            key += text[i++];
        }
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            if (i < text.size() && text[i] == '"') {
                ++i;
                while (i < text.size() && text[i] != '"') {
                    value += text[i++];
                }
                // Steps over the closing quote. When the quote is missing, `i` ends up one past
                // the size, which the bounds tests before each access allow for.
                ++i;
            } else {
                while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
                    value += text[i++];
                }
            }
        }
        line.values[key] = value;
    }
    return line;
}

// Reads an integer field; false when it is absent (and `required`) or not a number.
bool readInt(const Line& line, const char* key, int& out, bool required, std::string& error,
             int lineNo) {
    auto it = line.values.find(key);
    if (it == line.values.end()) {
        if (required) {
            error = "line " + std::to_string(lineNo) + ": " + line.tag + " has no " + key;
            return false;
        }
        // An absent optional field leaves `out` alone, so the default the caller put there stands.
        return true;
    }
    const std::string& v = it->second;
    int value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size()) {
        error = "line " + std::to_string(lineNo) + ": " + key + "=" + v + " is not a number";
        return false;
    }
    out = value;
    return true;
}

// The first code point fills the upper 32 bits, so order matters: (65, 86) and (86, 65) are
// different keys. The cast must come before the shift, as shifting a 32-bit value by 32 is
// undefined.
uint64_t pairKey(uint32_t a, uint32_t b) {
    return (uint64_t(a) << 32) | b;
}

std::map<std::string, std::shared_ptr<const BMFont>>& cache() {
    static std::map<std::string, std::shared_ptr<const BMFont>> c;
    return c;
}

}  // namespace

// Lines may come in any order, because what must be present is checked only after the last one. A
// later char or kerning line for the same characters replaces the earlier one.
std::shared_ptr<BMFont> BMFont::parse(const std::string& text, std::string& error) {
    auto font = std::make_shared<BMFont>();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool haveCommon = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        const Line line = splitLine(raw);
        if (line.tag == "common") {
            if (!readInt(line, "lineHeight", font->lineHeight, true, error, lineNo) ||
                !readInt(line, "base", font->base, false, error, lineNo) ||
                !readInt(line, "scaleW", font->scaleW, false, error, lineNo) ||
                !readInt(line, "scaleH", font->scaleH, false, error, lineNo)) {
                return nullptr;
            }
            haveCommon = true;
        } else if (line.tag == "page") {
            // A page line without an id counts as page 0. Other pages must still name a file, but
            // it is not kept.
            int id = 0;
            if (!readInt(line, "id", id, false, error, lineNo)) {
                return nullptr;
            }
            auto file = line.values.find("file");
            if (file == line.values.end() || file->second.empty()) {
                error = "line " + std::to_string(lineNo) + ": page has no file";
                return nullptr;
            }
            if (id == 0) {
                font->pageFile = file->second;
            }
        } else if (line.tag == "char") {
            int id = 0;
            BMFontGlyph g;
            if (!readInt(line, "id", id, true, error, lineNo) ||
                !readInt(line, "x", g.x, true, error, lineNo) ||
                !readInt(line, "y", g.y, true, error, lineNo) ||
                !readInt(line, "width", g.width, true, error, lineNo) ||
                !readInt(line, "height", g.height, true, error, lineNo) ||
                !readInt(line, "xoffset", g.xoffset, false, error, lineNo) ||
                !readInt(line, "yoffset", g.yoffset, false, error, lineNo) ||
                !readInt(line, "xadvance", g.xadvance, true, error, lineNo)) {
                return nullptr;
            }
            // Zero is allowed, as a space may have no picture and only an advance.
            if (g.width < 0 || g.height < 0) {
                error = "line " + std::to_string(lineNo) + ": negative glyph size";
                return nullptr;
            }
            // Some tools write the stand-in for missing characters as id -1; it names no
            // character.
            if (id >= 0) {
                font->glyphs[uint32_t(id)] = g;
            }
        } else if (line.tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!readInt(line, "first", first, true, error, lineNo) ||
                !readInt(line, "second", second, true, error, lineNo) ||
                !readInt(line, "amount", amount, true, error, lineNo)) {
                return nullptr;
            }
            font->kernings[pairKey(uint32_t(first), uint32_t(second))] = amount;
        }
        // info, chars, kernings and unknown lines carry nothing the layout needs.
    }
    // lineHeight starts at 0, so without this flag a missing common line would be reported as a
    // bad lineHeight.
    if (!haveCommon) {
        error = "no common line";
        return nullptr;
    }
    if (font->pageFile.empty()) {
        error = "no page 0";
        return nullptr;
    }
    if (font->lineHeight <= 0) {
        error = "lineHeight is not positive";
        return nullptr;
    }
    return font;
}

std::shared_ptr<const BMFont> BMFont::load(const std::string& fntFile) {
    auto& c = cache();
    // The entry may hold nullptr from an earlier failure; it is returned as it is, without another
    // try until clearCache.
    if (auto it = c.find(fntFile); it != c.end()) {
        return it->second;
    }
    FileUtils* files = FileUtils::getInstance();
    std::shared_ptr<BMFont> font;
    const std::string text = files->getStringFromFile(fntFile);
    // An empty file ends up here too, since getStringFromFile gives "" for both cases.
    if (text.empty()) {
        log("BMFont: cannot read the bitmap font %s", fntFile.c_str());
    } else {
        std::string error;
        font = parse(text, error);
        if (!font) {
            log("BMFont: %s is broken: %s", fntFile.c_str(), error.c_str());
        } else {
            // For fonts/main.fnt with page main.png, "main.png" is tried first and then
            // "fonts/main.png". If neither exists, the name stays as written and the font is still
            // returned.
            font->pagePath = font->pageFile;
            const size_t slash = fntFile.rfind('/');
            if (!files->isFileExist(font->pagePath) && slash != std::string::npos) {
                const std::string besideFont = fntFile.substr(0, slash + 1) + font->pageFile;
                if (files->isFileExist(besideFont)) {
                    font->pagePath = besideFont;
                }
            }
        }
    }
    c[fntFile] = font;  // a failure is remembered too, so it is logged once
    return font;
}

// Fonts still held by callers live on through their shared pointers. The next load parses the file
// anew, and the new font starts with no characters reported.
void BMFont::clearCache() {
    cache().clear();
}

// The pointer leads into the font's own table, so the caller must keep the font alive while using
// it.
const BMFontGlyph* BMFont::glyph(uint32_t codePoint) const {
    auto it = glyphs.find(codePoint);
    return it == glyphs.end() ? nullptr : &it->second;
}

void BMFont::reportMissing(uint32_t codePoint, const std::string& fontName) const {
    // insert tells whether the code point is new to the set. `fontName` only goes into the
    // message, so the same character under another name is not logged again.
    if (_reported.insert(codePoint).second) {
        log("Label: %s has no glyph for U+%04X", fontName.c_str(), unsigned(codePoint));
    }
}

int BMFont::kerning(uint32_t first, uint32_t second) const {
    // Spares fonts without kerning a hash lookup for each pair of characters.
    if (kernings.empty()) {
        return 0;
    }
    auto it = kernings.find(pairKey(first, second));
    return it == kernings.end() ? 0 : it->second;
}

}  // namespace mf

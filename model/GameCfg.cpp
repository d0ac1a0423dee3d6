#include "model/GameCfg.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>

#include "engine/base/Application.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextRasterizer.h"

namespace {

const char* const kChineseFont = "fonts/FZCuYuan-M03S.ttf";
constexpr mf::Size kDesignSizes[4] = {{960, 640}, {1136, 640}, {1386, 640}, {1024, 768}};

struct SlotRow {
    float rotation;
    float dx;  // from half the design width
    float y;
};
constexpr SlotRow kSlots[GameCfg::kSwordSlots] = {
    {-15, 200, 15}, {-10, 222, 17}, {-7, 244, 19}, {-6, 266, 21}, {-5, 288, 22},
    {-4, 310, 23},  {-2, 332, 24},  {2, 354, 22},  {3, 376, 22},  {5, 398, 20},
    {8, 422, 17},   {10, 444, 16},  {13, 466, 14}};

float numberOr0(const rapidjson::Value& obj, const char* key) {
    if (!obj.IsObject()) {
        return 0;
    }
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsNumber() ? it->value.GetFloat() : 0.0f;
}

}  // namespace

int chooseDesignSizeIndex(float width, float height) {
    const double r = height > 0 ? double(width) / double(height) : 0;
    // A candidate must be closer by more than rounding noise, so that a frame exactly halfway
    // between two shapes keeps the lower index.
    constexpr double kTieTolerance = 1e-9;
    int chosen = 0;
    auto distance = [r](int i) {
        return std::fabs(double(kDesignSizes[i].width) / double(kDesignSizes[i].height) - r);
    };
    for (int i = 1; i < 4; ++i) {
        if (distance(i) < distance(chosen) - kTieTolerance) {
            chosen = i;
        }
    }
    return chosen;
}

GameCfg::GameCfg() {
    // The candidate sizes are constants of the game; they are filled before the map file is
    // read so that a broken map file cannot leave the game without a design size.
    for (size_t i = 0; i < designSizes.size(); ++i) {
        designSizes[i] = kDesignSizes[i];
    }
    const char* mapFile = "map/map.json";
    const std::string text = mf::FileUtils::getInstance()->getStringFromFile(mapFile);
    rapidjson::Document doc;
    const mf::json::ParseResult parsed = mf::json::parse(text, doc);
    if (!parsed) {
        mf::log("read json file %s failed because of %d", mapFile, int(parsed.code));
    } else if (doc.IsObject()) {
        for (int k = 1; k <= 10; ++k) {
            char key[16];
            std::snprintf(key, sizeof key, "map%d", k);
            auto it = doc.FindMember(key);
            if (it == doc.MemberEnd() || !it->value.IsArray()) {
                continue;
            }
            for (const auto& p : it->value.GetArray()) {
                mapNodes[size_t(k - 1)].emplace_back(numberOr0(p, "x"), numberOr0(p, "y"));
            }
        }
    }
    // The texts do not depend on the map file: they are loaded even when it is broken.
    const mf::Application* app = mf::Application::getInstance();
    _chinese = app != nullptr && app->getCurrentLanguage() == mf::LanguageType::Chinese;
    mf::Localization* texts = mf::Localization::getInstance();
    texts->load(_chinese ? "configs/lang-ch.json" : "configs/lang-en.json");
    mf::Localization::setCurrent(texts);
    // Any text in Chinese, whatever font its screen asks for, is drawn in the font that has
    // the glyphs.
    mf::TextRasterizer::setFallbackFont(kChineseFont);
}

mf::Size GameCfg::getDesignSize() const {
    if (screenKind < 0 || screenKind >= int(designSizes.size())) {
        return designSizes[1];
    }
    return designSizes[size_t(screenKind)];
}

void GameCfg::initSwordPos() {
    const float halfWidth = getDesignSize().width / 2;
    for (int i = 0; i < kSwordSlots; ++i) {
        swordSlots[size_t(i)] = {kSlots[i].rotation, halfWidth + kSlots[i].dx, kSlots[i].y};
    }
}

std::vector<mf::Vec2> GameCfg::getMapNodePos(int kind) const {
    if (kind < 0 || kind >= int(mapNodes.size())) {
        return {};
    }
    return mapNodes[size_t(kind)];
}

float GameCfg::getFullScreenScale() const {
    const mf::Size d = getDesignSize();
    if (d.width <= 0 || d.height <= 0) {
        return 1;
    }
    const float s = std::min(1136.0f / d.width, 640.0f / d.height);
    return s < 1 ? 1 / s : 1;
}

std::string GameCfg::getLocalizationString(const std::string& key) const {
    return mf::Localization::text(key);
}

std::string GameCfg::getText(const std::string& key, const std::string& english) const {
    const mf::Localization* texts = mf::Localization::getCurrent();
    if (texts == nullptr || !texts->has(key)) {
        return english;
    }
    std::string text = texts->getString(key);
    return text.empty() ? english : text;
}

std::string GameCfg::getFontNameBorghs() const {
    return _chinese ? kChineseFont : "fonts/Borghs_Normal.ttf";
}

std::string GameCfg::getFontNameFitzgerald() const {
    return _chinese ? kChineseFont : "fonts/Fitzgerald_Regular.ttf";
}

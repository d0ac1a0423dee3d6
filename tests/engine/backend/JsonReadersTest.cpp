#include "engine/base/Json.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlText.h"
#include "engine/base/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

std::string nestedArrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string nestedObjects(size_t depth) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) {
        s += "{\"a\":";
    }
    s += "1";
    s += std::string(depth, '}');
    return s;
}

TEST(Json, RefusesDeepNestingAndNumbersThatAreNotFinite) {
    using rapidjson::kParseErrorNone;
    const struct {
        std::string text;
        rapidjson::ParseErrorCode code;
        const char* message;  // part of it
    } cases[] = {
        {R"({"a": [1, 2.5, "x", null, {"b": -1e308}]})", kParseErrorNone, ""},
        {nestedArrays(mf::json::kMaxDepth), kParseErrorNone, ""},
        {nestedArrays(mf::json::kMaxDepth + 1), rapidjson::kParseErrorTermination,
         "nested more than 256 deep"},
        {nestedObjects(mf::json::kMaxDepth + 1), rapidjson::kParseErrorTermination,
         "nested more than 256 deep"},
        // Far past any stack: the parser itself must not recurse.
        {nestedArrays(1000000), rapidjson::kParseErrorTermination, "nested more than"},
        {std::string(1000000, '['), rapidjson::kParseErrorValueInvalid, "at offset 1000000"},
        {"[1.8e308]", rapidjson::kParseErrorNumberTooBig, "a number out of range"},
        {R"({"a": {"b": [0, -99999999999999999999e300]}})", rapidjson::kParseErrorNumberTooBig,
         "a number out of range"},
        {"[1e309]", rapidjson::kParseErrorNumberTooBig, ""},
        {"[1] // note", rapidjson::kParseErrorDocumentRootNotSingular, "at offset 4"},
        {"", rapidjson::kParseErrorDocumentEmpty, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 50));
        rapidjson::Document doc;
        const mf::json::ParseResult r = mf::json::parse(c.text, doc);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(bool(r), c.code == kParseErrorNone);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        if (!r) {
            EXPECT_TRUE(doc.IsNull());
        }
    }
    rapidjson::Document doc;
    EXPECT_TRUE(mf::json::parse("[1] // note", doc, true));
    EXPECT_FALSE(mf::json::parse(nestedArrays(5), doc, false, 4));
}

TEST(Json, AValueThatCannotBeWrittenGivesNoText) {
    rapidjson::Document doc;
    doc.SetObject();
    doc.AddMember("gold", 5, doc.GetAllocator());
    std::string out;
    ASSERT_TRUE(mf::json::write(doc, out));
    EXPECT_EQ(out, R"({"gold":5})");
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        doc.AddMember("x", bad, doc.GetAllocator());
        std::string kept = "last good";
        EXPECT_FALSE(mf::json::write(doc, kept));
        EXPECT_EQ(kept, "last good");
        doc.RemoveMember("x");
    }
}

// A stored document is read and written back on every save: a number the parser rounds on
// the way in would drift by one step each round.
TEST(Json, NumbersSurviveReadAndWriteRounds) {
    for (const char* text : {R"({"x":-30111111111111611122})", R"({"x":0.1})",
                             R"({"x":1.7976931348623157e308})", R"({"x":-30222})", R"({"x":0E200})",
                             R"({"x":1e-400})", R"({"x":18446744073709551616})"}) {
        SCOPED_TRACE(text);
        rapidjson::Document doc;
        ASSERT_TRUE(mf::json::parse(text, doc));
        std::string once;
        ASSERT_TRUE(mf::json::write(doc, once));
        rapidjson::Document again;
        ASSERT_TRUE(mf::json::parse(once, again));
        std::string twice;
        ASSERT_TRUE(mf::json::write(again, twice));
        EXPECT_EQ(once, twice);
    }
}

// Every reader of outside text in the engine, over a file nested far past any stack and a file
// holding a number beyond a double's range: each refuses it with one line naming the file.
class JsonReadersTest : public mf::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char tmpl[] = "/tmp/mf-json-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir + "/fonts");
        saved = mf::FileUtils::getInstance()->getSearchPaths();
        mf::FileUtils::getInstance()->setSearchPaths({dir});
        sink = mf::addLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    void TearDown() override {
        mf::removeLogSink(sink);
        mf::FileUtils::getInstance()->setSearchPaths(saved);
        fs::remove_all(dir);
        EngineFixture::TearDown();
    }
    int linesNaming(const std::string& file) const {
        int n = 0;
        for (const auto& l : lines) {
            n += l.find(file) != std::string::npos;
        }
        return n;
    }

    std::string dir;
    std::vector<std::string> saved;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(JsonReadersTest, DeepOrInfiniteTextIsRefusedByEveryReader) {
    const std::string bodies[] = {nestedArrays(300000), nestedObjects(300000),
                                  R"({"format": "moonfold-layout-1", "x": [1.8e308]})"};
    int round = 0;
    for (const std::string& body : bodies) {
        SCOPED_TRACE(round);
        const std::string n = std::to_string(round++);
        const struct {
            std::string file;
            std::function<void(const std::string&)> read;
        } readers[] = {
            {"sheet" + n + ".plist",
             [](const std::string& f) {
                 EXPECT_FALSE(mf::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(f));
             }},
            {"fire" + n + ".json",
             [](const std::string& f) {
                 mf::ParticleSystemQuad* p = mf::ParticleSystemQuad::create(f);
                 ASSERT_NE(p, nullptr);  // an empty system: the game goes on
                 EXPECT_EQ(p->getTotalParticles(), 0);
             }},
            {"lang" + n + ".json",
             [](const std::string& f) {
                 mf::Localization texts;
                 EXPECT_FALSE(texts.load(f));
             }},
            {"dialog" + n + ".json",
             [](const std::string& f) {
                 // Refused as broken: the empty node stands in.
                 mf::Node* node = mf::LayoutLoader::createNode(f);
                 ASSERT_NE(node, nullptr);
                 EXPECT_TRUE(node->getChildren().empty());
             }},
        };
        for (const auto& r : readers) {
            SCOPED_TRACE(r.file);
            std::ofstream(dir + "/" + r.file) << body;
            lines.clear();
            r.read(r.file);
            EXPECT_EQ(linesNaming(r.file), 1);
        }
        // The font aliases are read once per rasterizer, on first use.
        std::ofstream(dir + "/fonts/aliases.json") << body;
        lines.clear();
        mf::SdlTextRasterizer text;
        EXPECT_EQ(text.resolveFont("Title"), mf::SdlTextRasterizer::kDefaultFont);
        EXPECT_EQ(linesNaming("fonts/aliases.json"), 1);
    }
}

}  // namespace

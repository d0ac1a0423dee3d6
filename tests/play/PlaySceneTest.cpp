// The play screen's scene is built in steps, its layer in two of them; built so, the screen is
// the one a layer set up whole at once gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "tests/play/ToolsFixture.h"
#include "ui/SceneFlow.h"

namespace {

using mf::Director;
using mf::test::ToolsFixture;

class PlaySceneTest : public ToolsFixture {
protected:
    static std::string text(const rapidjson::Value& v) {
        rapidjson::StringBuffer b;
        rapidjson::Writer<rapidjson::StringBuffer> w(b);
        v.Accept(w);
        return b.GetString();
    }
    void TearDown() override {
        mf::clock::pin(std::nullopt);
        ToolsFixture::TearDown();
    }
    // The node tree of `make`'s scene a few frames after it shows (the cards dealt differ, as
    // the pool is shuffled from where the last deal left it).
    std::string shown(const std::function<mf::Scene*()>& make) {
        mf::clock::pin(1700000000);
        mf::random::seed(7);
        Director::getInstance()->replaceScene(make());
        frames(3);
        const rapidjson::Document d = dump();
        return d.HasMember("game") ? text(d["tree"]) : "";
    }
};

TEST_F(PlaySceneTest, AScreenBuiltInStepsIsTheOneSetUpAtOnce) {
    for (const int level : {0, 120, 766}) {
        SCOPED_TRACE(level);
        const std::string stepped = shown([level] { return SceneFlow::level(level); });
        const std::string whole = shown([level] {
            mf::Scene* s = mf::Scene::create();
            s->setName("GameLayer");
            s->addChild(GameLayer::create(level));
            return s;
        });
        EXPECT_NE(stepped, "");
        EXPECT_EQ(stepped, whole);
    }
}

}  // namespace

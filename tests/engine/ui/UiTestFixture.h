#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"

// A running scene on the headless renderer, the layout fixtures on the search path, touches
// fed to the dispatcher, frames of 1/60 s, and the log lines written meanwhile.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test sees its layout files afresh, and logs their faults again.
        mf::LayoutLoader::clearCache();
        mf::Director* d = mf::Director::getInstance();
        if (d->getRenderView() == nullptr) {
            d->setRenderView(new mf::NullRenderView("test", mf::Size(1136, 640)));
        }
        mf::FileUtils::getInstance()->setSearchPaths(
            {std::string(MOONFOLD_SOURCE_DIR) + "/tests/data/layout"});
        _sink = mf::addLogSink([this](const std::string& line) { logs.push_back(line); });
        scene = mf::Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override {
        mf::removeLogSink(_sink);
        mf::Director::getInstance()->reset();
    }

    static mf::EventDispatcher* input() {
        return mf::Director::getInstance()->getEventDispatcher();
    }
    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            mf::Director::getInstance()->mainLoop(1 / 60.f);
        }
    }
    static void press(mf::Vec2 p, int id = 0) { input()->touchBegan(id, p); }
    static void move(mf::Vec2 p, int id = 0) { input()->touchMoved(id, p); }
    static void release(mf::Vec2 p, int id = 0) { input()->touchEnded(id, p); }
    static void tap(mf::Vec2 p, int id = 0) {
        press(p, id);
        release(p, id);
    }
    // A drag from `from` to `to` in `steps` moves, one frame apart.
    static void drag(mf::Vec2 from, mf::Vec2 to, int steps, bool letGo = true) {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            frames();
            move(from + (to - from) * (float(i) / float(steps)));
        }
        if (letGo) {
            release(to);
        }
    }

    size_t countLogs(const std::string& part) const {
        return static_cast<size_t>(std::count_if(logs.begin(), logs.end(), [&](const auto& l) {
            return l.find(part) != std::string::npos;
        }));
    }

    mf::Scene* scene = nullptr;
    std::vector<std::string> logs;

private:
    int _sink = -1;
};

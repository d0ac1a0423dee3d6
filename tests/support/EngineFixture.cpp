#include "tests/support/EngineFixture.h"

#include "engine/backend/headless/NullRenderer.h"
#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"

namespace mf::test {

void EngineFixture::SetUp() {
    Director* d = Director::getInstance();
    d->reset();
    AutoreleasePool::current().clear();
    d->setRenderView(new NullRenderView("t", Size(1136, 640)));
    // Pictures that no screen holds may go at any change of screen: neither those left by
    // earlier tests nor those of this one count as alive.
    d->getTextureCache()->removeUnusedTextures();
    _liveBeforeScene = Ref::liveObjects();
    _scene = Scene::create();
    d->runWithScene(_scene.get());
    _liveAtStart = Ref::liveObjects();
}

void EngineFixture::TearDown() {
    _scene.reset();
    Director::getInstance()->reset();
    AutoreleasePool::current().clear();
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
    if (_checkLeaks) {
        EXPECT_EQ(Ref::liveObjects(), _liveBeforeScene)
            << "objects made by the test are still alive";
    }
}

void EngineFixture::frames(int count, float dt) {
    for (int i = 0; i < count; ++i) {
        Director::getInstance()->mainLoop(dt);
    }
}

long EngineFixture::liveSinceStart() const {
    return Ref::liveObjects() - _liveAtStart;
}

}  // namespace mf::test

// The particle file: read into a running system that emits and moves for a second.
#include "engine/director/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    mf::fuzz::writeAsset("fuzz-particles.plist", data, size);
    mf::ParticleSystemQuad* p = mf::ParticleSystemQuad::create("fuzz-particles.plist");
    if (p != nullptr) {
        mf::Director::getInstance()->getRunningScene()->addChild(p);
        mf::fuzz::frames(60);
        p->removeFromParent();
    }
    mf::fuzz::frames(1);
    return 0;
}

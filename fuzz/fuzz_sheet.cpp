// A sprite sheet: its frames registered and looked up.
#include "engine/render/SpriteFrame.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    mf::fuzz::writeAsset("fuzz.plist", data, size);
    mf::SpriteFrameCache* cache = mf::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("fuzz.plist");
    // The name is fixed, so a miss is as ordinary as a hit.
    cache->getSpriteFrameByName("allCards_01.png");
    // The cache outlives this call; emptying it keeps one input's frames from the next.
    cache->removeAll();
    mf::fuzz::frames(1);
    return 0;
}

#pragma once

#include "engine/render/BMFont.h"
#include "engine/render/TextRasterizer.h"
#include "tests/support/AssetFixture.h"

namespace mf::test {

// Installs a rasterizer for one test and puts the previous one back.
class RasterizerScope {
public:
    explicit RasterizerScope(TextRasterizer* r)
        : _previous(TextRasterizer::hasBackend() ? TextRasterizer::instance() : nullptr) {
        TextRasterizer::setInstance(r);
    }
    ~RasterizerScope() { TextRasterizer::setInstance(_previous); }
    RasterizerScope(const RasterizerScope&) = delete;
    RasterizerScope& operator=(const RasterizerScope&) = delete;

private:
    TextRasterizer* _previous;
};

// An engine scene, a fresh folder of assets on the search path, the log, and no bitmap fonts
// parsed by earlier tests.
class LabelTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        BMFont::clearCache();
    }
    void TearDown() override {
        BMFont::clearCache();
        AssetFixture::TearDown();
    }
};

}  // namespace mf::test

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "tests/engine/backend/OffscreenView.h"

namespace mf {
namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// A frame that repeats the one on show is not sent to SDL again; any change is.
class FrameSkipTest : public ::testing::Test {
protected:
    void SetUp() override {
        _view = test::openOffscreenView("frame skip test", 64, 64);
        if (!_view) {
            GTEST_SKIP() << "SDL video cannot start here";
        }
        _r = _view->sdlRenderer();
    }
    void TearDown() override { _view.reset(); }

    // A red square on black, in the left or right half; `clip` limits it to the bottom half.
    void drawFrame(bool right, Color4B colour = kRed, bool clip = false) {
        _r->beginFrame(kBlack);
        if (clip) {
            const Rect bottom(0, 0, 64, 32);
            _r->setClipRect(&bottom);
        }
        _r->drawRect(Mat4::identity(), Rect(right ? 32.0f : 0.0f, 0, 32, 64), colour);
        _r->endFrame();
    }
    // Draws and presents the same frame until the window shows it for sure.
    void show(bool right) {
        for (int i = 0; i < 3; ++i) {
            drawFrame(right);
            _r->present();
        }
    }
    // The red channel at (x, y), y from the top.
    int redAt(int x, int y) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(_r->readPixels(rgba, w, h));
        if (x >= w || y >= h) {
            return -1;
        }
        return rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    }

    std::unique_ptr<SdlRenderView> _view;
    SdlRenderer* _r = nullptr;
};

TEST_F(FrameSkipTest, ARepeatedFrameIsNotSubmittedAndStillReadsBack) {
    show(false);
    const uint64_t submitted = _r->submittedFrames();
    drawFrame(false);
    EXPECT_EQ(_r->submittedFrames(), submitted);
    EXPECT_EQ(_r->stats().drawCalls, 1u);  // the frame's counts are kept
    _r->present();
    drawFrame(false);
    EXPECT_EQ(_r->submittedFrames(), submitted);
    // Reading back a skipped frame draws it again.
    EXPECT_GT(redAt(8, 32), 200);
    EXPECT_LT(redAt(56, 32), 50);
    EXPECT_EQ(_r->submittedFrames(), submitted + 1);
}

TEST_F(FrameSkipTest, ChangedGeometryColourOrClipIsSubmitted) {
    show(false);
    uint64_t submitted = _r->submittedFrames();
    drawFrame(true);
    EXPECT_EQ(_r->submittedFrames(), ++submitted);
    EXPECT_GT(redAt(56, 32), 200);
    _r->present();

    drawFrame(true, kBlue);
    EXPECT_EQ(_r->submittedFrames(), ++submitted);
    _r->present();

    drawFrame(true, kBlue, true);
    EXPECT_EQ(_r->submittedFrames(), ++submitted);
    _r->present();
    drawFrame(true, kBlue, true);
    EXPECT_EQ(_r->submittedFrames(), submitted);
}

TEST_F(FrameSkipTest, ForcedRedrawSubmitsARepeat) {
    show(true);
    const uint64_t submitted = _r->submittedFrames();
    _r->forceRedraw();
    drawFrame(true);
    EXPECT_EQ(_r->submittedFrames(), submitted + 1);
    _r->present();
    drawFrame(true);
    EXPECT_EQ(_r->submittedFrames(), submitted + 1);
}

TEST_F(FrameSkipTest, ANewTextureAtTheSameAddressIsNotARepeat) {
    const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    auto frameWith = [&](const std::vector<uint8_t>& pixel) {
        RefPtr<Texture> t = _r->createTexture(1, 1, pixel.data(), "pixel");
        ASSERT_TRUE(t.get() != nullptr);
        for (int i = 0; i < 3; ++i) {
            _r->beginFrame(kBlack);
            _r->drawTexturedRect(Mat4::identity(), t.get(), Rect(0, 0, 64, 64), Rect(0, 0, 1, 1),
                                 Color4B{});
            _r->endFrame();
            _r->present();
        }
    };
    frameWith(red);
    const uint64_t submitted = _r->submittedFrames();
    frameWith(blue);  // may reuse the freed texture's address; the picture differs
    EXPECT_EQ(_r->submittedFrames(), submitted + 1);
}

}  // namespace
}  // namespace mf

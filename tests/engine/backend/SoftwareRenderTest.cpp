#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/sdl/SdlPng.h"
#include "engine/backend/sdl/SdlRenderView.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/backend/OffscreenView.h"

namespace mf {
namespace {

constexpr int kW = 96;
constexpr int kH = 64;

// SDL's software renderer keeps the window's pixels from frame to frame; the renderer draws a
// frame that only moved things again inside the changed regions, and copies upright quads as
// rectangles. Both must give the picture a full redraw gives.
class SoftwareRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment's driver would win over the one asked for.
        unsetenv("SDL_RENDER_DRIVER");
        _a = test::openOffscreenView("software a", kW, kH, "software");
        _b = test::openOffscreenView("software b", kW, kH, "software");
        if (!_a || !_b) {
            GTEST_SKIP() << "SDL video cannot start here";
        }
        ASSERT_EQ(_a->sdlRenderer()->driverName(), "software");
    }
    void TearDown() override {
        _textures.clear();
        _a.reset();
        _b.reset();
    }

    // An RGBA picture whose every pixel differs from its neighbours; alpha 255 or `alpha`.
    static std::vector<uint8_t> pattern(int w, int h, uint8_t alpha) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = uint8_t(x * 37 + y * 11);
                p[1] = uint8_t(y * 53 + x * 5);
                p[2] = uint8_t((x ^ y) * 29);
                p[3] = (x + y) % 3 == 0 ? alpha : 255;
            }
        }
        return px;
    }

    // A kSoftW x kSoftH picture with every alpha, see-through in its first columns.
    static constexpr int kSoftW = 64, kSoftH = 32;
    static std::vector<uint8_t> softPicture() {
        std::vector<uint8_t> soft = pattern(kSoftW, kSoftH, 255);
        for (int i = 0; i < kSoftW * kSoftH; ++i) {
            const int x = i % kSoftW, y = i / kSoftW;
            soft[size_t(i) * 4 + 3] = x < 8 ? 0 : uint8_t((x * 4 + y * 8) % 256);
        }
        return soft;
    }

    // A 16x16 picture whose colour and alpha change a few levels a pixel, as a particle's or a
    // soft picture's do.
    static std::vector<uint8_t> smooth() {
        std::vector<uint8_t> px(16 * 16 * 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &px[size_t(y * 16 + x) * 4];
                p[0] = uint8_t(60 + 4 * x);
                p[1] = uint8_t(40 + 4 * y);
                p[2] = uint8_t(200 - 4 * x);
                p[3] = uint8_t(255 - 3 * y);
            }
        }
        return px;
    }

    // The largest difference of one channel of one pixel between two frames of one size.
    static int mostApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        EXPECT_EQ(a.size(), b.size());
        int most = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        }
        return most;
    }

    static std::vector<uint8_t> read(SdlRenderer* r) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(r->readPixels(rgba, w, h));
        return rgba;
    }

    // Frame `n` of a small scene (textures: makeTextures' and makePuff's): an opaque background, a
    // half-transparent sprite gliding to the right, a clipped sprite gliding down, a square that
    // comes and goes between them and a turned sprite, a turned one, a tinted rectangle.
    void drawScene(SdlRenderer* r, int n, std::vector<RefPtr<Texture>>& tex) {
        r->beginFrame(Color4B{10, 20, 30, 255});
        const Mat4 id = Mat4::identity();
        r->drawTexturedRect(id, tex[0].get(), Rect(0, 0, kW, kH), Rect(0, 0, kW, kH),
                            Color4B{255, 255, 255, 255});
        r->drawTexturedRect(id, tex[1].get(), Rect(float(4 + 3 * n), 30, 16, 16),
                            Rect(0, 0, 16, 16), Color4B{255, 255, 255, 255});
        {
            const Rect clip(50, 10, 30, 30);
            ScopedClip scoped(r, clip);
            r->drawTexturedRect(id, tex[1].get(), Rect(55, float(44 - 2 * n), 16, 16),
                                Rect(0, 0, 16, 16), Color4B{255, 200, 200, 255}, true);
        }
        if (n % 3 == 1) {
            r->drawRect(id, Rect(30, 50, 8, 8), Color4B{255, 0, 0, 200});
        }
        const Mat4 turned = Mat4::translation(20, 12, 0) * Mat4::rotationZ(0.3f);
        r->drawTexturedRect(turned, tex[1].get(), Rect(-8, -8, 16, 16), Rect(0, 0, 16, 16),
                            Color4B{255, 255, 255, 255});
        r->drawRect(id, Rect(80, 2, 10, float(4 + n % 3)), Color4B{0, 255, 0, 128});
        // A sprite growing at a place between pixels, and specks scattered and moving each
        // frame: more changed places than the frame is drawn again in.
        const Mat4 zoom = Mat4::translation(70.3f, 22.6f, 0) *
                          Mat4::scaling(1.0f + 0.15f * float(n), 1.0f + 0.1f * float(n));
        r->drawTexturedRect(zoom, tex[1].get(), Rect(-8, -8, 16, 16), Rect(0, 0, 16, 16),
                            Color4B{255, 255, 255, 200});
        for (int k = 0; k < 12; ++k) {
            const float x = float((k * 37 + n * (k + 1)) % 90), y = float((k * 23) % 60);
            r->drawRect(id, Rect(x, y, 2, 2), Color4B{255, 255, 0, 255});
        }
        // A trail of smoke puffs moving down the left side, one more each frame for a while,
        // over the frame's top edge at first: drawn additively from the strip of sizes, and
        // drawn again only where their pictures are not see-through.
        std::vector<Vertex> puffs;
        std::vector<uint16_t> puffIndices;
        for (int k = 0; k < 2 + n % 4; ++k) {
            addSquare(puffs, puffIndices, float(2 + 3 * k), float(-4 + 2 * n + 5 * k),
                      float(9 + 2 * k),
                      Color4B{255, uint8_t(180 + 20 * k), 120, uint8_t(200 - 30 * k)});
        }
        r->drawTriangles(tex[2].get(), puffs.data(), puffs.size(), puffIndices.data(),
                         puffIndices.size(), BlendMode::Additive);
        r->endFrame();
    }

    // A square of particle at (x, y) from the top left, `size` pixels wide, as two triangles.
    static void addSquare(std::vector<Vertex>& v, std::vector<uint16_t>& idx, float x, float y,
                          float size, Color4B c) {
        const uint16_t base = uint16_t(v.size());
        // Design y runs upward: corners top left, top right, bottom left, bottom right.
        v.push_back(Vertex{x, kH - y, c, 0, 0});
        v.push_back(Vertex{x + size, kH - y, c, 1, 0});
        v.push_back(Vertex{x, kH - y - size, c, 0, 1});
        v.push_back(Vertex{x + size, kH - y - size, c, 1, 1});
        for (int k : {0, 1, 2, 2, 1, 3}) {
            idx.push_back(uint16_t(base + k));
        }
    }

    std::vector<RefPtr<Texture>> makeTextures(SdlRenderer* r) {
        const std::vector<uint8_t> bg = pattern(kW, kH, 255);
        const std::vector<uint8_t> sprite = pattern(16, 16, 90);
        return {r->createTexture(kW, kH, bg.data(), "bg"),
                r->createTexture(16, 16, sprite.data(), "sprite")};
    }

    // What lies below and the dialog in one frame.
    struct Scene {
        float underX = 4;                  // a half-transparent sprite under the dim
        Color4B tint{255, 255, 255, 255};  // the background's tint: all of the screen below
        uint8_t dim = 0;                   // the dim's opacity, 0 for none
        Color3B dimColour{0, 0, 0};
        float dialogY = 20;    // the dialog over the dim
        bool clipped = false;  // a clipped sprite under the dim
    };
    static void drawDimmed(SdlRenderer* r, const std::vector<RefPtr<Texture>>& tex,
                           const Scene& s) {
        r->beginFrame(Color4B{10, 20, 30, 255});
        const Mat4 id = Mat4::identity();
        r->drawTexturedRect(id, tex[0].get(), Rect(0, 0, kW, kH), Rect(0, 0, kW, kH), s.tint);
        r->drawTexturedRect(id, tex[1].get(), Rect(s.underX, 30, 16, 16), Rect(0, 0, 16, 16),
                            Color4B{255, 255, 255, 255});
        if (s.clipped) {
            const Rect clip(50, 10, 20, 20);
            ScopedClip scoped(r, clip);
            r->drawTexturedRect(id, tex[1].get(), Rect(45, 5, 16, 16), Rect(0, 0, 16, 16),
                                Color4B{255, 200, 200, 255});
        }
        if (s.dim > 0) {
            const Color3B& c = s.dimColour;
            r->drawRect(id, Rect(0, 0, kW, kH), Color4B{c.r, c.g, c.b, s.dim});
            r->drawTexturedRect(id, tex[1].get(), Rect(40, s.dialogY, 16, 16), Rect(0, 0, 16, 16),
                                Color4B{255, 255, 255, 255});
            r->drawRect(id, Rect(30, s.dialogY - 6, 30, 4), Color4B{0, 200, 0, 200});
        }
        r->endFrame();
    }

    // A puff: see-through but for a disc off its centre, as a particle's picture is.
    static RefPtr<Texture> makePuff(SdlRenderer* r) {
        std::vector<uint8_t> puff = pattern(16, 16, 160);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if ((x - 9) * (x - 9) + (y - 6) * (y - 6) > 25) {
                    puff[size_t(y * 16 + x) * 4 + 3] = 0;
                }
            }
        }
        return r->createTexture(16, 16, puff.data(), "puff");
    }

    std::unique_ptr<SdlRenderView> _a, _b;
    std::vector<RefPtr<Texture>> _textures;
};

TEST_F(SoftwareRenderTest, FramesDrawnWhereTheyChangedEqualFullRedraws) {
    SdlRenderer* a = _a->sdlRenderer();
    SdlRenderer* b = _b->sdlRenderer();
    std::vector<RefPtr<Texture>> ta = makeTextures(a), tb = makeTextures(b);
    ta.push_back(makePuff(a));
    tb.push_back(makePuff(b));
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        drawScene(a, n, ta);
        b->forceRedraw();
        drawScene(b, n, tb);
        ASSERT_EQ(read(a), read(b));
        a->present();
        b->present();
    }
    EXPECT_GT(a->partialFrames(), 5u) << "the changed regions were never drawn alone";
    EXPECT_EQ(b->partialFrames(), 0u);
}

// Large upright pictures blended and copied by the renderer's own blitter, moving over an
// opaque background that covers the regions drawn again (so that neither the clear colour nor
// anything under the background is drawn there), and a picture stretched by it to a new size
// each frame, look as SDL draws every frame whole: a soft picture with every alpha, partly off
// the frame's left edge and then inside a clip, and a smaller opaque one over it.
TEST_F(SoftwareRenderTest, OwnBlitsOverACoveringBackgroundEqualSdlsFullRedraws) {
    SdlRenderer* a = _a->sdlRenderer();
    SdlRenderer* b = _b->sdlRenderer();
    b->setOwnBlits(false);
    std::vector<uint8_t> soft = softPicture();
    const std::vector<uint8_t> solid = pattern(40, 30, 255);
    std::vector<RefPtr<Texture>> ta = makeTextures(a), tb = makeTextures(b);
    for (auto [r, tex] : {std::pair{a, &ta}, std::pair{b, &tb}}) {
        tex->push_back(r->createTexture(kSoftW, kSoftH, soft.data(), "soft"));
        tex->push_back(r->createTexture(40, 30, solid.data(), "solid"));
    }
    const Color4B white{255, 255, 255, 255};
    const Mat4 id = Mat4::identity();
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        for (auto [r, tex] : {std::pair{a, &ta}, std::pair{b, &tb}}) {
            if (r == b) {
                r->forceRedraw();
            }
            r->beginFrame(Color4B{10, 20, 30, 255});
            r->drawTexturedRect(id, (*tex)[0].get(), Rect(0, 0, kW, kH), Rect(0, 0, kW, kH), white);
            const Rect at(float(-20 + 6 * n), 20, kSoftW, kSoftH);
            if (n < 4) {
                r->drawTexturedRect(id, (*tex)[2].get(), at, Rect(0, 0, kSoftW, kSoftH), white);
            } else {
                ScopedClip clip(r, Rect(10, 5, 60, 40));
                r->drawTexturedRect(id, (*tex)[2].get(), at, Rect(0, 0, kSoftW, kSoftH), white);
            }
            r->drawTexturedRect(id, (*tex)[3].get(), Rect(float(50 - 2 * n), 4, 40, 30),
                                Rect(0, 0, 40, 30), white);
            // A picture growing and shrinking, stretched anew each frame.
            const float grown = float(10 + 5 * (n % 4));
            r->drawTexturedRect(id, (*tex)[1].get(), Rect(70, 40, grown, 30 - grown),
                                Rect(0, 0, 16, 16), white);
            r->endFrame();
        }
        ASSERT_EQ(read(a), read(b));
        a->present();
        b->present();
    }
    EXPECT_GT(a->partialFrames(), 5u) << "the moving pictures were never drawn alone";
}

// A banner growing as it fades in and out, coloured on some frames, over an opaque background,
// drawn by the renderer's own blitter looks as SDL draws it: at its own size and stretched,
// whole and inside a clip, after a frame that drew it tinted at its own size (SDL leaves that
// tint on the texture, which a stretched copy made next must not take).
TEST_F(SoftwareRenderTest, TintedPicturesBlendedByTheOwnBlitterEqualSdls) {
    SdlRenderer* a = _a->sdlRenderer();
    SdlRenderer* b = _b->sdlRenderer();
    b->setOwnBlits(false);
    std::vector<uint8_t> soft = softPicture();
    std::vector<RefPtr<Texture>> ta = makeTextures(a), tb = makeTextures(b);
    for (auto [r, tex] : {std::pair{a, &ta}, std::pair{b, &tb}}) {
        tex->push_back(r->createTexture(kSoftW, kSoftH, soft.data(), "soft"));
    }
    struct Case {
        float scale;
        Color4B tint;
        bool clipped;
    };
    const Case cases[] = {
        {1.0f, {255, 255, 255, 128}, false}, {1.1f, {255, 255, 255, 250}, false},
        {1.0f, {255, 255, 255, 1}, false},   {1.2f, {200, 150, 90, 255}, false},
        {1.3f, {90, 200, 255, 77}, true},    {1.0f, {0, 0, 0, 200}, true},
        {1.4f, {255, 255, 255, 30}, false},  {1.45f, {255, 255, 255, 255}, false},
    };
    const Mat4 id = Mat4::identity();
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE("frame " + std::to_string(n));
        for (auto [r, tex] : {std::pair{a, &ta}, std::pair{b, &tb}}) {
            if (r == b) {
                r->forceRedraw();
            }
            r->beginFrame(Color4B{10, 20, 30, 255});
            r->drawTexturedRect(id, (*tex)[0].get(), Rect(0, 0, kW, kH), Rect(0, 0, kW, kH),
                                Color4B{255, 255, 255, 255});
            const Rect at(float(10 - int(n)), float(4 + int(n)), float(kSoftW) * c.scale,
                          float(kSoftH) * c.scale);
            if (c.clipped) {
                ScopedClip clip(r, Rect(20, 10, 50, 30));
                r->drawTexturedRect(id, (*tex)[2].get(), at, Rect(0, 0, kSoftW, kSoftH), c.tint);
            } else {
                r->drawTexturedRect(id, (*tex)[2].get(), at, Rect(0, 0, kSoftW, kSoftH), c.tint);
            }
            r->endFrame();
        }
        ASSERT_EQ(read(a), read(b));
        a->present();
        b->present();
    }
}

TEST_F(SoftwareRenderTest, UprightPicturesAreCopiedPixelForPixel) {
    SdlRenderer* a = _a->sdlRenderer();
    const std::vector<uint8_t> px = pattern(16, 16, 255);
    RefPtr<Texture> t = a->createTexture(16, 16, px.data(), "opaque");
    const Mat4 id = Mat4::identity();
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "upright");
        a->beginFrame(Color4B{0, 0, 0, 255});
        // Design y runs upward: the quad's top edge is at pixel row kH - 40 - 16.
        a->drawTexturedRect(id, t.get(), Rect(8, 40, 16, 16), Rect(0, 0, 16, 16),
                            Color4B{255, 255, 255, 255}, flip);
        a->endFrame();
        const std::vector<uint8_t> frame = read(a);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int sx = flip ? 15 - x : x;
                const uint8_t* want = &px[(size_t(y) * 16 + size_t(sx)) * 4];
                const uint8_t* got = &frame[(size_t(kH - 56 + y) * kW + size_t(8 + x)) * 4];
                ASSERT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3))
                    << "at " << x << "," << y;
            }
        }
        a->present();
    }
}

TEST_F(SoftwareRenderTest, PicturesOpaqueButForTheirCornersAreDrawnInParts) {
    SdlRenderer* a = _a->sdlRenderer();
    // A card's shape: see-through corners (a pixel in the corner square on each side) and
    // opaque elsewhere, from a sheet of two, drawn at its own size.
    constexpr int kCardW = 24, kCardH = 20;
    std::vector<uint8_t> sheet = pattern(2 * kCardW, kCardH, 255);
    for (int y = 0; y < kCardH; ++y) {
        for (int x = 0; x < 2 * kCardW; ++x) {
            const int cx = x % kCardW, dx = std::min(cx, kCardW - 1 - cx);
            const int dy = std::min(y, kCardH - 1 - y);
            if (dx + dy < 3) {
                sheet[(size_t(y) * 2 * kCardW + size_t(x)) * 4 + 3] =
                    uint8_t(dx + dy == 2 ? 128 : 0);
            }
        }
    }
    RefPtr<Texture> t = a->createTexture(2 * kCardW, kCardH, sheet.data(), "cards");
    struct Case {
        const char* name;
        float x, y;  // design units
        int frame;   // which of the two
    };
    const Case cases[] = {{"at whole pixels", 8, 30, 0}, {"between pixels", 40.4f, 12.7f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->beginFrame(Color4B{10, 20, 30, 255});
        a->drawTexturedRect(Mat4::identity(), t.get(), Rect(c.x, c.y, kCardW, kCardH),
                            Rect(float(c.frame * kCardW), 0, kCardW, kCardH),
                            Color4B{255, 255, 255, 255});
        a->endFrame();
        EXPECT_EQ(a->stats().drawCalls, 2u) << "not drawn as an opaque cross and its corners";
        const std::vector<uint8_t> frame = read(a);
        // SDL copies from the pixel it truncates the quad's top left corner to.
        const int left = int(c.x), top = int(float(kH) - c.y - kCardH);
        for (int y = 0; y < kCardH; ++y) {
            for (int x = 0; x < kCardW; ++x) {
                const uint8_t* texel =
                    &sheet[(size_t(y) * 2 * kCardW + size_t(c.frame * kCardW + x)) * 4];
                const uint8_t* got = &frame[(size_t(top + y) * kW + size_t(left + x)) * 4];
                const int alpha = texel[3];
                for (int k = 0; k < 3; ++k) {
                    const int clear = k == 0 ? 10 : k == 1 ? 20 : 30;
                    const int want = (texel[k] * alpha + clear * (255 - alpha)) / 255;
                    EXPECT_NEAR(int(got[k]), want, alpha == 255 || alpha == 0 ? 0 : 2)
                        << "at " << x << "," << y;
                }
            }
        }
        a->present();
    }
}

TEST_F(SoftwareRenderTest, TurnedAndScaledPicturesKeptStillLookAsDrawnFirst) {
    SdlRenderer* a = _a->sdlRenderer();
    std::vector<RefPtr<Texture>> tex = makeTextures(a);
    const std::vector<uint8_t> solid = pattern(16, 16, 255);
    tex.push_back(a->createTexture(16, 16, solid.data(), "solid"));
    struct Case {
        const char* name;
        int texture;  // 1 has see-through pixels, 2 is opaque
        float x, y, angle, scale;
        uint8_t alpha;
        bool cached;
    };
    const Case cases[] = {
        {"turned", 2, 30.4f, 20.7f, 0.3f, 1.0f, 255, true},
        {"turned the other way", 2, 61.25f, 33.5f, -1.1f, 1.0f, 255, true},
        {"scaled up", 2, 40.6f, 30.2f, 0.0f, 1.7f, 255, true},
        {"turned and scaled down", 2, 70.3f, 44.9f, 2.4f, 0.6f, 255, true},
        {"scaled, off the frame by whole pixels", 2, 4.0f, 62.0f, 0.0f, 1.5f, 255, true},
        {"turned, off the frame between pixels", 2, 2.3f, 60.6f, 0.5f, 1.0f, 255, false},
        {"faded", 2, 30.4f, 20.7f, 0.3f, 1.0f, 128, true},
        {"see-through", 1, 30.4f, 20.7f, 0.3f, 1.0f, 255, true},
    };
    const size_t start = SdlTexture::liveCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> frames;
        for (int n = 0; n < 3; ++n) {
            a->forceRedraw();
            a->beginFrame(Color4B{10, 20, 30, 255});
            a->drawTexturedRect(Mat4::identity(), tex[0].get(), Rect(0, 0, kW, kH),
                                Rect(0, 0, kW, kH), Color4B{255, 255, 255, 255});
            const Mat4 m = Mat4::translation(c.x, c.y, 0) * Mat4::rotationZ(c.angle) *
                           Mat4::scaling(c.scale, c.scale);
            a->drawTexturedRect(m, tex[size_t(c.texture)].get(), Rect(-8, -8, 16, 16),
                                Rect(0, 0, 16, 16), Color4B{255, 255, 255, c.alpha});
            a->endFrame();
            frames.push_back(read(a));
            a->present();
        }
        // The first frame goes through the triangle filler; the last copies the kept picture.
        // The filler and the copy round the blend of a see-through or faded pixel each their
        // own way, a level or two apart; every other pixel is the same.
        if (c.texture == 2 && c.alpha == 255) {
            EXPECT_EQ(frames[0], frames[2]);
        } else {
            EXPECT_LE(mostApart(frames[0], frames[2]), 2);
        }
        EXPECT_EQ(SdlTexture::liveCount() > start, c.cached);
        // A picture no longer drawn is let go; a stretched one, which may come back to the same
        // size, after a few seconds.
        const uint64_t kept = c.angle == 0 ? SdlRenderer::kStretchFramesKept + 1 : 2;
        for (uint64_t n = 0; n < kept; ++n) {
            a->beginFrame(Color4B{10, 20, 30, 255});
            a->endFrame();
            a->present();
        }
        EXPECT_EQ(SdlTexture::liveCount(), start);
    }
}

TEST_F(SoftwareRenderTest, StretchedPicturesLookAsTheFillerDrawsThem) {
    SdlRenderer* a = _a->sdlRenderer();
    SdlRenderer* b = _b->sdlRenderer();
    // A smooth picture: the stretch and the filler both take the nearest texel, but may pick the
    // neighbouring one, a few levels apart.
    const std::vector<uint8_t> px = smooth();
    RefPtr<Texture> ta = a->createTexture(16, 16, px.data(), "smooth");
    RefPtr<Texture> tb = b->createTexture(16, 16, px.data(), "smooth");
    struct Case {
        const char* name;
        float x, y, w, h;  // pixels, from the top left
        Color4B tint;
        bool stretched;  // else far past the frame, left to the filler
    };
    const Case cases[] = {
        {"twice the size", 10, 8, 32, 32, {255, 255, 255, 255}, true},
        {"half the size", 50, 4, 8, 8, {255, 255, 255, 255}, true},
        {"wider than high, faded", 20, 30, 48, 20, {255, 255, 255, 120}, true},
        {"tinted, between pixels", 5.5f, 12.25f, 27.5f, 21.75f, {200, 120, 255, 255}, true},
        {"over the top left corner", -6, -9, 30, 40, {255, 255, 255, 255}, true},
        {"blown up far past the frame", -200, -150, 500, 400, {255, 255, 255, 255}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Design y runs upward: corners top left, top right, bottom left, bottom right.
        const Vertex v[4] = {Vertex{c.x, kH - c.y, c.tint, 0, 0},
                             Vertex{c.x + c.w, kH - c.y, c.tint, 1, 0},
                             Vertex{c.x, kH - c.y - c.h, c.tint, 0, 1},
                             Vertex{c.x + c.w, kH - c.y - c.h, c.tint, 1, 1}};
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        // Two empty frames let the last case's picture go.
        for (int n = 0; n < 2; ++n) {
            a->beginFrame(Color4B{10, 20, 30, 255});
            a->endFrame();
            a->present();
        }
        const size_t before = SdlTexture::liveCount();
        a->beginFrame(Color4B{10, 20, 30, 255});
        a->drawTriangles(ta.get(), v, 4, quad, 6, BlendMode::Alpha);
        a->endFrame();
        EXPECT_EQ(SdlTexture::liveCount(), before + (c.stretched ? 1 : 0));
        // The two halves one at a time stay with the filler.
        b->beginFrame(Color4B{10, 20, 30, 255});
        b->drawTriangles(tb.get(), v, 4, quad, 3, BlendMode::Alpha);
        b->drawTriangles(tb.get(), v, 4, quad + 3, 3, BlendMode::Alpha);
        b->endFrame();
        EXPECT_LE(mostApart(read(a), read(b)), 8);
        a->present();
        b->present();
    }
}

// A large picture drawn whole, stretched, at one place for a while (a background fitted to
// the frame) keeps only the part of its stretched copy that shows, and reads its pixels again
// from its file when it is drawn otherwise. Every frame must be what a picture that keeps its
// pixels gives.
TEST_F(SoftwareRenderTest, LargePicturesDrawnStretchedGiveUpTheirPixelsAndReadThemAgain) {
    namespace fs = std::filesystem;
    SdlRenderer* a = _a->sdlRenderer();
    SdlRenderer* b = _b->sdlRenderer();
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("mf-give-up-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // 1 MiB of pixels, opaque.
    constexpr int kPicW = 1024, kPicH = 256;
    const std::vector<uint8_t> px = pattern(kPicW, kPicH, 255);
    ASSERT_TRUE(savePng((dir / "wide.png").string(), px, kPicW, kPicH));
    const std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(dir.string(), true);
    TextureCache cache;
    cache.setRenderer(a);
    auto* ta = static_cast<SdlTexture*>(cache.addImage("wide.png"));
    ASSERT_FALSE(ta->isPlaceholder());
    RefPtr<Texture> tb = b->createTexture(kPicW, kPicH, px.data(), "kept");

    struct Step {
        const char* name;
        float x, y, w, h;  // pixels, from the top left
        int frames;
        bool zooming;   // one pixel wider each frame
        bool givenUp;   // after the frames
        bool fileGone;  // the file is removed first
    };
    const Step steps[] = {
        {"drawn for a moment", -10, -8, 120, 80, 20, false, false, false},
        {"over the frame's edges for a second", -10, -8, 120, 80, 50, false, true, false},
        {"kept so", -10, -8, 120, 80, 5, false, true, false},
        {"zoomed: read again", 2, 3, 60, 40, 70, true, false, false},
        {"inside the frame", 4, 6, 80, 50, 70, false, true, false},
        {"smaller, with the file gone", 4, 6, 40, 25, 3, false, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.fileGone) {
            fs::remove(dir / "wide.png");
        }
        for (int n = 0; n < s.frames; ++n) {
            const float w = s.w + (s.zooming ? float(n) : 0.0f);
            const Vertex v[4] = {Vertex{s.x, kH - s.y, {255, 255, 255, 255}, 0, 0},
                                 Vertex{s.x + w, kH - s.y, {255, 255, 255, 255}, 1, 0},
                                 Vertex{s.x, kH - s.y - s.h, {255, 255, 255, 255}, 0, 1},
                                 Vertex{s.x + w, kH - s.y - s.h, {255, 255, 255, 255}, 1, 1}};
            const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
            for (auto [r, t] : {std::pair{a, static_cast<Texture*>(ta)}, std::pair{b, tb.get()}}) {
                r->beginFrame(Color4B{10, 20, 30, 255});
                r->drawTriangles(t, v, 4, quad, 6, BlendMode::Alpha);
                r->endFrame();
            }
            if (!s.fileGone) {
                ASSERT_EQ(read(a), read(b)) << "frame " << n;
            }
            a->present();
            b->present();
        }
        EXPECT_EQ(ta->pixelsGivenUp(), s.givenUp);
        EXPECT_EQ(ta->pixelBytes(), s.givenUp ? 0 : size_t(kPicW) * kPicH * 4);
    }
    cache.removeAllTextures();
    FileUtils::getInstance()->setSearchPaths(paths);
    fs::remove_all(dir);
}

// A screen's first frame rehearsed ahead, a frame's share at a time: a large stretched picture
// is made in one rehearsal and filled in the next, small ones in a rehearsal of their own. The
// rehearsals draw nothing, what they made waits for the frame that draws it a few frames later,
// and that frame makes nothing and looks as one drawn without them.
TEST_F(SoftwareRenderTest, ARehearsedFrameLooksTheSameAndMakesNothingNew) {
    constexpr int kBigW = 400, kBigH = 300;
    auto rehearsed = test::openOffscreenView("rehearsed", kBigW, kBigH, "software");
    auto plain = test::openOffscreenView("plain", kBigW, kBigH, "software");
    ASSERT_TRUE(rehearsed && plain);
    SdlRenderer* r = rehearsed->sdlRenderer();
    SdlRenderer* p = plain->sdlRenderer();
    const std::vector<uint8_t> big = pattern(200, 150, 255);
    const std::vector<uint8_t> small = pattern(16, 16, 90);
    RefPtr<Texture> rBig = r->createTexture(200, 150, big.data(), "big");
    RefPtr<Texture> rSmall = r->createTexture(16, 16, small.data(), "small");
    RefPtr<Texture> pBig = p->createTexture(200, 150, big.data(), "big");
    RefPtr<Texture> pSmall = p->createTexture(16, 16, small.data(), "small");
    // The new screen: the large picture stretched past the frame's edges, a small one stretched
    // and faded over it.
    auto screen = [](Renderer* to, Texture* large, Texture* little) {
        const Mat4 id = Mat4::identity();
        to->drawTexturedRect(id, large, Rect(-12, -20, 424, 330), Rect(0, 0, 200, 150),
                             Color4B{255, 255, 255, 255});
        to->drawTexturedRect(id, little, Rect(40.5f, 60, 50, 70), Rect(0, 0, 16, 16),
                             Color4B{255, 255, 255, 160});
    };
    // The old screen on show: a plain rectangle.
    auto oldFrame = [](SdlRenderer* to) {
        to->beginFrame(Color4B{10, 20, 30, 255});
        to->drawRect(Mat4::identity(), Rect(10, 10, 30, 20), Color4B{200, 40, 40, 255});
        to->endFrame();
    };
    oldFrame(r);
    const std::vector<uint8_t> old = read(r);
    r->present();
    for (const bool expected : {false, false, true}) {
        r->beginRehearsal();
        screen(r, rBig.get(), rSmall.get());
        EXPECT_EQ(r->endRehearsal(), expected);
        oldFrame(r);
        EXPECT_EQ(read(r), old);
        r->present();
    }
    for (int n = 0; n < 5; ++n) {
        oldFrame(r);
        r->present();
    }
    const size_t before = SdlTexture::liveCount();
    for (SdlRenderer* to : {r, p}) {
        to->beginFrame(Color4B{10, 20, 30, 255});
        screen(to, to == r ? rBig.get() : pBig.get(), to == r ? rSmall.get() : pSmall.get());
        to->endFrame();
        if (to == r) {
            EXPECT_EQ(SdlTexture::liveCount(), before);
        }
    }
    EXPECT_EQ(read(r), read(p));
}

TEST_F(SoftwareRenderTest, SquareParticlesOfManySizesLookAsTheFillerDrawsThem) {
    SdlRenderer* a = _a->sdlRenderer();
    SdlRenderer* b = _b->sdlRenderer();
    // A smooth picture, as a particle's is: both ways sample it to the nearest texel, but may
    // pick the neighbouring one, a few levels apart.
    const std::vector<uint8_t> px = smooth();
    RefPtr<Texture> ta = a->createTexture(16, 16, px.data(), "spark");
    RefPtr<Texture> tb = b->createTexture(16, 16, px.data(), "spark");
    // Squares at whole pixels (as the strip of sizes snaps them), of sizes from 1 to the strip's
    // largest, one colour each, one over the frame's right and bottom edges, one over its top
    // and left edges, one wholly off the frame; `b` gets a square of
    // no size too, which keeps the whole call with the triangle filler.
    struct Square {
        float x, y, size;
        Color4B color;
    };
    const Square squares[] = {
        {3, 4, 1, {255, 255, 255, 255}},    {10, 6, 9, {200, 120, 60, 180}},
        {30, 2, 23, {90, 200, 255, 120}},   {50, 20, 40, {255, 255, 255, 60}},
        {60, 30, 64, {120, 120, 120, 200}}, {-7, -5, 20, {255, 220, 160, 200}},
        {-40, 10, 30, {255, 255, 255, 255}}};
    auto draw = [&](SdlRenderer* r, Texture* t, bool withEmpty) {
        std::vector<Vertex> v;
        std::vector<uint16_t> idx;
        for (const Square& s : squares) {
            addSquare(v, idx, s.x, s.y, s.size, s.color);
        }
        if (withEmpty) {
            addSquare(v, idx, 5, 5, 0, Color4B{255, 255, 255, 255});
        }
        r->beginFrame(Color4B{10, 20, 30, 255});
        r->drawTriangles(t, v.data(), v.size(), idx.data(), idx.size(), BlendMode::Additive);
        r->endFrame();
    };
    const size_t before = SdlTexture::liveCount();
    draw(a, ta.get(), false);
    EXPECT_EQ(SdlTexture::liveCount(), before + 1) << "the squares were not drawn from a strip";
    draw(b, tb.get(), true);
    // The copy and the filler round an additive blend each their own way, and may sample the
    // next texel; a picture turned, flipped or shifted would be tens of levels off.
    EXPECT_LE(mostApart(read(a), read(b)), 6);
    a->present();
    b->present();
}

// In software, the screen under a dialog's full-frame dim is kept in a texture and copied; the
// frames must be the very pixels that drawing every triangle gives, whatever changes below.
TEST_F(SoftwareRenderTest, FramesOverAKeptDimmedLayerEqualFullRedraws) {
    SdlRenderer* a = _a->sdlRenderer();
    SdlRenderer* b = _b->sdlRenderer();
    b->setKeepDimmedLayer(false);
    const std::vector<RefPtr<Texture>> ta = makeTextures(a), tb = makeTextures(b);
    // A dialog opens over a still screen and drops in; the screen below then changes in a
    // small place, all over, in a clipped place, stands still while the dim fades out, the
    // dialog closes, and a dialog opens again while the screen below moves.
    std::vector<std::pair<std::string, Scene>> frames;
    Scene s;
    frames.push_back({"still", s});
    frames.push_back({"still again", s});
    s.dim = 150;
    for (int i = 0; i < 4; ++i) {
        s.dialogY = 40.0f - 6.0f * float(i);
        frames.push_back({"dropping in " + std::to_string(i), s});
    }
    for (int i = 0; i < 3; ++i) {
        s.underX = 6.0f + 2.0f * float(i);
        frames.push_back({"moving below " + std::to_string(i), s});
    }
    s.tint = Color4B{200, 180, 255, 255};
    frames.push_back({"tinted below", s});
    frames.push_back({"tinted, still", s});
    frames.push_back({"tinted, still again", s});
    s.clipped = true;
    frames.push_back({"clipped below", s});
    for (uint8_t dim : {120, 90, 60}) {
        s.dim = dim;
        frames.push_back({"fading " + std::to_string(dim), s});
    }
    s.dim = 0;
    frames.push_back({"closed", s});
    s.dim = 200;
    s.dimColour = Color3B{90, 30, 160};
    frames.push_back({"a coloured dim", s});
    frames.push_back({"a coloured dim, still", s});
    s.dim = 0;
    frames.push_back({"closed again", s});
    s.dim = 150;
    s.dimColour = Color3B{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        s.underX = 20.0f + 3.0f * float(i);
        frames.push_back({"opened over a moving screen " + std::to_string(i), s});
    }
    // The screen below changes in a small place under the dim, then again as another dim takes
    // its place (a dialog declined, the result's lighter dim in its place), and a dim learnt
    // before comes back.
    frames.push_back({"still under the dim", s});
    frames.push_back({"still under the dim again", s});
    s.underX = 40;
    frames.push_back({"moving under the dim", s});
    s.underX = 44;
    s.dim = 80;
    frames.push_back({"another dim over a changed screen", s});
    frames.push_back({"another dim, still", s});
    s.underX = 48;
    frames.push_back({"another dim, moving below", s});
    s.dim = 150;
    frames.push_back({"the first dim again", s});
    for (const auto& [name, scene] : frames) {
        SCOPED_TRACE(name);
        drawDimmed(a, ta, scene);
        b->forceRedraw();
        drawDimmed(b, tb, scene);
        ASSERT_EQ(read(a), read(b));
        a->present();
        b->present();
    }
    EXPECT_GT(a->layeredFrames(), 5u) << "the kept layer was never copied";
    EXPECT_EQ(b->layeredFrames(), 0u);
}

TEST_F(SoftwareRenderTest, KeptPicturesWithAnOpaqueInsideLookTheSameDrawnAroundIt) {
    SdlRenderer* a = _a->sdlRenderer();
    const std::vector<RefPtr<Texture>> tex = makeTextures(a);
    // A card's face: opaque inside a soft edge, with see-through corners.
    constexpr int kCardW = 32, kCardH = 44;
    std::vector<uint8_t> face = pattern(kCardW, kCardH, 255);
    for (int y = 0; y < kCardH; ++y) {
        for (int x = 0; x < kCardW; ++x) {
            const int dx = std::min(x, kCardW - 1 - x), dy = std::min(y, kCardH - 1 - y);
            uint8_t& alpha = face[(size_t(y) * kCardW + size_t(x)) * 4 + 3];
            if (dx + dy < 3 || std::min(dx, dy) == 0) {
                alpha = 0;
            } else if (std::min(dx, dy) == 1) {
                alpha = 128;
            }
        }
    }
    RefPtr<Texture> card = a->createTexture(kCardW, kCardH, face.data(), "face");
    struct Case {
        const char* name;
        float angle, scale;
        Color4B tint;
        int whole;   // the first frame that copies the kept picture whole
        bool parts;  // later frames draw it around its opaque inside
    };
    const Case cases[] = {
        {"scaled", 0.0f, 1.5f, {255, 255, 255, 255}, 0, true},
        {"turned", 0.06f, 1.0f, {255, 255, 255, 255}, 1, true},
        {"turned the other way and scaled", -0.05f, 1.3f, {255, 255, 255, 255}, 1, true},
        {"turned and tinted", 0.06f, 1.0f, {200, 160, 255, 255}, 1, true},
        {"turned and faded", 0.06f, 1.0f, {255, 255, 255, 140}, 1, false},
        {"turned far", 0.6f, 1.0f, {255, 255, 255, 255}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> frames;
        std::vector<unsigned> calls;
        for (int n = 0; n < 4; ++n) {
            a->forceRedraw();
            a->beginFrame(Color4B{10, 20, 30, 255});
            a->drawTexturedRect(Mat4::identity(), tex[0].get(), Rect(0, 0, kW, kH),
                                Rect(0, 0, kW, kH), Color4B{255, 255, 255, 255});
            const Mat4 m = Mat4::translation(40.3f, 30.6f, 0) * Mat4::rotationZ(c.angle) *
                           Mat4::scaling(c.scale, c.scale);
            a->drawTexturedRect(m, card.get(), Rect(-16, -22, kCardW, kCardH),
                                Rect(0, 0, kCardW, kCardH), c.tint);
            a->endFrame();
            frames.push_back(read(a));
            calls.push_back(a->stats().drawCalls);
            a->present();
        }
        EXPECT_EQ(frames[size_t(c.whole)], frames[3]);
        EXPECT_EQ(calls[3] > calls[size_t(c.whole)], c.parts);
        for (int n = 0; n < 2; ++n) {
            a->beginFrame(Color4B{10, 20, 30, 255});
            a->endFrame();
            a->present();
        }
    }
}

TEST_F(SoftwareRenderTest, ParticlesMostlySeeThroughKeepTheirOutermostPixels) {
    SdlRenderer* r = _a->sdlRenderer();
    // Nothing but a pixel at each end of a row and of a column, and one inside: the see-through
    // rest of each row is skipped, and must not take any of them with it.
    constexpr int kSide = 16;
    const int dots[][2] = {{0, 5}, {15, 7}, {7, 0}, {3, 15}, {8, 8}};
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4, 0);
    for (const auto& d : dots) {
        uint8_t* p = &px[(size_t(d[1]) * kSide + size_t(d[0])) * 4];
        p[0] = 200;
        p[1] = 100;
        p[2] = 50;
        p[3] = 255;
    }
    RefPtr<Texture> t = r->createTexture(kSide, kSide, px.data(), "dots");
    // At its own size, once whole and once over the frame's top left corner.
    const int at[][2] = {{40, 20}, {-3, -2}};
    std::vector<Vertex> v;
    std::vector<uint16_t> idx;
    for (const auto& a : at) {
        addSquare(v, idx, float(a[0]), float(a[1]), kSide, Color4B{255, 255, 255, 255});
    }
    r->beginFrame(Color4B{10, 20, 30, 255});
    r->drawTriangles(t.get(), v.data(), v.size(), idx.data(), idx.size(), BlendMode::Additive);
    r->endFrame();
    const std::vector<uint8_t> frame = read(r);
    ASSERT_EQ(frame.size(), size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            bool dot = false;
            for (const auto& a : at) {
                for (const auto& d : dots) {
                    dot = dot || (x == a[0] + d[0] && y == a[1] + d[1]);
                }
            }
            const uint8_t* p = &frame[(size_t(y) * kW + size_t(x)) * 4];
            const uint8_t want[3] = {uint8_t(dot ? 210 : 10), uint8_t(dot ? 120 : 20),
                                     uint8_t(dot ? 80 : 30)};
            ASSERT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2])
                << "at " << x << "," << y << ": " << int(p[0]) << "," << int(p[1]) << ","
                << int(p[2]);
        }
    }
    r->present();
}

}  // namespace
}  // namespace mf

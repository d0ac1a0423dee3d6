#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"

namespace mf {

// A texture of an SDL_Renderer. It outlives its renderer safely: once the renderer is gone
// (which frees its textures) the handle is simply dropped.
class SdlTexture : public Texture {
public:
    SdlTexture(SDL_Texture* texture, int width, int height, std::shared_ptr<bool> rendererAlive);
    ~SdlTexture() override;
    SDL_Texture* handle() const { return *_alive ? _texture : nullptr; }
    // Unique for the process: tells a new texture from a freed one that had the same address.
    uint64_t serial() const { return _serial; }
    // True when every pixel is fully opaque (known for textures made in software only).
    bool opaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    // For a part of the picture: the side of the corner squares outside which every pixel is
    // fully opaque (0 for an opaque part), or -1 when the corners would take much of it or the
    // pixels cannot be read (only the software renderer's textures can). Kept per part.
    int opaqueInset(const SDL_Rect& part);
    // For a picture the renderer made (a turned or stretched one): a large upright rectangle of
    // it in which every pixel is fully opaque; empty when there is none or it is not known.
    const SDL_Rect& opaqueInner() const { return _inner; }
    void setOpaqueInner(const SDL_Rect& inner) { _inner = inner; }
    // Rows of an empty texture were filled in, all fully opaque or not. Once the `last` ones
    // are in it is known whether the whole picture is opaque, and it counts as a new texture
    // (a frame drawn with it before is not the same frame).
    void filledIn(bool opaqueRows, bool last);
    // A large picture drawn only stretched to one size (a background fitted to the frame) may
    // give up its pixels to the copy stretched for that quad, its stand-in, which it then holds
    // (see SdlRenderer::stretchedPicture). Drawn any other way, it reads them again from its
    // file first.
    bool pixelsGivenUp() const { return _givenUp; }
    // The stand-in for the stretch `key`, or null; `at` gets where on the frame it goes.
    SdlTexture* standIn(const std::string& key, SDL_Rect& at) const;
    void giveUpPixels(RefPtr<Texture> standIn, const std::string& key, const SDL_Rect& at);
    // The picture's pixels, read again: `texture` is the same picture as the one given up.
    void takePixels(SDL_Texture* texture);
    // Its file could not give the pixels again: it is drawn as a plain quad and not read again.
    bool pixelsLost() const { return _lost; }
    void losePixels() { _lost = true; }
    // The bytes of its pixels (4 a pixel), none while they are given up.
    size_t pixelBytes() const;
    // The textures alive now and their pixel bytes (4 a pixel), for memory reports.
    static size_t liveCount();
    static size_t liveBytes();
    // Calls `visit` for each texture alive now, for memory reports.
    static void forEachLive(const std::function<void(const SdlTexture&)>& visit);

private:
    SDL_Texture* _texture;
    uint64_t _serial;
    bool _opaque = false;
    bool _filledOpaque = true;  // every band filled in so far was fully opaque
    std::unordered_map<uint64_t, int> _insets;
    SDL_Rect _inner{0, 0, 0, 0};
    std::shared_ptr<bool> _alive;
    bool _givenUp = false;
    bool _lost = false;
    RefPtr<Texture> _standIn;
    std::string _standInKey;
    SDL_Rect _standInAt{};
};

// Draws the engine's triangles with SDL_RenderGeometry. Consecutive draws with the same
// texture and blend mode are merged into one call; a change of either or of the clip, a
// read-back and the end of the frame flush the batch. Design units are mapped onto the whole output
// (exact fit): px = x * frameW / designW, py = frameH - y * frameH / designH.
//
// A frame is recorded (clear colour, batches with their texture, blend and clip, vertices and
// indices) and submitted at its end. A frame equal to the one the window shows is neither
// submitted nor presented, so an unchanging screen costs the GL driver nothing; reading the
// pixels back still gives that frame, drawn again for the purpose.
class SdlRenderer : public Renderer {
public:
    // Does not own `renderer`; the owner destroys it after this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;

    RefPtr<Texture> createTexture(const std::vector<uint8_t>& encoded,
                                  const std::string& name) override;
    RefPtr<Texture> createTexture(int width, int height, const uint8_t* rgba,
                                  const std::string& name) override;
    bool decode(const std::vector<uint8_t>& encoded, int& width, int& height,
                std::vector<uint8_t>& rgba) const override;
    bool fillsTexturesLater() const override { return true; }
    RefPtr<Texture> createEmptyTexture(int width, int height, const std::string& name) override;
    void prepareTexture(int width, int height) override;
    void updateTexture(Texture* texture, int top, int rows, const uint8_t* rgba,
                       bool last) override;
    void beginFrame(const Color4B& clear) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendMode blend) override;
    void endFrame() override;
    void beginRehearsal() override;
    bool endRehearsal() override;
    // Once a frame came out the same as the one on show and the pictures the renderer makes for
    // it have settled (see picturesSettling), the frame on show can stand for the next.
    // A small stretched copy of a picture that never gives up its pixels is kept for this many
    // frames undrawn (other pictures the renderer makes go after one): a picture that pulses (a
    // button growing and shrinking again every few seconds) comes back to the same sizes, each
    // of which would otherwise be stretched anew on every pulse.
    static constexpr size_t kKeptStretchBytes = size_t(256) << 10;
    static constexpr uint64_t kStretchFramesKept = 240;
    bool canRepeatFrame() const override;
    void repeatFrame() override;
    bool frameRepeated() const override { return _repeatRun > 0; }
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    Size getFrameSize() const override;
    // Flushes what was drawn under the old clip, then clips to the design rectangle mapped
    // to whole pixels (each edge to the nearest pixel boundary).
    void setClipRect(const Rect* designRect) override;

    // Shows the drawn frame, unless it repeats the one on show. Pixels can be read back only
    // between endFrame and this.
    void present();
    // Has the next frame submitted and shown even if it repeats the one on show: for when the
    // window's content was lost (exposed, resized, restored) or something else drew on it.
    void forceRedraw();
    // Frames whose commands were sent to SDL, and frames not sent because they repeated the
    // one on show. For tests and benchmarks.
    uint64_t submittedFrames() const { return _submittedFrames; }
    uint64_t skippedFrames() const { return _skippedFrames; }
    // Frames shown again without being drawn (see repeatFrame), which count as skipped too.
    uint64_t repeatedFrames() const { return _repeatedFrames; }
    // Of the submitted frames, those drawn again only where they changed.
    uint64_t partialFrames() const { return _partialFrames; }
    // In software, the picture under a dialog's full-frame dim (the screen below and the dim
    // over it) is kept in a texture while it stays the same, and frames copy it in place of
    // drawing it again: a dim's blend over the whole frame costs as much as the screen below.
    // It is drawn again where the screen below changes. On by default; off draws every frame
    // from its triangles alone.
    void setKeepDimmedLayer(bool on);
    // In software, large upright pictures at their own size, blended with their own alpha (the
    // map's clouds; a fading banner, with its tint) or copied (untinted opaque ones), are drawn
    // onto the window by softblit, which gives SDL's bytes at a fraction of its cost, once it is
    // known to for the window's pixel layout. On by default; off leaves every picture to SDL.
    void setOwnBlits(bool on) { _ownBlits = on; }
    // Frames that copied the kept dimmed layer, for tests and benchmarks.
    uint64_t layeredFrames() const { return _layeredFrames; }
    // The SDL render driver in use ("opengl", "software", ...).
    std::string driverName() const;
    SDL_Renderer* sdlRenderer() const { return _renderer; }
    // Waits until the GL driver has drawn the frame before the one just presented, where
    // presents do not block (see _gl); present() calls it. Public for a loop that presents
    // through SDL itself.
    void throttle();

private:
    // One SDL_RenderGeometry call: a run of triangles with one texture, blend and clip.
    struct Batch {
        SDL_Texture* texture;
        uint64_t textureSerial;
        bool opaque;  // the texture has no pixel that is not fully opaque
        BlendMode blend;
        bool clipped;
        SDL_Rect clip;
        size_t firstVertex, vertexCount, firstIndex, indexCount;
        // Holds every triangle's pixel rectangle (see triangleBounds): a region it misses
        // draws none of them.
        SDL_Rect bounds{0, 0, 0, 0};
        bool operator==(const Batch& o) const;
    };
    // Everything one frame draws, in order. Indices count from their batch's first vertex.
    struct FrameRecord {
        Color4B clear;
        int width = 0, height = 0;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        std::vector<Batch> batches;
        bool operator==(const FrameRecord& o) const;
    };
    enum class FrameState { None, Drawing, Ended, Presented };

    // For a run of six indices that is a quad of one colour, the same quad in the corner order
    // SDL's software renderer draws fastest (see drawTriangles); false for anything else.
    // `vertices` are the call's vertices in pixels; the texture size is 0 without a texture.
    static bool ringQuad(const SDL_Vertex* vertices, size_t vertexCount, const uint16_t* six,
                         int textureW, int textureH, uint16_t out[6]);
    // In software, a picture turned or scaled by the same amount and at the same place within a
    // pixel two frames running (a card on the table keeps its turn for the whole level) is drawn
    // once into a texture of its own, which is then copied as an upright rectangle: SDL's
    // triangle filler costs several times a copy. A picture with see-through pixels (a card's
    // soft edge) keeps them, and the copy blends them onto the frame, rounding a level or two
    // apart from the filler. `px` is one textured quad in pixels; when it is replaced, it becomes
    // that rectangle and `cache` its texture.
    bool turnedPicture(SdlTexture& source, const uint16_t* six, SDL_Vertex px[4],
                       SdlTexture*& cache);
    // The largest upright rectangle of fully opaque pixels (found row by row from the middle
    // column) in the render target of `w` x `h` pixels, when it holds most of them; else empty,
    // as it is for a picture under 16 or over 512 pixels a side.
    SDL_Rect opaqueInnerOfTarget(int w, int h);
    // The same for `w` x `h` pixels at hand, rows `pitch` pixels apart.
    static SDL_Rect opaqueInnerOf(const uint32_t* pixels, size_t pitch, int w, int h);
    // In software, an upright picture drawn larger or smaller than its own size (a zoom, a
    // background fitted to the frame) is stretched once into a texture of its own at that size,
    // which is then copied as an upright rectangle, wherever it moves: a stretch and a copy cost
    // a fraction of SDL's triangle filler, and the copy is the same pixels however it is clipped
    // (a stretch clipped to a dirty region would pick its texels afresh). It covers the pixels
    // whose centres the quad covers. Like turnedPicture, but the picture is made on first sight.
    // A whole source of kGiveUpBytes or more that can be read again from its file gives up
    // its pixels to that texture once no batch of the frame draws from them.
    bool stretchedPicture(SdlTexture& source, const uint16_t* six, SDL_Vertex px[4],
                          SdlTexture*& cache);
    static constexpr size_t kGiveUpBytes = size_t(1) << 20;
    // Stretches `part` of `source` to the size of `at` (where it goes on the frame) into the
    // frames' copy for `key`, made now unless the frame before made it; false when SDL cannot
    // make it. When the source gives up its pixels, its stand-in is held as `held` and `at`
    // becomes the part of the frame it covers.
    bool stretchAnew(SdlTexture& source, const std::string& key, const std::string& held,
                     const SDL_Rect& part, SDL_Rect& at, SdlTexture*& cache);
    // Frames a stretch is drawn the same before its source may give up its pixels (a second):
    // a zoom under way keeps them.
    static constexpr uint64_t kSteadyFrames = 60;
    // Reads the pixels a texture gave up again from its file; true when it has its pixels.
    bool restorePixels(SdlTexture& texture);
    // A texture of the window's pixel layout from a picture's bytes, or null; `opaque` tells
    // whether every pixel is fully opaque.
    SDL_Texture* softwareTexture(SDL_RWops* rw, bool& opaque);
    // True when a batch of the frame drawn so far (the open one too) draws from `serial`.
    bool frameDraws(uint64_t serial) const;
    // In software, one call of quads drawn additively (particles), each upright and square but
    // of any size up to kStripLargest pixels, is drawn from a strip of its picture drawn once at
    // every whole size, each quad snapped to whole pixels: SDL copies such quads as rectangles,
    // where it fills scaled ones pixel by pixel at several times the cost. `px` are the call's
    // vertices in pixels, rewritten into the strip; `ring` gets the indices. Null (and `px`
    // left in any state) when the call is not such quads.
    SdlTexture* sizeStrip(const SdlTexture& source, SDL_Vertex* px, size_t vertexCount,
                          const uint16_t* indices, size_t indexCount, std::vector<int>& ring);
    // Stretches `part` of `source` over the whole of `into`, a streaming texture whose pixels
    // the own blits can read, as SDL stretches a copy; false when either cannot be read.
    bool stretchInto(SDL_Texture* source, const SDL_Rect& part, SDL_Texture* into);
    // A new texture of the window's pixel layout that can be drawn on, made the render target
    // (`before` gets the one it replaces); null when SDL cannot make or target one.
    SDL_Texture* drawnTexture(int width, int height, SDL_Texture*& before);
    // Drops the turned pictures no frame drew since the one before, and the strips of sizes
    // no frame drew for a few seconds.
    void dropStaleTurnedPictures();
    // Starts a batch of the texture, opacity and blend, unless the open one is of them; returns
    // the index of the next vertex within the batch.
    int openBatch(SDL_Texture* texture, uint64_t serial, bool opaque, BlendMode blend);
    // In software, an upright picture at its own size that is opaque but for its corners (a
    // card's rounded ones) is drawn in parts: the opaque cross copied, several times cheaper
    // than blending, and the corners blended. False, with nothing drawn, for any other quad.
    bool drawInParts(SdlTexture& source, const uint16_t* six, const SDL_Vertex px[4]);
    // The same for a turned or stretched picture with a known opaque rectangle inside (a card on
    // the table, whose soft edges run along all four sides), drawn untouched but for a tint:
    // that rectangle copied, the strips around it blended. `px` are its corners clockwise from
    // the top left, at whole pixels and showing all of it.
    bool drawAroundInner(const SdlTexture& source, const SDL_Vertex px[4]);
    // Pushes a piece of an upright picture at (x, y) on the frame: the part's rectangle
    // (dx, dy, w, h) from `part`'s top left, into the open batch.
    void pushPiece(const SdlTexture& source, const SDL_Rect& part, float x, float y, SDL_Color tint,
                   int dx, int dy, int w, int h);
    // In software, a batch of particles drawn from a strip of sizes is added onto the window's
    // pixels by softblit::addTinted, several times faster than SDL's blitter, to within a level.
    // False, with nothing drawn, where that cannot be done (no strip, another pixel layout, a
    // target other than the window); SDL draws the batch then.
    bool addParticles(const Batch& b, const int* indices, size_t indexCount);
    // The window's pixels and a streaming texture's, for drawing on the window without SDL:
    // what SDL was sent is drawn first. False when that cannot be done (another target or pixel
    // layout, a scale, a texture that cannot be read); true with `dst` null when the clip
    // leaves nothing to draw on. Each true with pixels is closed by endOwnDrawing.
    struct OwnDrawing {
        SDL_Surface* surface = nullptr;
        uint32_t* dst = nullptr;
        size_t dstPitch = 0;
        const uint32_t* src = nullptr;
        size_t srcPitch = 0;
        SDL_Rect area{};  // of the window, inside the clip
    };
    bool beginOwnDrawing(SDL_Texture* texture, OwnDrawing& at);
    void endOwnDrawing(SDL_Texture* texture, const OwnDrawing& at);
    // In software, a batch of quads that SDL would copy as rectangles, all of one tint (white
    // unless blended) and large enough to be worth it, blended (`blend`) or copied by softblit
    // (see setOwnBlits). False, with nothing drawn, for any other batch; SDL draws it then.
    bool ownPictures(const Batch& b, const int* indices, size_t indexCount, bool blend);
    // For six indices of a quad as ringQuad or drawInParts wrote it (corners top left, top
    // right, bottom right, then top left, bottom right, bottom left again) that shows an upright
    // part of its texture at its own size: the rectangles SDL copies it from and to, worked out
    // as SDL does. False for any other quad (SDL fills its triangles).
    static bool copiedQuad(const SDL_Vertex* v, size_t vertexCount, const int* six, int textureW,
                           int textureH, SDL_Rect& from, SDL_Rect& to);
    // The last of the batches [first, last) that copies an opaque picture over all of `region`
    // (nothing drawn before it shows there), or `first` when none does; `covered` tells which.
    size_t coveringBatch(const SDL_Rect& region, size_t first, size_t last, bool& covered) const;
    // The readable strip of sizes that is the texture, or null.
    struct Strip;
    const Strip* readableStrip(SDL_Texture* texture, uint64_t serial) const;
    // One quad that sizeStrip wrote, from its top left and bottom right corners: where it is on
    // the frame, the size of its square, and the strip's column and row of its top left pixel.
    // False for a quad that shows no part of one square of the strip.
    struct StripQuad {
        SDL_Rect at;
        int size, x, y;
    };
    static bool stripQuad(const SDL_Vertex& tl, const SDL_Vertex& br, StripQuad& quad);
    // Sets the batch's blend mode and sends SDL its triangles, or those of `indices` (which
    // count from the batch's first vertex, as its own do).
    void drawBatch(const Batch& b, const int* indices = nullptr, size_t indexCount = 0);
    // Closes the open batch into the frame's record.
    void flush();
    void applyClip();
    // Sends SDL what of the frame it has not had yet (the clear first).
    void submit();
    // In software, where the window keeps what was drawn: true when the frame differs from the
    // one on show in a few small regions (triangles that moved, batches that came, went or
    // changed), with the regions to draw again in _dirty.
    bool findDirty();
    // Draws the frame again inside the dirty regions only.
    void submitDirty();
    // The regions where the first `na` batches of `a` and the first `nb` of `b` draw apart, in
    // `out`; false when they are not a few small ones (then all of it is to be drawn).
    bool dirtyBetween(const FrameRecord& a, size_t na, const FrameRecord& b, size_t nb,
                      std::vector<SDL_Rect>& out) const;
    // Draws the batches [first, last) of the frame inside `region`, each within its own clip.
    void drawInRegion(const SDL_Rect& region, size_t first, size_t last);
    // Fills `region` with the frame's clear colour and leaves the clip on it.
    void fillClear(const SDL_Rect& region);
    // One past the last batch of `f` that is a plain translucent fill of the whole frame (a
    // dialog's dim), or 0 when there is none.
    static size_t dimmedPrefix(const FrameRecord& f);
    // Makes the kept dimmed layer hold the frame's batches up to its dim and sets
    // _layerBatches, or leaves it 0 when the layer is not worth keeping this frame.
    // `windowShowsShown`: the window holds what _shown draws.
    void prepareDimmedLayer(bool windowShowsShown);
    // Forgets what the layer holds; its texture stays for the next dialog.
    void dropDimmedLayer();
    // Frees the layer's texture too.
    void releaseLayerPixels();
    void releaseDimmedLayer();
    // Learns, once for each dim colour and pixel layout, whether SDL blends the dim of `dim`
    // over a pixel's bytes as (byte * mul) / 255 + add for each byte alone, by having it draw
    // over every byte value; true when it does, with _dimMul and _dimAdd set.
    bool learnDim(const Batch& dim, Uint32 format);
    // Blends the learnt dim over pixels of 4 bytes, as SDL would, from `in` into `out`.
    void blendDim(const uint8_t* in, uint8_t* out, size_t count) const;
    // Makes `to` hold the first `n` (at least one) batches of `from`, with their vertices.
    static void copyPrefix(const FrameRecord& from, size_t n, FrameRecord& to);
    // Draws the first `batches` of the frame (the screen under its dim) again in `regions`
    // and reads them into _layerPixels, which then hold that screen (see _plainKey); false,
    // with _plainValid cleared, when they could not be read.
    bool redrawPlain(const std::vector<SDL_Rect>& regions, size_t batches, Uint32 format);
    // Puts _layerPixels with the learnt dim over them into the layer's texture, in `regions`
    // (nullptr: all of it).
    bool uploadDimmed(const std::vector<SDL_Rect>* regions = nullptr);
    // Copies the kept layer into `region` of the target (nullptr: all of it).
    void copyDimmedLayer(const SDL_Rect* region);

    SDL_Renderer* _renderer;
    bool _software = false;  // SDL's software renderer
    std::shared_ptr<bool> _alive;
    FrameRecord _frame;  // being drawn, or drawn last
    FrameRecord _shown;  // what the window shows, when _shownValid
    bool _shownValid = false;
    FrameState _state = FrameState::None;
    bool _clearSubmitted = false;
    size_t _submittedBatches = 0;
    bool _presentPending = false;
    int _forcedFrames = 2;  // the first frames are always drawn
    uint64_t _submittedFrames = 0;
    uint64_t _skippedFrames = 0;
    uint64_t _partialFrames = 0;
    uint64_t _repeatedFrames = 0;
    uint64_t _repeatRun = 0;  // frames running that came out the same as the one on show
    // While a dimmed layer is kept, frames that cost nothing touch the buffer it is read into.
    void touchLayerPixels();
    std::vector<SDL_Rect> _dirty;
    // The kept dimmed layer: its texture, of the window's pixel layout, holds what the
    // batches of `key` (with its clear colour and frame size) draw.
    struct DimmedLayer {
        SDL_Texture* texture = nullptr;
        FrameRecord key;
    };
    DimmedLayer _layer;
    bool _keepLayer = true;
    size_t _layerBatches = 0;  // the frame's leading batches the layer stands for, or 0
    uint64_t _layeredFrames = 0;
    uint64_t _layerMadeFrame = 0;  // the frame that last made the layer anew
    uint64_t _lastDimFrame = 0;    // the last frame drawn with a dim
    // The layer's texture is freed after this many frames without a dim (10 s at 60 a second).
    static constexpr uint64_t kLayerFramesKept = 600;
    static constexpr size_t kTouchedAtOnce = size_t(1) << 20;
    // What learnDim found for the last dim colour and pixel layout it was asked about.
    bool _dimKnown = false;
    bool _dimExact = false;
    Uint32 _dimFormat = 0;
    SDL_Color _dimColour{};
    uint16_t _dimMul[4] = {};
    uint16_t _dimAdd[4] = {};
    // Every dim learnt, newest last (exact: SDL blends it as blendDim does, with mul and add).
    struct LearntDim {
        Uint32 format = 0;
        SDL_Color colour{};
        bool exact = false;
        uint16_t mul[4] = {};
        uint16_t add[4] = {};
    };
    std::vector<LearntDim> _learntDims;
    static constexpr size_t kLearntDims = 8;
    std::vector<uint8_t> _layerPixels;  // the window read back, when a layer is made
    std::vector<uint8_t> _dimmedRows;   // a few rows of them with the dim blended over them
    // While _plainValid, _layerPixels hold what the batches of _plainKey draw: the screen
    // under the layer's dim, without it.
    FrameRecord _plainKey;
    bool _plainValid = false;
    struct TurnedPicture {
        RefPtr<Texture> texture;  // null until the picture was seen twice
        uint64_t lastFrame = 0;
        uint64_t madeFrame = 0;
        bool innerKnown = false;  // its opaque rectangle was looked for
        bool filled = true;       // false while a rehearsal made the texture but not its pixels
        bool drawn = false;       // a stretched copy drawn as a render target, not readable
        uint64_t keptUntil = 0;   // a rehearsed picture waits this long for its first frame
        uint64_t framesKept = 1;  // it goes once this many frames have not drawn it
        bool mayGiveUp = false;   // a stretch whose source may give up its pixels to it
    };
    // True while a picture the last frame drew is still to change how later frames draw it: a
    // turned one is made on its second frame and then learns its opaque inside, and a stretch
    // of a large picture takes over its pixels after kSteadyFrames. Frames drawn in full bring
    // each about.
    bool picturesSettling() const;
    // In a rehearsal (see beginRehearsal), the stretched copy a quad drawn now would make; the
    // same checks as turnedPicture's before it.
    void rehearseQuad(SdlTexture& source, const uint16_t* six, SDL_Vertex px[4]);
    // In a rehearsal, whether one more piece of work on `pixels` pixels may be done now: one
    // large piece alone, or any number of small ones; a piece refused leaves the rehearsal
    // unfinished.
    bool rehearsalMay(long pixels);
    // Makes `t` (of the size of `at`) the texture of the stretched copy `entry` of `source`.
    void adoptStretch(TurnedPicture& entry, const SdlTexture& source, SDL_Texture* t,
                      const SDL_Rect& at, bool drawn);
    // Gives `entry` a new empty render target of the size of `at`; false when SDL cannot.
    bool drawnStretch(TurnedPicture& entry, const SdlTexture& source, const SDL_Rect& at);
    bool _rehearsing = false;
    bool _rehearsalSpent = false;  // this rehearsal made its large piece
    bool _rehearsalSmall = false;  // this rehearsal made small pieces
    bool _rehearsalLeft = false;   // something drawn in it was not made whole
    Rect _clipBeforeRehearsal;
    bool _clippingBeforeRehearsal = false;
    Stats _statsBeforeRehearsal;
    static constexpr long kRehearsalLargePixels = 256 * 256;
    // Frames a rehearsed picture is kept before a frame draws it: more than a screen change
    // holds the old screen.
    static constexpr uint64_t kRehearsedFramesKept = 120;
    // Once a picture made here is drawn in a frame after the one it was made in (it stays),
    // finds the opaque rectangle inside it, for drawAroundInner. A few pictures a frame (their
    // pixels are read back): when a whole deal of cards comes to rest at once, the others wait
    // for the frames after.
    void learnInner(TurnedPicture& entry);
    long _innerPixelsLearnt = 0;  // this frame
    static constexpr long kInnerPixelsAFrame = 128 * 1024;
    // By the source's serial, the quad's indices and its corners relative to its pixel origin.
    std::unordered_map<std::string, TurnedPicture> _turned;
    uint64_t _frameNumber = 0;
    struct Strip {
        RefPtr<Texture> texture;
        uint64_t lastFrame = 0;
        bool readable = false;  // a streaming texture whose pixels addParticles reads
        // For each size's each row, in the strip's order of columns, the columns of that size's
        // square from the first to the last that are not fully see-through (begin, end): a
        // puff of smoke is mostly nothing, which addParticles skips.
        std::vector<std::pair<uint8_t, uint8_t>> spans;
        // By size, the part of the square that is not fully see-through, from its top left.
        std::vector<SDL_Rect> visible;
    };
    static constexpr int kStripLargest = 64;
    static constexpr int kStripWidth = kStripLargest * (kStripLargest + 1) / 2;
    static constexpr size_t kStripQuadsMost = 16384;
    static constexpr uint64_t kStripFramesKept = 180;
    // By the source's serial and the part of it the quads show.
    std::unordered_map<std::string, Strip> _strips;
    std::vector<SDL_Vertex> _scratch;
    std::vector<int> _scratchIndices;
    std::vector<bool> _scratchUsed;
    std::vector<int> _regionIndices;  // a batch's triangles that reach a dirty region
    bool _ownBlits = true;
    // The window layout last checked against SDL's blitter, and whether it blends and copies
    // the same.
    Uint32 _ownFormat = SDL_PIXELFORMAT_UNKNOWN;
    bool _ownBlendExact = false;
    bool _ownCopyExact = false;
    bool _ownTintExact = false;              // blends with a tint (a fading picture) the same too
    static constexpr long kOwnLeast = 1024;  // pixels of a batch
    std::vector<std::pair<SDL_Rect, SDL_Rect>> _ownQuads;  // from the texture, onto the window
    // On a window whose present never blocks (the offscreen video driver), a GL driver queues
    // frame after frame and its memory grows with them; present then waits for the frame
    // before. These are the GL entry points for that, null when not throttling.
    struct GlSync;
    std::unique_ptr<GlSync> _gl;
    // The open batch: where it starts in the record and its state.
    size_t _batchVertex = 0;
    size_t _batchIndex = 0;
    SDL_Texture* _batchTexture = nullptr;
    uint64_t _batchSerial = 0;
    bool _batchOpaque = false;
    BlendMode _batchBlend = BlendMode::Alpha;
    bool _batchClipped = false;
    SDL_Rect _batchClip{};
    int _frameW = 0;
    int _frameH = 0;
};

}  // namespace mf

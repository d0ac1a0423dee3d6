#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace mf {

class Renderer;

// Loads each picture once. A missing or broken picture is logged once by name and replaced by
// a visible placeholder, so the game goes on. Without a renderer (pure logic tests) textures
// carry only their size, read from the PNG header.
class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Turns a PNG's bytes into RGBA pixels on any thread, with no renderer.
    using Decoder = std::function<bool(const std::vector<uint8_t>& encoded, int& width, int& height,
                                       std::vector<uint8_t>& rgba)>;

    void setRenderer(Renderer* r) { _renderer = r; }
    // Decodes the prefetches started while there is no renderer yet (the first pictures of
    // the run, decoded while the window opens).
    void setDecoder(Decoder d) { _decoder = std::move(d); }
    Renderer* getRenderer() const { return _renderer; }
    // Never nullptr: the placeholder stands in for a picture that cannot be had. A picture a
    // prefetch is decoding is waited for rather than decoded twice.
    Texture* addImage(const std::string& name);
    Texture* getTextureForKey(const std::string& name) const;
    bool hasPicture(const std::string& name) const;
    // Drops every picture and the placeholder (made again when next needed), and forgets which
    // pictures were kept.
    void removeAllTextures();
    // Drops one picture (and its texture from a prefetch under way); its texture goes once no
    // sprite holds it any more.
    void removeTexture(const std::string& name);
    // Drops every picture that nothing but the cache holds (no sprite, frame or screen), except
    // those kept; gives how many went. The director calls it once a screen has been left, with
    // that screen's name: what went is remembered as that screen's pictures.
    size_t removeUnusedTextures(const std::string& screen = {});
    // Prefetches the pictures freed when `screen` was last left, for a screen that is about to
    // be shown again: it then finds them decoded.
    void prefetchScreen(const std::string& screen);
    // While on, every picture asked for is kept for the whole run: for pictures a dialog must
    // find ready whichever screen opens it.
    void setKeepingLoads(bool on) { _keepingLoads = on; }
    bool isKept(const std::string& name) const { return _kept.count(name) != 0; }

    // Reads the pictures now and decodes them on a worker thread; `pump` makes their textures
    // on the main thread, so that a screen about to show them never waits for a decode. A
    // picture the renderer cannot decode off the main thread is loaded by `pump` as `addImage`
    // would.
    void prefetch(const std::vector<std::string>& names);
    // The pixel bytes a frame's pump uploads at most: about a millisecond of the software
    // renderer's conversion.
    static constexpr size_t kFrameUploadBytes = size_t(1) << 20;
    // Makes textures of decoded pictures, uploading at most `bytes` of pixels (a large picture
    // goes up in bands of rows over several calls; at least one band a call); the director
    // calls it every frame.
    void pump(size_t bytes = kFrameUploadBytes);
    // True while a prefetch has pictures left to decode or to make textures of.
    bool prefetching() const { return !_prefetches.empty(); }
    // True when every one of `names` is in the cache, whole (loaded, prefetched, or a
    // placeholder).
    bool hasAll(const std::vector<std::string>& names) const;

    // While on, a picture asked for that is not in the cache is not decoded there and then: its
    // texture is made empty at the size its header gives, its bytes are decoded on a worker
    // thread, and `pump` fills it in. Whoever shows it must wait until `waitingPictures` is
    // false, or call `finishPictures`. Off without a renderer that can fill textures in later.
    void setDeferring(bool on) { _deferring = on; }
    bool isDeferring() const { return _deferring; }
    // True while a picture that was asked for is not whole yet.
    bool waitingPictures() const;
    // Makes every picture that was asked for whole now, waiting for its decode.
    void finishPictures();
    // Pictures decoded on the main thread so far: each one a frame's stall.
    size_t mainThreadDecodes() const { return _mainThreadDecodes; }
    size_t size() const { return _textures.size(); }
    Texture* placeholder();

    // The size of a PNG from its header; false when the bytes are not a PNG.
    static bool pngSize(const std::string& bytes, int& width, int& height);

private:
    struct Prefetch;
    struct Picture;
    // The picture a prefetch under way will make `name` from, or nullptr.
    Picture* pending(const std::string& name, Prefetch** job = nullptr, size_t* index = nullptr);
    bool pending(const std::string& name) const;
    // Starts the workers of the pictures queued by deferred loads.
    void startQueued();
    // Waits until picture `index` of `job` is decoded.
    void awaitDecode(Prefetch& job, size_t index);
    bool isDecoded(Prefetch& job, size_t index);
    // Fills in a decoded picture's texture, `budget` bytes of it at most (the whole when
    // `whole`); true once the picture is done with.
    bool upload(Picture& p, size_t& budget, bool whole);
    // Drops the prefetches done with.
    void dropFinished();
    // A picture asked for while deferring, or nullptr when it must be loaded now.
    RefPtr<Texture> defer(const std::string& name);
    // Reads and decodes a picture here and now (logged and replaced when it cannot be had).
    Texture* loadNow(const std::string& name);
    RefPtr<Texture> makeTexture(const std::string& name, int width, int height,
                                const std::vector<uint8_t>& rgba, bool ok);

    Renderer* _renderer = nullptr;
    Decoder _decoder;
    bool _keepingLoads = false;
    bool _deferring = false;
    size_t _mainThreadDecodes = 0;
    std::set<std::string> _kept;
    std::map<std::string, std::vector<std::string>> _screenPictures;
    std::vector<std::unique_ptr<Prefetch>> _prefetches;
    std::map<std::string, RefPtr<Texture>> _textures;
    RefPtr<Texture> _placeholder;
};

}  // namespace mf

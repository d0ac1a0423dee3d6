#include "engine/render/TextureCache.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/LargeBlocks.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace mf {

bool TextureCache::pngSize(const std::string& bytes, int& width, int& height) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(sig), 8) != 0) {
        return false;
    }
    auto be32 = [&](size_t at) {
        return (unsigned(uint8_t(bytes[at])) << 24) | (unsigned(uint8_t(bytes[at + 1])) << 16) |
               (unsigned(uint8_t(bytes[at + 2])) << 8) | unsigned(uint8_t(bytes[at + 3]));
    };
    width = int(be32(16));
    height = int(be32(20));
    return width > 0 && height > 0;
}

// One picture of a prefetch. Its texture is made when the pump first uploads to it, or when a
// screen asks for it first (`requested`: the texture is in the cache already, and is filled in
// band by band).
struct TextureCache::Picture {
    std::string name;
    std::vector<uint8_t> encoded;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool ok = false;
    // Main thread only.
    bool dropped = false;      // done with: made, removed, or made elsewhere
    bool decodedHere = false;  // where there are no threads
    bool requested = false;
    RefPtr<Texture> target;
    int rowsDone = 0;
};

// One prefetch: the worker decodes `encoded` into `decoded` in order; `next` counts the
// pictures the main thread is done with.
//
// While the cache defers (a desktop run on a real clock), the worker decodes a picture only
// while the pictures it decoded ahead of the main thread's uploads hold fewer than
// kDecodedAheadBytes of pixels, or when the main thread waits for it: a strip of frames is never
// held decoded whole besides its textures. Otherwise (no renderer yet: the first pictures of the
// run, decoded while the window opens; or frames on a virtual clock, which must not depend on
// how fast a worker keeps pace) it decodes them all at once.
struct TextureCache::Prefetch {
    std::vector<Picture> pictures;
    std::mutex mutex;
    std::condition_variable decodedMore;
    std::condition_variable room;
    size_t decoded = 0;      // under the mutex
    size_t consumed = 0;     // under the mutex: `next` as the main thread last told it
    size_t wanted = 0;       // under the mutex: the furthest picture the main thread waits for
    bool unblocked = false;  // under the mutex: decode the rest without waiting
    size_t next = 0;         // main thread only
    bool started = false;    // main thread only: pictures are added until the worker starts
    std::thread worker;
};

namespace {

#ifdef __EMSCRIPTEN__
// A page has no threads: its pictures are decoded on the main thread as they are pumped, a few
// a frame.
constexpr bool kDecodeThread = false;
#else
constexpr bool kDecodeThread = true;
#endif

// A picture claiming more than this on a side is loaded the ordinary way (and most likely
// refused), never given an empty texture of that size first.
constexpr int kDeferSideLimit = 8192;

template <class Picture>
void decodePicture(const Renderer* renderer, const TextureCache::Decoder& decoder, Picture& p) {
    if (renderer != nullptr) {
        p.ok = renderer->decode(p.encoded, p.width, p.height, p.rgba);
    } else {
        p.ok = decoder && decoder(p.encoded, p.width, p.height, p.rgba);
    }
}

constexpr size_t kDecodedAheadBytes = size_t(2) << 20;

// Lets the worker decode the rest and waits for it.
template <class Job>
void finish(Job& job) {
    {
        std::lock_guard<std::mutex> lock(job.mutex);
        job.unblocked = true;
    }
    job.room.notify_all();
    if (job.worker.joinable()) {
        job.worker.join();
    }
}

// The pixel bytes the worker holds decoded ahead of the main thread before picture `k`.
template <class Job>
size_t decodedAhead(const Job& job, size_t k) {
    size_t bytes = 0;
    for (size_t i = job.consumed; i < k; ++i) {
        bytes += size_t(job.pictures[i].width) * size_t(job.pictures[i].height) * 4;
    }
    return bytes;
}

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    for (auto& p : _prefetches) {
        finish(*p);
    }
}

void TextureCache::removeAllTextures() {
    for (auto& p : _prefetches) {
        finish(*p);
    }
    _prefetches.clear();
    _textures.clear();
    _kept.clear();
    _screenPictures.clear();
    _placeholder.reset();
}

void TextureCache::removeTexture(const std::string& name) {
    // A texture a screen holds is made whole first: nothing would fill it in later.
    if (pending(name) && getTextureForKey(name) != nullptr) {
        finishPictures();
    }
    _textures.erase(name);
    // Nor is it made later from a prefetch still under way.
    for (auto& job : _prefetches) {
        for (size_t i = job->next; i < job->pictures.size(); ++i) {
            if (job->pictures[i].name == name) {
                job->pictures[i].dropped = true;
            }
        }
    }
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    auto job = std::make_unique<Prefetch>();
    for (const std::string& name : names) {
        if (_textures.count(name) != 0) {
            continue;
        }
        const std::string bytes = FileUtils::getInstance()->getStringFromFile(name);
        // Its texture's memory is made ready while it decodes.
        if (int w = 0, h = 0; _renderer != nullptr && pngSize(bytes, w, h)) {
            _renderer->prepareTexture(w, h);
        }
        Picture p;
        p.name = name;
        p.encoded.assign(bytes.begin(), bytes.end());
        job->pictures.push_back(std::move(p));
    }
    if (job->pictures.empty()) {
        return;
    }
    _prefetches.push_back(std::move(job));
    startQueued();
}

void TextureCache::startQueued() {
    for (auto& job : _prefetches) {
        if (job->started) {
            continue;
        }
        job->started = true;
        if (!kDecodeThread) {
            continue;
        }
        Prefetch* raw = job.get();
        job->worker = std::thread([raw, renderer = static_cast<const Renderer*>(_renderer),
                                   decoder = _decoder, paced = _renderer != nullptr && _deferring] {
            for (size_t k = 0; k < raw->pictures.size(); ++k) {
                if (paced) {
                    std::unique_lock<std::mutex> lock(raw->mutex);
                    raw->room.wait(lock, [&] {
                        return raw->unblocked || raw->wanted >= k ||
                               decodedAhead(*raw, k) < kDecodedAheadBytes;
                    });
                }
                Picture& p = raw->pictures[k];
                decodePicture(renderer, decoder, p);
                {
                    std::lock_guard<std::mutex> lock(raw->mutex);
                    ++raw->decoded;
                }
                raw->decodedMore.notify_all();
            }
        });
    }
}

bool TextureCache::isDecoded(Prefetch& job, size_t index) {
    if (!kDecodeThread) {
        return job.pictures[index].decodedHere;
    }
    std::lock_guard<std::mutex> lock(job.mutex);
    return job.decoded > index;
}

void TextureCache::awaitDecode(Prefetch& job, size_t index) {
    startQueued();
    if (kDecodeThread) {
        std::unique_lock<std::mutex> lock(job.mutex);
        job.wanted = std::max(job.wanted, index);
        job.room.notify_all();
        job.decodedMore.wait(lock, [&] { return job.decoded > index; });
        return;
    }
    Picture& p = job.pictures[index];
    if (!p.decodedHere) {
        ++_mainThreadDecodes;
        decodePicture(_renderer, _decoder, p);
        p.decodedHere = true;
    }
}

bool TextureCache::upload(Picture& p, size_t& budget, bool whole) {
    // A texture handed out before its pixels, which a node may draw, gets them now. One that
    // was only read ahead is drawn by no node yet.
    if (p.requested) {
        Node::noteDrawChange();
    }
    const auto done = [&] {
        p.dropped = true;
        // Freed, not only emptied (`= {}` keeps a vector's memory): a picture's pixels go as
        // soon as its texture has them, not with the whole prefetch; large ones off the main
        // thread, which would take the return of their pages.
        blocks::dispose(p.rgba);
        std::vector<uint8_t>().swap(p.encoded);
        p.target.reset();
        return true;
    };
    if (!p.ok || _renderer == nullptr ||
        (p.target &&
         (p.target->getPixelsWide() != p.width || p.target->getPixelsHigh() != p.height))) {
        budget = budget > 0 ? budget - 1 : 0;
        if (p.requested) {
            // A screen holds the empty texture; the next to ask gets the placeholder.
            log("TextureCache: cannot decode picture %s", p.name.c_str());
            _textures[p.name] = placeholder();
        } else if (_textures.count(p.name) == 0) {
            loadNow(p.name);  // logs and stands in the placeholder if it must
        }
        return done();
    }
    const size_t rowBytes = size_t(p.width) * 4;
    if (!p.target) {
        if (_textures.count(p.name) != 0) {
            return done();  // loaded meanwhile
        }
        p.target = _renderer->createEmptyTexture(p.width, p.height, p.name);
        if (!p.target) {
            // This renderer makes textures whole only.
            budget -= std::min(budget, rowBytes * size_t(p.height));
            if (RefPtr<Texture> tex = makeTexture(p.name, p.width, p.height, p.rgba, p.ok)) {
                tex->setReloadable(true);
                _textures[p.name] = tex;
            } else {
                loadNow(p.name);
            }
            return done();
        }
    }
    const int left = p.height - p.rowsDone;
    const int rows = whole ? left : int(std::clamp<size_t>(budget / rowBytes, 1, size_t(left)));
    _renderer->updateTexture(p.target.get(), p.rowsDone, rows,
                             p.rgba.data() + size_t(p.rowsDone) * rowBytes, rows == left);
    p.rowsDone += rows;
    budget -= std::min(budget, rowBytes * size_t(rows));
    if (p.rowsDone < p.height) {
        return false;
    }
    p.target->setReloadable(true);
    if (!p.requested && _textures.count(p.name) == 0) {
        _textures[p.name] = p.target;
    }
    return done();
}

void TextureCache::dropFinished() {
    for (auto it = _prefetches.begin(); it != _prefetches.end();) {
        Prefetch& job = **it;
        const size_t before = job.next;
        while (job.next < job.pictures.size() && job.pictures[job.next].dropped) {
            ++job.next;
        }
        if (job.next != before) {
            {
                std::lock_guard<std::mutex> lock(job.mutex);
                job.consumed = job.next;
            }
            job.room.notify_all();
        }
        if (job.next == job.pictures.size() && job.started) {
            finish(job);
            it = _prefetches.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::pump(size_t bytes) {
    startQueued();
    size_t budget = std::max<size_t>(bytes, 1);
    // Where there are no threads, one picture is decoded a call.
    bool mayDecode = !kDecodeThread;
    for (auto& jobPtr : _prefetches) {
        Prefetch& job = *jobPtr;
        for (size_t i = job.next; i < job.pictures.size() && budget > 0; ++i) {
            Picture& p = job.pictures[i];
            if (p.dropped) {
                continue;
            }
            if (!isDecoded(job, i)) {
                if (!mayDecode) {
                    break;  // in order
                }
                mayDecode = false;
                awaitDecode(job, i);
            }
            if (!upload(p, budget, false)) {
                break;  // the rest of it next time
            }
        }
        if (budget == 0) {
            break;
        }
    }
    dropFinished();
}

void TextureCache::finishPictures() {
    for (auto& job : _prefetches) {
        for (size_t i = job->next; i < job->pictures.size(); ++i) {
            Picture& p = job->pictures[i];
            if (!p.dropped && p.requested) {
                awaitDecode(*job, i);
                size_t unlimited = 0;
                upload(p, unlimited, true);
            }
        }
    }
    dropFinished();
}

bool TextureCache::waitingPictures() const {
    for (const auto& job : _prefetches) {
        for (size_t i = job->next; i < job->pictures.size(); ++i) {
            if (!job->pictures[i].dropped && job->pictures[i].requested) {
                return true;
            }
        }
    }
    return false;
}

RefPtr<Texture> TextureCache::makeTexture(const std::string& name, int width, int height,
                                          const std::vector<uint8_t>& rgba, bool ok) {
    if (!ok || _renderer == nullptr) {
        return {};
    }
    return _renderer->createTexture(width, height, rgba.data(), name);
}

RefPtr<Texture> TextureCache::defer(const std::string& name) {
    if (_renderer == nullptr) {
        return {};
    }
    Prefetch* job = nullptr;
    size_t index = 0;
    Picture* p = pending(name, &job, &index);
    std::string bytes;
    int width = 0, height = 0;
    if (p != nullptr) {
        if (isDecoded(*job, index)) {
            width = p->width;
            height = p->height;
        } else if (!pngSize(std::string(p->encoded.begin(), p->encoded.end()), width, height)) {
            return {};
        }
    } else {
        bytes = FileUtils::getInstance()->getStringFromFile(name);
        if (!pngSize(bytes, width, height)) {
            return {};  // missing or broken: logged by the ordinary load
        }
    }
    if (width > kDeferSideLimit || height > kDeferSideLimit) {
        return {};
    }
    RefPtr<Texture> target =
        p != nullptr && p->target ? p->target : _renderer->createEmptyTexture(width, height, name);
    if (!target) {
        return {};
    }
    if (p == nullptr) {
        if (_prefetches.empty() || _prefetches.back()->started) {
            _prefetches.push_back(std::make_unique<Prefetch>());
        }
        Picture added;
        added.name = name;
        added.encoded.assign(bytes.begin(), bytes.end());
        _prefetches.back()->pictures.push_back(std::move(added));
        p = &_prefetches.back()->pictures.back();
    }
    p->target = target;
    p->requested = true;
    return target;
}

size_t TextureCache::removeUnusedTextures(const std::string& screen) {
    std::vector<std::string> removed;
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A placeholder stays: the picture it stands for would be looked for and logged again.
        const Texture* t = it->second.get();
        if (t->getReferenceCount() == 1 && !t->isPlaceholder() && _kept.count(it->first) == 0) {
            removed.push_back(it->first);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    const size_t count = removed.size();
    if (!screen.empty()) {
        _screenPictures[screen] = std::move(removed);
    }
    return count;
}

TextureCache::Picture* TextureCache::pending(const std::string& name, Prefetch** job,
                                             size_t* index) {
    for (auto& j : _prefetches) {
        for (size_t i = j->next; i < j->pictures.size(); ++i) {
            if (!j->pictures[i].dropped && j->pictures[i].name == name) {
                if (job != nullptr) {
                    *job = j.get();
                    *index = i;
                }
                return &j->pictures[i];
            }
        }
    }
    return nullptr;
}

bool TextureCache::pending(const std::string& name) const {
    return const_cast<TextureCache*>(this)->pending(name, nullptr, nullptr) != nullptr;
}

void TextureCache::prefetchScreen(const std::string& screen) {
    const auto it = _screenPictures.find(screen);
    if (it == _screenPictures.end()) {
        return;
    }
    std::vector<std::string> names;
    for (const std::string& name : it->second) {
        if (_textures.count(name) == 0 && !pending(name)) {
            names.push_back(name);
        }
    }
    prefetch(names);
}

bool TextureCache::hasAll(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
        if (_textures.count(name) == 0 || pending(name)) {
            return false;
        }
    }
    return true;
}

Texture* TextureCache::placeholder() {
    if (!_placeholder) {
        constexpr int kSize = 32;
        if (_renderer != nullptr) {
            // Magenta and black checks: impossible to mistake for a real picture.
            std::vector<uint8_t> px(kSize * kSize * 4);
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const bool on = ((x / 8) + (y / 8)) % 2 == 0;
                    uint8_t* p = &px[size_t(y * kSize + x) * 4];
                    p[0] = on ? 255 : 0;
                    p[1] = 0;
                    p[2] = on ? 255 : 0;
                    p[3] = 255;
                }
            }
            _placeholder = _renderer->createTexture(kSize, kSize, px.data(), "<placeholder>");
        }
        if (!_placeholder) {
            _placeholder = Texture::sizeOnly(kSize, kSize);
        }
        _placeholder->setPlaceholder(true);
    }
    return _placeholder.get();
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second.get();
}

bool TextureCache::hasPicture(const std::string& name) const {
    Texture* t = getTextureForKey(name);
    return t != nullptr && !t->isPlaceholder();
}

Texture* TextureCache::addImage(const std::string& name) {
    if (_keepingLoads) {
        _kept.insert(name);
    }
    if (Texture* t = getTextureForKey(name)) {
        return t;
    }
    if (_deferring) {
        if (RefPtr<Texture> later = defer(name)) {
            _textures[name] = later;
            return later.get();
        }
    }
    Prefetch* job = nullptr;
    size_t index = 0;
    if (Picture* p = pending(name, &job, &index)) {
        // Made whole here, as the pump would have made it.
        awaitDecode(*job, index);
        size_t unlimited = 0;
        upload(*p, unlimited, true);
        dropFinished();
        if (Texture* t = getTextureForKey(name)) {
            return t;
        }
    }
    return loadNow(name);
}

Texture* TextureCache::loadNow(const std::string& name) {
    const std::string bytes = FileUtils::getInstance()->getStringFromFile(name);
    RefPtr<Texture> tex;
    if (bytes.empty()) {
        log("TextureCache: missing picture %s", name.c_str());
    } else if (_renderer != nullptr) {
        ++_mainThreadDecodes;
        tex = _renderer->createTexture(std::vector<uint8_t>(bytes.begin(), bytes.end()), name);
        if (!tex) {
            log("TextureCache: cannot decode picture %s", name.c_str());
        }
    } else {
        int w = 0, h = 0;
        if (pngSize(bytes, w, h)) {
            tex = Texture::sizeOnly(w, h);
        } else {
            log("TextureCache: cannot decode picture %s", name.c_str());
        }
    }
    if (!tex) {
        tex = placeholder();
    } else {
        tex->setPath(name);
        tex->setReloadable(true);
    }
    _textures[name] = tex;
    return tex.get();
}

}  // namespace mf

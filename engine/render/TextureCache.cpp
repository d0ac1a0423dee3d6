#include "engine/render/TextureCache.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"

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

// One prefetch: the worker decodes `encoded` into `decoded` in order; `next` counts the
// pictures the main thread has made textures of.
struct TextureCache::Prefetch {
    struct Picture {
        std::string name;
        std::vector<uint8_t> encoded;
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        bool ok = false;
        bool dropped = false;  // removed before its texture was made: main thread only
    };
    std::vector<Picture> pictures;
    std::mutex mutex;
    std::condition_variable decodedMore;
    size_t decoded = 0;  // under the mutex
    size_t next = 0;     // main thread only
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

template <class Picture>
void decodePicture(const Renderer* renderer, const TextureCache::Decoder& decoder, Picture& p) {
    if (renderer != nullptr) {
        p.ok = renderer->decode(p.encoded, p.width, p.height, p.rgba);
    } else {
        p.ok = decoder && decoder(p.encoded, p.width, p.height, p.rgba);
    }
}

void finish(std::thread& worker) {
    if (worker.joinable()) {
        worker.join();
    }
}

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    for (auto& p : _prefetches) {
        finish(p->worker);
    }
}

void TextureCache::removeAllTextures() {
    for (auto& p : _prefetches) {
        finish(p->worker);
    }
    _prefetches.clear();
    _textures.clear();
    _kept.clear();
    _screenPictures.clear();
    _placeholder.reset();
}

void TextureCache::removeTexture(const std::string& name) {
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
        Prefetch::Picture p;
        p.name = name;
        p.encoded.assign(bytes.begin(), bytes.end());
        job->pictures.push_back(std::move(p));
    }
    if (job->pictures.empty()) {
        return;
    }
    Prefetch* raw = job.get();
    const Renderer* renderer = _renderer;
    if (kDecodeThread) {
        job->worker = std::thread([raw, renderer, decoder = _decoder] {
            for (Prefetch::Picture& p : raw->pictures) {
                decodePicture(renderer, decoder, p);
                {
                    std::lock_guard<std::mutex> lock(raw->mutex);
                    ++raw->decoded;
                }
                raw->decodedMore.notify_all();
            }
        });
    }
    _prefetches.push_back(std::move(job));
}

void TextureCache::pump(size_t budget) {
    while (budget > 0 && !_prefetches.empty()) {
        Prefetch& job = *_prefetches.front();
        if (!kDecodeThread) {
            for (; job.decoded < job.pictures.size() && job.decoded < job.next + budget;
                 ++job.decoded) {
                if (!job.pictures[job.decoded].dropped) {
                    decodePicture(_renderer, _decoder, job.pictures[job.decoded]);
                }
            }
        }
        size_t decoded = 0;
        {
            std::lock_guard<std::mutex> lock(job.mutex);
            decoded = job.decoded;
        }
        for (; budget > 0 && job.next < decoded; ++job.next, --budget) {
            Prefetch::Picture& p = job.pictures[job.next];
            if (p.dropped || _textures.count(p.name) != 0) {
                continue;  // dropped, or loaded meanwhile
            }
            RefPtr<Texture> tex = makeTexture(p.name, p.width, p.height, p.rgba, p.ok);
            if (tex) {
                _textures[p.name] = tex;
            } else {
                addImage(p.name);  // logs and stands in the placeholder if it must
            }
            p.rgba = {};
            p.encoded = {};
        }
        if (job.next < job.pictures.size()) {
            return;  // still decoding
        }
        finish(job.worker);
        _prefetches.erase(_prefetches.begin());
    }
}

RefPtr<Texture> TextureCache::makeTexture(const std::string& name, int width, int height,
                                          const std::vector<uint8_t>& rgba, bool ok) {
    if (!ok || _renderer == nullptr) {
        return {};
    }
    return _renderer->createTexture(width, height, rgba.data(), name);
}

RefPtr<Texture> TextureCache::takePrefetched(const std::string& name) {
    for (auto& job : _prefetches) {
        for (size_t i = job->next; i < job->pictures.size(); ++i) {
            Prefetch::Picture& p = job->pictures[i];
            if (p.dropped || p.name != name) {
                continue;
            }
            if (kDecodeThread) {
                std::unique_lock<std::mutex> lock(job->mutex);
                job->decodedMore.wait(lock, [&] { return job->decoded > i; });
            } else if (job->decoded <= i) {
                decodePicture(_renderer, _decoder, p);
            }
            RefPtr<Texture> tex = makeTexture(p.name, p.width, p.height, p.rgba, p.ok);
            // Made here: the pump passes it by.
            p.dropped = true;
            p.rgba = {};
            p.encoded = {};
            return tex;
        }
    }
    return {};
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

bool TextureCache::pending(const std::string& name) const {
    for (const auto& job : _prefetches) {
        for (size_t i = job->next; i < job->pictures.size(); ++i) {
            if (!job->pictures[i].dropped && job->pictures[i].name == name) {
                return true;
            }
        }
    }
    return false;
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
        if (_textures.count(name) == 0) {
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
    if (RefPtr<Texture> made = takePrefetched(name)) {
        made->setPath(name);
        _textures[name] = made;
        return made.get();
    }
    const std::string bytes = FileUtils::getInstance()->getStringFromFile(name);
    RefPtr<Texture> tex;
    if (bytes.empty()) {
        log("TextureCache: missing picture %s", name.c_str());
    } else if (_renderer != nullptr) {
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
    }
    _textures[name] = tex;
    return tex.get();
}

}  // namespace mf

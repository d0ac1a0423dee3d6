// The audio back-end on SDL_mixer: looping tracks stream through Mix_Music (one at a time),
// one-shot effects are decoded into Mix_Chunk and mixed on channels. Decoded effects are kept
// within a memory budget: the least recently played one that is not sounding is dropped, and
// decoded again when it is next played.

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlInstall.h"
#include "engine/base/Log.h"

namespace mf {

namespace {

// At preload, sounds longer than this are music tracks, streamed when played; shorter ones are
// effects, decoded into memory. When the decoder cannot tell the length, files larger than
// kStreamAbove count as music.
constexpr double kEffectSecondsAtMost = 10;
constexpr long long kStreamAbove = 1 << 20;
// Decoded effects are in the device's format (16-bit stereo at 44.1 kHz: 176 KB a second), so
// the whole set would take several megabytes; the sounds of one screen fit in this.
constexpr size_t kEffectBytesAtMost = 2u << 20;
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 64;

class SdlAudioBackend : public AudioBackend {
public:
    ~SdlAudioBackend() override { shutdown(); }

    // A long sound is a music track: it is opened for streaming, which costs little memory and
    // time. A short one is an effect: it is decoded whole once, so that it starts at once.
    bool preload(const std::string& path, std::string& error) override {
        if (!ensureOpen(error)) {
            return false;
        }
        Mix_Music* m = music(path, error);
        if (m == nullptr) {
            return chunk(path, error) != nullptr;
        }
        double seconds = Mix_MusicDuration(m);
        if (seconds < 0) {
            struct stat st {};
            seconds = ::stat(path.c_str(), &st) == 0 && st.st_size > kStreamAbove ? 1e9 : 0;
        }
        if (seconds > kEffectSecondsAtMost) {
            // A track is opened again when it plays (a fraction of a millisecond): an open one
            // holds its decoder's buffers, about a hundred kilobytes.
            if (m != _playingMusic) {
                _musics.erase(path);
                Mix_FreeMusic(m);
            }
            return true;
        }
        // An effect: keep the decoded sound only (unless it plays as a track right now).
        if (m != _playingMusic) {
            _musics.erase(path);
            Mix_FreeMusic(m);
        }
        return chunk(path, error) != nullptr;
    }

    bool play(int id, const std::string& path, bool loop, float volume,
              std::string& error) override {
        if (!ensureOpen(error)) {
            return false;
        }
        const int level = volumeLevel(volume);
        if (loop) {
            Mix_Music* m = music(path, error);
            if (m == nullptr) {
                return false;
            }
            Mix_VolumeMusic(level);
            if (Mix_PlayMusic(m, -1) != 0) {
                error = Mix_GetError();
                return false;
            }
            _musicId = id;
            _playingMusic = m;
            closeTracksBut(m);
            return true;
        }
        Mix_Chunk* c = chunk(path, error);
        if (c == nullptr) {
            return false;
        }
        int channel = freeChannel();
        if (channel < 0) {
            error = "every channel is busy";
            return false;
        }
        Mix_Volume(channel, level);
        channel = Mix_PlayChannel(channel, c, 0);
        if (channel < 0) {
            error = Mix_GetError();
            return false;
        }
        _owner[size_t(channel)] = id;
        _channelOf[id] = channel;
        return true;
    }

    void stop(int id) override {
        if (!_open) {
            return;
        }
        if (id == _musicId) {
            Mix_HaltMusic();
            _musicId = -1;
            return;
        }
        auto it = _channelOf.find(id);
        if (it != _channelOf.end()) {
            if (_owner[size_t(it->second)] == id) {
                Mix_HaltChannel(it->second);
                _owner[size_t(it->second)] = -1;
            }
            _channelOf.erase(it);
        }
    }

    bool isActive(int id) override {
        if (!_open) {
            return false;
        }
        if (id == _musicId) {
            if (Mix_PlayingMusic() != 0) {
                return true;
            }
            _musicId = -1;
            return false;
        }
        auto it = _channelOf.find(id);
        if (it == _channelOf.end()) {
            return false;
        }
        const int channel = it->second;
        if (_owner[size_t(channel)] == id && Mix_Playing(channel) != 0) {
            return true;
        }
        _channelOf.erase(it);
        return false;
    }

    void pauseAll() override {
        if (_open) {
            Mix_Pause(-1);
            Mix_PauseMusic();
        }
    }

    void resumeAll() override {
        if (_open) {
            Mix_Resume(-1);
            Mix_ResumeMusic();
        }
    }

    void pauseMusic() override {
        if (_open) {
            Mix_PauseMusic();
        }
    }

    void resumeMusic() override {
        if (_open) {
            Mix_ResumeMusic();
        }
    }

    void shutdown() override {
        if (!_open) {
            _failed = false;
            return;
        }
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, e] : _chunks) {
            Mix_FreeChunk(e.chunk);
        }
        for (auto& [path, m] : _musics) {
            Mix_FreeMusic(m);
        }
        _chunks.clear();
        _chunkBytes = 0;
        _musics.clear();
        _channelOf.clear();
        _owner.clear();
        _musicId = -1;
        _playingMusic = nullptr;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _open = false;
        _failed = false;
    }

private:
    static int volumeLevel(float volume) {
        const float v = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
        return int(v * MIX_MAX_VOLUME + 0.5f);
    }

    bool ensureOpen(std::string& error) {
        if (_open) {
            return true;
        }
        if (_failed) {
            error.clear();  // logged once when the device failed
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return deviceFailed(error, SDL_GetError());
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            const std::string why = Mix_GetError();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return deviceFailed(error, why);
        }
        _owner.assign(size_t(Mix_AllocateChannels(kFirstChannels)), -1);
        _open = true;
        return true;
    }

    bool deviceFailed(std::string& error, const std::string& why) {
        log("AudioEngine: no audio device (%s); the game stays silent", why.c_str());
        _failed = true;
        error.clear();
        return false;
    }

    // A channel that plays nothing, adding channels while there are fewer than kMostChannels.
    int freeChannel() {
        int channel = Mix_GroupAvailable(-1);
        if (channel < 0 && int(_owner.size()) < kMostChannels) {
            const int more = int(_owner.size()) * 2;
            _owner.resize(size_t(Mix_AllocateChannels(more)), -1);
            channel = Mix_GroupAvailable(-1);
        }
        return channel;
    }

    Mix_Chunk* chunk(const std::string& path, std::string& error) {
        auto it = _chunks.find(path);
        if (it != _chunks.end()) {
            it->second.lastUse = ++_useClock;
            return it->second.chunk;
        }
        // The file is opened and closed here: SDL_mixer does not close a file it was handed
        // when the file turns out not to be a sound.
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        if (rw == nullptr) {
            error = SDL_GetError();
            return nullptr;
        }
        Mix_Chunk* c = Mix_LoadWAV_RW(rw, 0);
        SDL_RWclose(rw);
        if (c == nullptr) {
            error = Mix_GetError();
            return nullptr;
        }
        _chunks.emplace(path, Effect{c, ++_useClock});
        _chunkBytes += c->alen;
        dropEffectsOverBudget(c);
        return c;
    }

    // Frees the least recently used effects that are not sounding until the decoded ones fit
    // the budget again. `keep` (the one just asked for) stays.
    void dropEffectsOverBudget(const Mix_Chunk* keep) {
        while (_chunkBytes > kEffectBytesAtMost) {
            auto victim = _chunks.end();
            for (auto it = _chunks.begin(); it != _chunks.end(); ++it) {
                if (it->second.chunk != keep && !sounding(it->second.chunk) &&
                    (victim == _chunks.end() || it->second.lastUse < victim->second.lastUse)) {
                    victim = it;
                }
            }
            if (victim == _chunks.end()) {
                return;  // everything else is sounding
            }
            _chunkBytes -= victim->second.chunk->alen;
            Mix_FreeChunk(victim->second.chunk);
            _chunks.erase(victim);
        }
    }

    bool sounding(const Mix_Chunk* c) const {
        for (size_t channel = 0; channel < _owner.size(); ++channel) {
            if (Mix_Playing(int(channel)) != 0 && Mix_GetChunk(int(channel)) == c) {
                return true;
            }
        }
        return false;
    }

    // Frees every open track but `keep` (the one playing).
    void closeTracksBut(const Mix_Music* keep) {
        for (auto it = _musics.begin(); it != _musics.end();) {
            if (it->second != keep) {
                Mix_FreeMusic(it->second);
                it = _musics.erase(it);
            } else {
                ++it;
            }
        }
    }

    Mix_Music* music(const std::string& path, std::string& error) {
        auto it = _musics.find(path);
        if (it != _musics.end()) {
            return it->second;
        }
        // Opened as a stream and told apart by its content, not by the extension of its name.
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        Mix_Music* m = rw != nullptr ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (m == nullptr) {
            error = Mix_GetError();
            return nullptr;
        }
        _musics.emplace(path, m);
        return m;
    }

    bool _open = false;
    bool _failed = false;  // the device could not be opened; stay silent until shutdown
    struct Effect {
        Mix_Chunk* chunk;
        uint64_t lastUse;
    };
    std::map<std::string, Effect> _chunks;
    size_t _chunkBytes = 0;  // decoded bytes of the effects in _chunks
    uint64_t _useClock = 0;
    std::map<std::string, Mix_Music*> _musics;
    std::vector<int> _owner;  // per channel: the id it plays, or -1
    std::map<int, int> _channelOf;
    int _musicId = -1;
    Mix_Music* _playingMusic = nullptr;  // the track last started (freed when another starts)
};

}  // namespace

void installSdlAudio() {
    AudioEngine::setBackend(std::make_unique<SdlAudioBackend>());
}

}  // namespace mf

/*
 * Plays sounds by asset name through a replaceable back-end and keeps track of which ids are
 * active, under which names, and what is paused. A play resolves the name to a full path, takes a
 * new id, hands both to the back-end and records the id only if that succeeds. The static methods
 * share one state object. Finished sounds don't report back: they are dropped when play2d,
 * activeIds or getState asks the back-end about them. The null back-end only records what it is
 * asked for.
 */
#include "engine/audio/AudioEngine.h"

#include <cstdint>
#include <map>
#include <set>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace mf {

namespace {

struct Entry {
    std::string name;
    bool loop;
};

// The two pause flags are independent: `paused` covers everything, `musicPaused` only looping
// sounds, and either one makes a loop count as paused.
struct State {
    std::unique_ptr<AudioBackend> backend;
    std::map<int, Entry> active;
    std::set<std::string> reported;  // names already logged as missing or broken
    int nextId = 0;
    bool paused = false;
    bool musicPaused = false;
};

State& state() {
    static State* s = new State();  // never destroyed: sounds may be stopped from destructors
    return *s;
}

// Makes the null back-end on first use, so callers get a valid one even after setBackend(nullptr).
AudioBackend& backend() {
    State& s = state();
    if (!s.backend) {
        s.backend = std::make_unique<NullAudioBackend>();
    }
    return *s.backend;
}

void reportOnce(const std::string& name, const char* what, const std::string& detail) {
    // The insert succeeds only for a new name. One set serves every kind of failure, so a name
    // logged as missing stays quiet if it later fails to decode.
    if (state().reported.insert(name).second) {
        if (detail.empty()) {
            log("AudioEngine: %s %s", what, name.c_str());
        } else {
            log("AudioEngine: %s %s: %s", what, name.c_str(), detail.c_str());
        }
    }
}

// The full path of a sound, or "" (logged once) when no search path holds it.
std::string resolve(const std::string& name) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    if (full.empty()) {
        reportOnce(name, "no sound file", "");
    }
    return full;
}

// Forgets the ids whose sound has finished.
void sweep() {
    State& s = state();
    for (auto it = s.active.begin(); it != s.active.end();) {
        it = backend().isActive(it->first) ? std::next(it) : s.active.erase(it);
    }
}

}  // namespace

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> b) {
    State& s = state();
    if (s.backend) {
        s.backend->shutdown();
    }
    // The old ids mean nothing to the new back-end. `musicPaused` is kept, so a loop started there
    // is still held.
    s.active.clear();
    s.paused = false;
    s.backend = std::move(b);
}

AudioBackend* AudioEngine::getBackend() {
    return &backend();
}

void AudioEngine::preload(const std::string& name, std::function<void(bool ok)> done) {
    const std::string full = resolve(name);
    bool ok = false;
    if (!full.empty()) {
        std::string error;
        ok = backend().preload(full, error);
        if (!ok && !error.empty()) {
            reportOnce(name, "cannot decode", error);
        }
    }
    // Also reached when the file is missing, so `done` is called once in every case, then with
    // false.
    if (done) {
        done(ok);
    }
}

int AudioEngine::play2d(const std::string& name, bool loop, float volume) {
    const std::string full = resolve(name);
    if (full.empty()) {
        return INVALID_AUDIO_ID;
    }
    sweep();
    State& s = state();
    const int id = s.nextId;
    // Ids run from 0 to INT32_MAX and start over at 0, so none equals INVALID_AUDIO_ID. A play
    // that the back-end refuses uses one up too.
    s.nextId = s.nextId == INT32_MAX ? 0 : s.nextId + 1;
    std::string error;
    if (!backend().play(id, full, loop, volume, error)) {
        if (!error.empty()) {
            reportOnce(name, "cannot play", error);
        }
        return INVALID_AUDIO_ID;
    }
    s.active[id] = Entry{name, loop};
    if (s.paused) {
        backend().pauseAll();  // while everything is paused (in the background), so is this
    }
    // The back-end has just started this track, so an earlier hold has to be applied again.
    if (loop && s.musicPaused) {
        backend().pauseMusic();
    }
    return id;
}

void AudioEngine::stop(int audioId) {
    State& s = state();
    auto it = s.active.find(audioId);
    if (it == s.active.end()) {
        return;
    }
    backend().stop(audioId);
    s.active.erase(it);
}

void AudioEngine::stopAll() {
    State& s = state();
    for (const auto& [id, entry] : s.active) {
        backend().stop(id);
    }
    s.active.clear();
}

void AudioEngine::pauseAll() {
    backend().pauseAll();
    state().paused = true;
}

void AudioEngine::resumeAll() {
    backend().resumeAll();
    state().paused = false;
    // The back-end was told to resume everything, the track included, so the hold is put back.
    if (state().musicPaused) {
        backend().pauseMusic();
    }
}

void AudioEngine::pauseMusic() {
    state().musicPaused = true;
    backend().pauseMusic();
}

void AudioEngine::resumeMusic() {
    State& s = state();
    s.musicPaused = false;
    // In the background everything waits for `resumeAll`.
    if (!s.paused) {
        backend().resumeMusic();
    }
}

bool AudioEngine::isMusicPaused() {
    return state().musicPaused;
}

// Unlike setBackend, this keeps the back-end installed for later calls. The logged names and the
// id counter also carry on.
void AudioEngine::end() {
    State& s = state();
    if (s.backend) {
        s.backend->shutdown();
    }
    s.active.clear();
    s.paused = false;
    s.musicPaused = false;
}

AudioState AudioEngine::getState(int audioId) {
    State& s = state();
    auto it = s.active.find(audioId);
    if (it == s.active.end()) {
        return AudioState::None;
    }
    if (!backend().isActive(audioId)) {
        s.active.erase(it);
        return AudioState::None;
    }
    // An effect is paused only by pauseAll, a loop by pauseMusic as well.
    const bool held = s.paused || (s.musicPaused && it->second.loop);
    return held ? AudioState::Paused : AudioState::Playing;
}

std::vector<int> AudioEngine::activeIds() {
    sweep();
    std::vector<int> ids;
    for (const auto& [id, entry] : state().active) {
        ids.push_back(id);
    }
    return ids;
}

// Doesn't ask the back-end, so a finished sound keeps its name until its id is dropped.
std::string AudioEngine::nameOf(int audioId) {
    const State& s = state();
    auto it = s.active.find(audioId);
    return it == s.active.end() ? std::string() : it->second.name;
}

// --- null back-end ---------------------------------------------------------------------------

bool NullAudioBackend::preload(const std::string& path, std::string&) {
    // Keeps the first kKeptPlays paths and ignores later ones, whereas play() drops its oldest
    // entry to make room.
    if (_preloaded.size() < kKeptPlays) {
        _preloaded.push_back(path);
    }
    return true;
}

bool NullAudioBackend::play(int id, const std::string& path, bool loop, float volume,
                            std::string&) {
    if (_plays.size() >= kKeptPlays) {
        _plays.erase(_plays.begin());
    }
    _plays.push_back(Play{id, path, loop, volume});
    if (loop) {
        // Overwriting the id is what ends the former track, since isActive is true for this one id
        // alone.
        _music = id;
    }
    return true;
}

void NullAudioBackend::stop(int id) {
    if (id == _music) {
        _music = -1;
    }
}

bool NullAudioBackend::isActive(int id) {
    return id == _music;
}

void NullAudioBackend::shutdown() {
    // The recorded plays and paths stay, so they can still be read after a shutdown.
    _music = -1;
    _musicHeld = false;
}

}  // namespace mf

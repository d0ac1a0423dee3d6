#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mf {

enum class AudioState {
    None,     // no such id: never given, stopped, or finished playing
    Playing,  //
    Paused,   // by pauseAll
};

// What actually makes the sound. The engine core talks to it only through this interface;
// the desktop back-end installs one on SDL_mixer, and by default a null back-end plays nothing
// (it keeps ids and states so that game logic runs the same without a sound device).
// Paths given to a back-end are full file paths, already resolved from asset names.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Decodes the file into the back-end's cache (a back-end may drop it later to bound its
    // memory, and decode it again when it is played). False when it cannot be decoded; the
    // back-end says why in `error`, or leaves it empty when it has logged the cause itself
    // (no sound device: one line for the run, not one per sound).
    virtual bool preload(const std::string& path, std::string& error) = 0;
    // Starts `path` under `id`. A looping sound is a music track; there is one music track at
    // a time, and a new one replaces the track that played (its id ends).
    virtual bool play(int id, const std::string& path, bool loop, float volume,
                      std::string& error) = 0;
    virtual void stop(int id) = 0;
    // Whether the sound of `id` is still playing (or paused); false once it has finished.
    virtual bool isActive(int id) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // Holds and continues the music track alone (effects go on playing).
    virtual void pauseMusic() {}
    virtual void resumeMusic() {}
    // Stops everything, frees the cache and the device. The back-end may be used again after.
    virtual void shutdown() = 0;
};

// The audio engine: sounds by asset name ("sound/btn_click.mp3"), looked up through the file
// utilities' search paths. Main thread only. A sound that is missing or cannot be decoded is
// logged once per name and stays silent; nothing here throws or crashes.
class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;

    // Replaces the back-end (nullptr: the null back-end). Ends what the old one played.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* getBackend();

    // Decodes the sound into the cache and calls `done(ok)` (at once; the decoding is done by
    // then). `done` may be empty.
    static void preload(const std::string& name, std::function<void(bool ok)> done = {});
    // Plays the sound; `loop` makes it a looping music track. Returns its audio id, or
    // INVALID_AUDIO_ID when it cannot play.
    static int play2d(const std::string& name, bool loop = false, float volume = 1.0f);
    // Stops one sound; an id that is not playing (such as INVALID_AUDIO_ID) is ignored.
    static void stop(int audioId);
    static void stopAll();
    static void pauseAll();
    static void resumeAll();
    // Holds the music track where it is while effects still play (a screen that stands
    // still); `resumeMusic` lets it go on from there. A track started meanwhile is held too.
    // `resumeAll` leaves a held track held.
    static void pauseMusic();
    static void resumeMusic();
    static bool isMusicPaused();
    // Stops everything and releases every player and cached sound (at the end of the program;
    // later calls start afresh).
    static void end();
    static AudioState getState(int audioId);

    // Ids that are playing or paused now, oldest first.
    static std::vector<int> activeIds();
    // The asset name an active id plays ("" for an unknown id).
    static std::string nameOf(int audioId);
};

// The back-end used when none is installed: every play succeeds. A music track stays playing
// until it is stopped or replaced; a one-shot effect takes no time here, so it has finished
// as soon as it started. It keeps the plays it was asked for so tests can read them.
class NullAudioBackend : public AudioBackend {
public:
    struct Play {
        int id;
        std::string path;
        bool loop;
        float volume;
    };
    bool preload(const std::string& path, std::string& error) override;
    bool play(int id, const std::string& path, bool loop, float volume,
              std::string& error) override;
    void stop(int id) override;
    bool isActive(int id) override;
    void pauseAll() override {}
    void resumeAll() override {}
    void pauseMusic() override { _musicHeld = true; }
    void resumeMusic() override { _musicHeld = false; }
    void shutdown() override;
    // Whether the music track is held now.
    bool musicHeld() const { return _musicHeld; }

    // The last plays asked for (at most kKeptPlays, oldest first) and the preloaded paths.
    static constexpr size_t kKeptPlays = 1000;
    const std::vector<Play>& plays() const { return _plays; }
    const std::vector<std::string>& preloaded() const { return _preloaded; }
    void clearRecord() {
        _plays.clear();
        _preloaded.clear();
    }

private:
    std::vector<Play> _plays;
    std::vector<std::string> _preloaded;
    int _music = -1;
    bool _musicHeld = false;
};

}  // namespace mf

/*
 * Checks the music manager's choice of files, its switches and its log against two audio backends.
 * The first fixture uses the null backend, which records preloads and plays, so the tests compare
 * file names exactly. The second plays through SDL into a file and measures how loud the result
 * is. Both take their sounds from a temporary pack of generated tones and keep the music and sound
 * switches in a database inside that pack's directory. A manager is created after the backend is
 * in place, because its constructor preloads the sounds.
 */
#include "ui/MusicManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL_mixer.h>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlInstall.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "progress/UserData.h"
#include "tests/support/SoundNames.h"
#include "tests/support/Wav.h"

namespace fs = std::filesystem;

namespace {

const auto& kEffectFiles = mf::test::kEffectSounds;

// Writes every sound of the game into dir/sound and puts dir first among the search paths.
class SoundPack {
public:
    SoundPack() {
        // mkdtemp writes the name it picks over the X characters, so this must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/mf-music-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_directories(dir + "/sound");
        for (int i = 0; i < MusicManager::kBackgroundTracks; ++i) {
            // The pitch rises by 20 with the index, for example 220 for track 0 and 280 for track
            // 3. The files hold generated WAV tones under the game's own names.
            mf::test::writeToneWav(dir + "/" + MusicManager::backgroundFile(i), 0.4, 220 + 20 * i);
        }
        for (const char* name : kEffectFiles) {
            mf::test::writeToneWav(dir + "/sound/" + name + ".mp3", 0.3, 880);
        }
        // Saved before the change, so that the destructor can put the search paths back for later
        // tests.
        saved = mf::FileUtils::getInstance()->getSearchPaths();
        mf::FileUtils::getInstance()->setSearchPaths({dir});
    }
    ~SoundPack() {
        // The paths go back first, so the search list never names a directory already removed.
        mf::FileUtils::getInstance()->setSearchPaths(saved);
        fs::remove_all(dir);
    }
    std::string dir;
    std::vector<std::string> saved;
};

class MusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With no backend given the engine falls back to its null one, which the cast relies on.
        // Setting it anew for a test also drops whatever an earlier test had installed.
        mf::AudioEngine::setBackend(nullptr);
        null = dynamic_cast<mf::NullAudioBackend*>(mf::AudioEngine::getBackend());
        store = std::make_unique<UserData>(pack.dir + "/data.db");
        // The sink captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        sink = mf::addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        mf::removeLogSink(sink);
        mf::AudioEngine::setBackend(nullptr);
    }
    // The files played since the last call, with "+loop" for a looping track.
    std::vector<std::string> plays() {
        std::vector<std::string> out;
        for (const auto& p : null->plays()) {
            // Only the file name is kept, so dir/sound/background3.mp3 played in a loop reads
            // "background3.mp3+loop".
            out.push_back(fs::path(p.path).filename().string() + (p.loop ? "+loop" : ""));
            EXPECT_FLOAT_EQ(p.volume, 1.0f);
        }
        // Forgetting the record makes the next call report new plays only. A test that ignores the
        // result still loses those plays.
        null->clearRecord();
        return out;
    }

    // Declared before store, so it is constructed first and destroyed last: the database in its
    // directory is closed before the directory is deleted.
    SoundPack pack;
    mf::NullAudioBackend* null = nullptr;
    std::unique_ptr<UserData> store;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(MusicManagerTest, PreloadsEverySoundInOrder) {
    MusicManager m(store.get());
    // 11 background tracks and 32 effects. This is an assertion because the loops below index the
    // list by these counts.
    ASSERT_EQ(null->preloaded().size(), 43u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(null->preloaded()[size_t(i)], pack.dir + "/" + MusicManager::backgroundFile(i));
    }
    for (size_t k = 0; k < std::size(kEffectFiles); ++k) {
        EXPECT_EQ(fs::path(null->preloaded()[11 + k]).stem(), kEffectFiles[k]);
    }
    // The constructor preloads but starts nothing, and -1 stands for no track in both getters.
    EXPECT_EQ(m.requestedBackground(), -1);
    EXPECT_EQ(m.backgroundAudioId(), -1);
}

TEST_F(MusicManagerTest, BackgroundTracksFollowTheRequestsAndTheMusicSwitch) {
    MusicManager m(store.get());
    null->clearRecord();
    m.PlayBackGroundMusic(0);
    const int first = m.backgroundAudioId();
    m.PlayBackGroundMusic(0);  // the same track goes on
    EXPECT_EQ(m.backgroundAudioId(), first);
    EXPECT_EQ(plays(), std::vector<std::string>{"background0.mp3+loop"});
    // Just one pair of lines for two calls: the repeated request returns before it logs anything.
    EXPECT_EQ(lines, (std::vector<std::string>{"cur bk audio id = -1",
                                               "new bk audio id = " + std::to_string(first)}));

    m.PlayBackGroundMusic(3);
    // Changing tracks stops the old one, so at most one background track is active.
    EXPECT_EQ(mf::AudioEngine::getState(first), mf::AudioState::None);
    EXPECT_EQ(mf::AudioEngine::activeIds(), std::vector<int>{m.backgroundAudioId()});

    store->SetMusicOff(1);
    m.PlayBackGroundMusic(4);  // remembered, not played
    EXPECT_EQ(m.requestedBackground(), 4);
    m.ResumeMusic();  // still off
    EXPECT_EQ(plays(), std::vector<std::string>{"background3.mp3+loop"});
    store->SetMusicOff(0);
    m.ResumeMusic();
    // Resuming starts the track last asked for, 4, and not the one last heard, 3.
    EXPECT_EQ(plays(), std::vector<std::string>{"background4.mp3+loop"});
    m.StopBackGroundMusic();
    EXPECT_TRUE(mf::AudioEngine::activeIds().empty());
}

TEST_F(MusicManagerTest, WithTheMusicOffFromTheStartNothingPlaysUntilResumed) {
    store->SetMusicOff(1);
    MusicManager m(store.get());
    m.ResumeMusic();  // nothing asked for yet
    m.PlayBackGroundMusic(2);
    EXPECT_TRUE(plays().empty());
    store->SetMusicOff(0);
    // A repeated index is taken for a track already running even if the switch kept it silent.
    // Code that turns the music on must call ResumeMusic() to hear it.
    m.PlayBackGroundMusic(2);  // the index asked for already: no start here either
    EXPECT_TRUE(plays().empty());
    m.ResumeMusic();
    EXPECT_EQ(plays(), std::vector<std::string>{"background2.mp3+loop"});
}

TEST_F(MusicManagerTest, EffectsPlayTheirFilesOnlyWithTheSoundOn) {
    MusicManager m(store.get());
    // Pointers to members let one loop call the methods both with the sound off and with it on.
    // Several files are not named after their method, such as "stone" for PlayRockCrack, so the
    // pairs are spelled out.
    const std::vector<std::pair<void (MusicManager::*)(), const char*>> effects = {
        {&MusicManager::PlayButton, "btn_click"},
        {&MusicManager::PlayCardsMove, "cards-move"},
        {&MusicManager::PlayCardToHolder, "card-to-holder"},
        {&MusicManager::PlayDeckCard, "deck-card"},
        {&MusicManager::PlayDeckCardBack, "card-fly-1"},
        {&MusicManager::PlayIceClear, "ice-clear"},
        {&MusicManager::PlayRockCrack, "stone"},
        {&MusicManager::PlayIceCrack, "water"},
        {&MusicManager::PlaySnowCrack, "snow"},
        {&MusicManager::PlayGrassCrack, "grass"},
        {&MusicManager::PlayFindHammer, "rocks-uncovered"},
        {&MusicManager::PlaySwordfly, "sword_found"},
        {&MusicManager::PlayUseWildCard, "use-wildcard"},
        {&MusicManager::PlayBatFly, "batfly"},
        {&MusicManager::PlayBatToCard, "bomb"},
        {&MusicManager::PlayStart, "play"},
        {&MusicManager::PlayEndPerfect, "end-level-perfect"},
        {&MusicManager::PlayEndRegular, "end-level-normal"},
        {&MusicManager::PlayEndFail, "game-over"},
        {&MusicManager::PlayScoreBonus, "puready"},
        {&MusicManager::PlayCoins, "coin-1"},
        {&MusicManager::PlayCash, "cash"},
        {&MusicManager::PlayComboEnd, "combo-start"},
        {&MusicManager::PlayGetTool, "spec-card-find"},
    };
    m.PlayBackGroundMusic(1);
    null->clearRecord();
    store->SetSoundOff(1);
    for (const auto& [play, file] : effects) {
        (m.*play)();
    }
    for (int n = 1; n <= 5; ++n) {
        m.PlayCombo(n);
    }
    EXPECT_TRUE(plays().empty());
    // The track started above is still the only active sound: the sound switch silences effects
    // and leaves the music alone.
    EXPECT_EQ(mf::AudioEngine::activeIds(), std::vector<int>{m.backgroundAudioId()});

    store->SetSoundOff(0);
    lines.clear();
    for (const auto& [play, file] : effects) {
        (m.*play)();
        // plays() empties the record on each pass, so the comparison sees the one file of this
        // effect. The missing "+loop" shows that it plays once.
        EXPECT_EQ(plays(), std::vector<std::string>{std::string(file) + ".mp3"}) << file;
    }
    EXPECT_EQ(lines, std::vector<std::string>{
                         "MusicManager::PlaySwordfly filename = sound/sword_found.mp3"});
    m.PlayCombo(3);
    EXPECT_EQ(plays(), std::vector<std::string>{"s3.mp3"});
}

// Through SDL_mixer and SDL's disk audio driver, which writes the mixed output to a file.
class MusicManagerSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads these variables when it opens the device, so they must be set before
        // installSdlAudio().
        output = pack.dir + "/output.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        // The driver's own pacing (about real time) keeps the file small; what is measured
        // goes by the file's length, so any pacing gives the same answers.
        unsetenv("SDL_DISKAUDIODELAY");
        mf::installSdlAudio();
        store = std::make_unique<UserData>(pack.dir + "/data.db");
    }
    void TearDown() override {
        // The SDL backend is replaced here, while the pack's directory with the output file still
        // exists.
        mf::AudioEngine::setBackend(nullptr);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    static size_t fileSize(const std::string& path) {
        std::error_code ec;
        // The error_code form does not throw. A file that cannot be read for its size counts as
        // empty.
        const auto size = fs::file_size(path, ec);
        return ec ? 0 : size_t(size);
    }
    // The loudest sample of the `ms` milliseconds of sound the device writes after the next
    // 120 ms (what was mixed before the call may still be on its way to the file). Measured in
    // the file's bytes, not in wall-clock time: it waits until the device has written that far,
    // however fast or slow the driver writes.
    int peakOver(int ms) {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
            ADD_FAILURE() << "the audio device is not open";
            return -1;
        }
        // For 16-bit stereo this is 2 * 2 = 4 bytes.
        const size_t frameBytes = size_t(channels) * size_t(SDL_AUDIO_BITSIZE(format) / 8);
        const auto bytesFor = [&](int millis) {
            // Multiplies before dividing to keep precision: 120 ms at 44100 Hz is 5292 frames, or
            // 21168 bytes with 4 to a frame.
            return size_t(frequency) * size_t(millis) / 1000 * frameBytes;
        };
        // Rounded down to a whole frame, since the file may end in the middle of one. With 4-byte
        // frames, 10003 + 21168 = 31171 becomes 31168. An odd start would pair the wrong bytes
        // into samples.
        const size_t start = (fileSize(output) + bytesFor(120)) / frameBytes * frameBytes;
        const size_t end = start + bytesFor(ms);
        // A generous bound for a device that stopped writing altogether.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fileSize(output) < end) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the audio device stopped writing";
                // A result of -1 would pass the checks for silence, so it is the recorded failure
                // that fails the test.
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream in(output, std::ios::binary);
        in.seekg(std::streamoff(start));
        // The bytes are read as signed 16-bit samples, so the peak has a meaning only for a device
        // opened in that format.
        std::vector<int16_t> samples((end - start) / 2);
        in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
        int peak = 0;
        for (int16_t s : samples) {
            peak = std::max(peak, std::abs(int(s)));
        }
        return peak;
    }

    SoundPack pack;
    std::string output;
    std::unique_ptr<UserData> store;
};

TEST_F(MusicManagerSdlTest, TheTrackIsHeardOnceAndEffectsFollowTheSoundSwitch) {
    MusicManager m(store.get());
    if (!fs::exists(output)) {
        GTEST_SKIP() << "SDL's disk audio driver is not available";
    }
    EXPECT_LT(peakOver(150), 50);  // nothing asked for: silence

    m.PlayBackGroundMusic(0);
    const int id = m.backgroundAudioId();
    ASSERT_NE(id, -1);
    const int alone = peakOver(250);
    EXPECT_GT(alone, 5000);  // the track is heard

    // Asked for again: the same id, one track, no louder than before.
    m.PlayBackGroundMusic(0);
    EXPECT_EQ(m.backgroundAudioId(), id);
    EXPECT_EQ(mf::AudioEngine::activeIds(), std::vector<int>{id});
    // The margin is a quarter: 8000 alone allows just under 10000, while a second copy mixed in
    // step would come near 16000.
    EXPECT_LT(peakOver(250), alone * 5 / 4);

    // No effect plays with the sound off, while the track goes on.
    m.StopBackGroundMusic();
    store->SetSoundOff(1);
    m.PlayButton();
    m.PlayCombo(5);
    m.PlayEndPerfect();
    EXPECT_TRUE(mf::AudioEngine::activeIds().empty());
    EXPECT_LT(peakOver(200), 50);

    store->SetSoundOff(0);
    m.PlayButton();
    EXPECT_EQ(mf::AudioEngine::activeIds().size(), 1u);
    // The effect lasts 0.3 s and measuring begins about 120 ms after the call, so much of the
    // window still holds the tone.
    EXPECT_GT(peakOver(200), 5000);
}

}  // namespace

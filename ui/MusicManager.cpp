/*
 * Preloads the background tracks and effects on construction, then turns play requests into audio
 * engine calls, subject to the two switches in the user data. PlayBackGroundMusic records the
 * requested index even with music off, so ResumeMusic can start that track later. Effects go
 * through playEffect, apart from PlaySwordfly, which checks the same sound switch itself. The
 * state kept between calls is the index last asked for and the audio id of the track last started,
 * which is needed to stop it.
 */
#include "ui/MusicManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "progress/UserData.h"

namespace {

// Every effect file, in the order they are preloaded. A few are preloaded for the asset
// pack's sake though nothing plays them ("card-fly-0", "coin-2", "spec-card-use").
const char* const kEffects[] = {
    "sound/batfly.mp3",
    "sound/bomb.mp3",
    "sound/btn_click.mp3",
    "sound/card-fly-0.mp3",
    "sound/card-fly-1.mp3",
    "sound/card-to-holder.mp3",
    "sound/cards-move.mp3",
    "sound/cash.mp3",
    "sound/coin-1.mp3",
    "sound/coin-2.mp3",
    "sound/combo-start.mp3",
    "sound/deck-card.mp3",
    "sound/end-level-normal.mp3",
    "sound/end-level-perfect.mp3",
    "sound/game-over.mp3",
    "sound/grass.mp3",
    "sound/ice-clear.mp3",
    "sound/play.mp3",
    "sound/puready.mp3",
    "sound/rocks-uncovered.mp3",
    "sound/s1.mp3",
    "sound/s2.mp3",
    "sound/s3.mp3",
    "sound/s4.mp3",
    "sound/s5.mp3",
    "sound/snow.mp3",
    "sound/spec-card-find.mp3",
    "sound/spec-card-use.mp3",
    "sound/stone.mp3",
    "sound/sword_found.mp3",
    "sound/use-wildcard.mp3",
    "sound/water.mp3",
};

}  // namespace

MusicManager::MusicManager() {
    preloadAll();
}

MusicManager::MusicManager(UserData* s) : _store(s) {
    preloadAll();
}

std::string MusicManager::backgroundFile(int index) {
    return "sound/background" + std::to_string(index) + ".mp3";
}

void MusicManager::preloadAll() {
    // -1 lies outside the track numbers, so a first request for track 0 is not taken for a repeat.
    _requestedBackground = -1;
    for (int i = 0; i < kBackgroundTracks; ++i) {
        mf::AudioEngine::preload(backgroundFile(i), [](bool) {});
    }
    for (const char* file : kEffects) {
        mf::AudioEngine::preload(file);
    }
}

UserData* MusicManager::store() const {
    return _store != nullptr ? _store : mf::Singleton<UserData>::getInstance();
}

void MusicManager::PlayBackGroundMusic(int index) {
    if (index == _requestedBackground) {
        return;
    }
    // Recorded before the switch is checked: with music off, a request for track 3 makes no sound,
    // but ResumeMusic later finds 3 here.
    _requestedBackground = index;
    if (store()->_musicOff != 0) {
        return;
    }
    playBackGroundMusic(index);
}

// Neither reads the music switch nor records the index, so a direct caller must check the switch,
// and ResumeMusic still goes back to the index given to PlayBackGroundMusic.
void MusicManager::playBackGroundMusic(int index) {
    const std::string file = backgroundFile(index);
    mf::log("cur bk audio id = %d", _backgroundAudioId);
    // The old id must be stopped before it is overwritten below: the track loops, and without its
    // id it could no longer be stopped from here.
    mf::AudioEngine::stop(_backgroundAudioId);
    _backgroundAudioId = mf::AudioEngine::play2d(file, true, 1.0f);
    mf::log("new bk audio id = %d", _backgroundAudioId);
}

void MusicManager::StopBackGroundMusic() {
    // The requested index is kept, so ResumeMusic can start the same track again.
    mf::AudioEngine::stop(_backgroundAudioId);
}

void MusicManager::ResumeMusic() {
    // Nothing was asked for yet: there is no track to start.
    if (store()->_musicOff == 0 && _requestedBackground >= 0) {
        playBackGroundMusic(_requestedBackground);
    }
}

void MusicManager::playEffect(const char* file) {
    // An effect skipped here is dropped, not queued for later.
    if (store()->_soundOff != 0) {
        return;
    }
    mf::AudioEngine::play2d(file, false, 1.0f);
}

void MusicManager::PlayButton() {
    playEffect("sound/btn_click.mp3");
}
void MusicManager::PlayCardsMove() {
    playEffect("sound/cards-move.mp3");
}
void MusicManager::PlayCardToHolder() {
    playEffect("sound/card-to-holder.mp3");
}
void MusicManager::PlayDeckCard() {
    playEffect("sound/deck-card.mp3");
}
void MusicManager::PlayDeckCardBack() {
    playEffect("sound/card-fly-1.mp3");
}
void MusicManager::PlayIceClear() {
    playEffect("sound/ice-clear.mp3");
}
void MusicManager::PlayRockCrack() {
    playEffect("sound/stone.mp3");
}
void MusicManager::PlayIceCrack() {
    playEffect("sound/water.mp3");
}
void MusicManager::PlaySnowCrack() {
    playEffect("sound/snow.mp3");
}
void MusicManager::PlayGrassCrack() {
    playEffect("sound/grass.mp3");
}
void MusicManager::PlayFindHammer() {
    playEffect("sound/rocks-uncovered.mp3");
}

void MusicManager::PlaySwordfly() {
    if (store()->_soundOff != 0) {
        return;
    }
    const char* file = "sound/sword_found.mp3";
    mf::log("MusicManager::PlaySwordfly filename = %s", file);
    mf::AudioEngine::play2d(file, false, 1.0f);
}

void MusicManager::PlayUseWildCard() {
    playEffect("sound/use-wildcard.mp3");
}
void MusicManager::PlayBatFly() {
    playEffect("sound/batfly.mp3");
}
void MusicManager::PlayBatToCard() {
    playEffect("sound/bomb.mp3");
}
void MusicManager::PlayStart() {
    playEffect("sound/play.mp3");
}
void MusicManager::PlayEndPerfect() {
    playEffect("sound/end-level-perfect.mp3");
}
void MusicManager::PlayEndRegular() {
    playEffect("sound/end-level-normal.mp3");
}
void MusicManager::PlayEndFail() {
    playEffect("sound/game-over.mp3");
}
void MusicManager::PlayScoreBonus() {
    playEffect("sound/puready.mp3");
}
void MusicManager::PlayCoins() {
    playEffect("sound/coin-1.mp3");
}
void MusicManager::PlayCash() {
    playEffect("sound/cash.mp3");
}

void MusicManager::PlayCombo(int n) {
    // n = 3 gives "sound/s3.mp3". The temporary string lives until the whole call expression ends,
    // so the pointer stays valid throughout playEffect. n is not clamped; callers must keep to the
    // preloaded numbers.
    playEffect(("sound/s" + std::to_string(n) + ".mp3").c_str());
}

void MusicManager::PlayComboEnd() {
    playEffect("sound/combo-start.mp3");
}
void MusicManager::PlayGetTool() {
    playEffect("sound/spec-card-find.mp3");
}

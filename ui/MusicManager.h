#pragma once

#include <string>

#include "engine/base/Ref.h"

class UserData;

// The one way the game makes sound: a looping background track per screen and one-shot
// effects, all gated by the player's switches in the user data store (the sound switch for
// effects, the music switch for the track), read at every request. Made on first use through
// `mf::Singleton<MusicManager>`, which preloads every sound.
class MusicManager : public mf::Ref {
public:
    // Uses the shared user data store.
    MusicManager();
    // Reads the switches from `store` instead (tests).
    explicit MusicManager(UserData* store);

    static constexpr int kBackgroundTracks = 11;  // "sound/background0.mp3" to "...10.mp3"
    static std::string backgroundFile(int index);

    // --- background music -------------------------------------------------------------------
    // Asks for track `index`: the track already asked for goes on without a restart; with the
    // music switch off the index is only remembered.
    void PlayBackGroundMusic(int index);
    // Starts track `index` now, replacing the one that plays.
    void playBackGroundMusic(int index);
    void StopBackGroundMusic();
    // With the music switch on, starts the track last asked for again.
    void ResumeMusic();

    int requestedBackground() const { return _requestedBackground; }
    int backgroundAudioId() const { return _backgroundAudioId; }

    // --- effects ----------------------------------------------------------------------------
    void PlayButton();
    void PlayCardsMove();
    void PlayCardToHolder();
    void PlayDeckCard();
    void PlayDeckCardBack();
    void PlayIceClear();
    void PlayRockCrack();
    void PlayIceCrack();
    void PlaySnowCrack();
    void PlayGrassCrack();
    void PlayFindHammer();
    void PlaySwordfly();
    void PlayUseWildCard();
    void PlayBatFly();
    void PlayBatToCard();
    void PlayStart();
    void PlayEndPerfect();
    void PlayEndRegular();
    void PlayEndFail();
    void PlayScoreBonus();
    void PlayCoins();
    void PlayCash();
    // "sound/s<n>.mp3", n from 1 to 5.
    void PlayCombo(int n);
    void PlayComboEnd();
    void PlayGetTool();

private:
    void preloadAll();
    UserData* store() const;
    void playEffect(const char* file);

    UserData* _store = nullptr;  // nullptr: the shared store
    int _requestedBackground = -1;
    int _backgroundAudioId = -1;
};

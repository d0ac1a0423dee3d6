/*
 * Moves the player's choices between the struct and the store's texts: load starts from the
 * defaults and overrides what it can read, and store writes back only what changed.
 */
#include "progress/Accessibility.h"

#include <optional>

#include "engine/base/Log.h"
#include "engine/storage/LocalStorage.h"

Accessibility Accessibility::load(mf::LocalStorage& storage) {
    Accessibility a;
    for (const Flag& f : kFlags) {
        const std::optional<std::string> text = storage.get(f.key);
        if (!text) {
            continue;
        }
        if (*text == "0" || *text == "1") {
            // The member is reached through the pointer in kFlags, so a flag added to that table
            // is loaded and stored without a change here.
            a.*f.member = *text == "1";
        } else {
            mf::log("UserData: \"%s\" holds \"%s\", not 0 or 1; the default is used", f.key,
                    text->c_str());
        }
    }
    if (const std::optional<std::string> text = storage.get(kSpeedKey)) {
        bool known = false;
        for (float s : kSpeeds) {
            // The comparison is between texts, so only the spellings speedText writes are
            // accepted: "1" matches, "1.0" does not.
            if (*text == speedText(s)) {
                a.animSpeed = s;
                known = true;
            }
        }
        if (!known) {
            mf::log("UserData: \"%s\" holds \"%s\", not 0.5, 1 or 2; the default is used",
                    kSpeedKey, text->c_str());
        }
    }
    return a;
}

void Accessibility::store(mf::LocalStorage& storage, const Accessibility& before) const {
    for (const Flag& f : kFlags) {
        if (this->*f.member != before.*f.member) {
            storage.set(f.key, this->*f.member ? "1" : "0");
        }
    }
    if (animSpeed != before.animSpeed) {
        storage.set(kSpeedKey, speedText(animSpeed));
    }
}

std::string Accessibility::speedText(float speed) {
    if (speed == 0.5f) {
        return "0.5";
    }
    // Any speed other than 0.5 and 2 is written as "1".
    return speed == 2.0f ? "2" : "1";
}

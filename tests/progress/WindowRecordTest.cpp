#include "progress/WindowRecord.h"

#include <gtest/gtest.h>

#include "engine/storage/LocalStorage.h"

namespace {

TEST(WindowRecord, ReadsWhatItStoresAndIgnoresWhatItCannotRead) {
    mf::LocalStorage store;
    store.open(":memory:");
    EXPECT_FALSE(loadWindowRecord(store).has_value());  // nothing kept yet

    for (const mf::WindowState& s :
         {mf::WindowState{1280, 720, false}, mf::WindowState{1386, 640, true}}) {
        storeWindowRecord(store, s);
        const auto back = loadWindowRecord(store);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width, s.width);
        EXPECT_EQ(back->height, s.height);
        EXPECT_EQ(back->fullscreen, s.fullscreen);
    }
    EXPECT_EQ(store.get("window").value_or(""), "1386x640 fullscreen");

    // Hand-edited or damaged values: the default size, and the store goes on.
    for (const char* bad : {"", "fullscreen", "1280", "0x720", "1280x-1", "99999x720",
                            "1280x720 maximised", "x", "1280x720x3"}) {
        store.set("window", bad);
        EXPECT_FALSE(loadWindowRecord(store).has_value()) << bad;
    }
    // A state without a size is not stored over a good one.
    storeWindowRecord(store, mf::WindowState{1280, 720, false});
    storeWindowRecord(store, mf::WindowState{0, 0, true});
    EXPECT_EQ(store.get("window").value_or(""), "1280x720");
}

}  // namespace

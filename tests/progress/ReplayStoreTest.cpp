#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "board/Replay.h"
#include "progress/ReplayStore.h"
#include "tests/support/ReadFile.h"

namespace {

namespace fs = std::filesystem;

class ReplayStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("moonfold_replays_" + std::to_string(long(::getpid())));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static replay::Replay game(int level, int stars, int score) {
        replay::Replay r;
        r.levelIndex = level;
        r.levelHash = "0123456789abcdef";
        for (int i = 0; i < 52; ++i) {
            r.pool.push_back(i);
        }
        r.steps = {{replay::StepKind::Play, 3}, {replay::StepKind::Bat, 7, 2147483647}};
        r.ended = true;
        r.result = {level, score, 1, stars, 3 - stars};
        return r;
    }
    std::set<std::pair<int, int>> kept() const {
        std::set<std::pair<int, int>> out;
        for (const std::string& path : replay::Store(dir.string()).files()) {
            replay::Replay r;
            std::string error;
            EXPECT_TRUE(replay::Store::load(path, r, error)) << path << ": " << error;
            out.insert({r.levelIndex, r.result.score});
        }
        return out;
    }

    fs::path dir;
};

// The newest 100 stay, and of older games only each level's best (most stars, then score).
TEST_F(ReplayStoreTest, PruningKeepsTheLast100AndTheBestOfEachLevel) {
    replay::Store store(dir.string());
    store.save(game(5, 3, 900));   // level 5's best
    store.save(game(5, 1, 2000));  // fewer stars: goes
    store.save(game(6, 2, 100));   // level 6's only game: stays
    store.save(game(7, 1, 50));    // beaten later by a newer game of level 7
    for (int i = 0; i < 100; ++i) {
        store.save(game(7, 2, 1000 + i));
    }
    const auto k = kept();
    EXPECT_EQ(k.size(), 102u);
    EXPECT_EQ(k.count({5, 900}), 1u);
    EXPECT_EQ(k.count({5, 2000}), 0u);
    EXPECT_EQ(k.count({6, 100}), 1u);
    EXPECT_EQ(k.count({7, 50}), 0u);
    EXPECT_EQ(k.count({7, 1000}), 1u);
}

// A file torn by a kill (or damaged) is not read as a replay, and the next pruning removes it;
// a file too large to be a replay is refused unread.
TEST_F(ReplayStoreTest, ATornFileIsRefusedAndPrunedAway) {
    replay::Store store(dir.string());
    const std::string whole = replay::write(game(2, 3, 400));
    replay::Replay back;
    std::string error;
    ASSERT_TRUE(replay::read(whole, back, error)) << error;
    EXPECT_EQ(replay::write(back), whole);
    const std::string torn = store.save(game(2, 3, 400));
    std::ofstream(torn, std::ios::trunc) << whole.substr(0, whole.size() / 2);
    EXPECT_FALSE(replay::Store::load(torn, back, error));
    // Nor is a file too large to be one, which is not read at all.
    const fs::path huge = dir / "huge.json";
    std::ofstream(huge) << "{";
    fs::resize_file(huge, replay::kMaxFileBytes + 1);
    EXPECT_FALSE(replay::Store::load(huge.string(), back, error));
    EXPECT_EQ(error, "larger than a replay can be");
    store.save(game(3, 1, 10));
    EXPECT_FALSE(fs::exists(torn));
    EXPECT_EQ(kept(), (std::set<std::pair<int, int>>{{3, 10}}));
}

// The writer's thread keeps the order replays were given in (the sequence in the file names)
// and prunes as a save in place does; what still waits when the writer goes is written first.
// A folder that cannot be made is logged and the writer goes on with the next replay.
TEST_F(ReplayStoreTest, TheWriterSavesInOrderAndFinishesBeforeItGoes) {
    const fs::path blocked = dir / "blocked";
    {
        replay::Writer writer;
        fs::create_directories(dir);
        std::ofstream(blocked) << "a file where a folder should be";
        writer.save(replay::Store((blocked / "replays").string()), game(1, 1, 1));
        for (int i = 0; i < 105; ++i) {
            writer.save(replay::Store(dir.string()), game(8, 1, i));
        }
        writer.wait();
        const auto k = kept();
        EXPECT_EQ(k.size(), 100u);
        EXPECT_EQ(k.count({8, 5}), 1u);    // the oldest of the newest 100
        EXPECT_EQ(k.count({8, 104}), 1u);  // the last given
        writer.save(replay::Store(dir.string()), game(9, 3, 7));
    }
    EXPECT_EQ(kept().count({9, 7}), 1u);
    EXPECT_FALSE(fs::exists(blocked / "replays"));
}

// What a reader refuses: every part of a replay is checked before any of it is used.
TEST(ReplayFormatTest, ReadRefusesWhatIsNotAWholeReplay) {
    replay::Replay r;
    r.levelHash = "0123456789abcdef";
    for (int i = 0; i < 52; ++i) {
        r.pool.push_back(51 - i);
    }
    const std::string good = replay::write(r);
    const struct {
        const char* from;
        const char* to;
    } edits[] = {
        {"\"version\":1", "\"version\":2"},
        {"\"level\":0", "\"level\":900"},
        {"\"steps\":[]", "\"steps\":[[\"fly\"]]"},
        {"\"steps\":[]", "\"steps\":[[\"play\"]]"},
        {"\"steps\":[]", "\"steps\":[[\"play\",-1]]"},
        {"\"pool\":[51", "\"pool\":[50"},
        {"\"swords\":[]", "\"swords\":[14]"},
        {"\"levelHash\":\"0123456789abcdef\"", "\"levelHash\":1"},
        {"moonfold-replay", "moonfold-level"},
    };
    replay::Replay out;
    std::string error;
    ASSERT_TRUE(replay::read(good, out, error)) << error;
    for (const auto& e : edits) {
        std::string text = good;
        ASSERT_NE(text.find(e.from), std::string::npos) << e.from;
        text.replace(text.find(e.from), std::string(e.from).size(), e.to);
        EXPECT_FALSE(replay::read(text, out, error)) << e.to;
    }
}

}  // namespace

// Random play through the real program: a short run from start-up holds every invariant and
// says so; a run is fixed by its seed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(MonkeyRun, AShortRunFromStartUpHoldsEveryInvariant) {
    char tmpl[] = "/tmp/mf-monkey-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string command = std::string(MOONFOLD_BINARY_DIR) +
                                "/moonfold --headless --monkey 3000 --seed 11 --data-dir " + dir +
                                " > " + dir + "/out.txt 2> " + dir + "/log.txt";
    const int status = std::system(command.c_str());
    std::ifstream out(dir + "/out.txt");
    const std::string said((std::istreambuf_iterator<char>(out)), {});
    std::ifstream logFile(dir + "/log.txt");
    std::string log((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (log.size() > 3000 ? log.substr(log.size() - 3000) : log);
    EXPECT_EQ(said, "monkey: seed 11, 3000 events, every invariant held\n");
    std::filesystem::remove_all(dir);
}

}  // namespace

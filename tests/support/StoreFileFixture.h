#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

namespace mf::test {

// A fresh folder for a store file ("data.db" in it), the log kept for reading, and the wall
// clock unpinned again at the end.
class StoreFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mf-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/data.db";
        sink = addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        removeLogSink(sink);
        clock::pin(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string dir;
    std::string file;
    std::vector<std::string> lines;
    int sink = 0;
};

}  // namespace mf::test

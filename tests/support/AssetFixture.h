#pragma once

#include <string>
#include <vector>

#include <filesystem>

#include "tests/support/EngineFixture.h"

namespace mf::test {

// An engine scene with a fresh folder of assets as the only search path, and the log kept for
// reading. Pictures cached by earlier tests are dropped first, so that the leak check sees
// only what this test made (and dropped again at the end).
class AssetFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of the asset folder.
    void write(const std::string& name, const std::string& text) const;
    // A white PNG of the given size (the headless renderer reads only its size).
    void picture(const std::string& name, int w, int h) const;
    // The log lines so far that contain `what`.
    int logsMentioning(const std::string& what) const;

    std::filesystem::path dir;
    std::vector<std::string> logs;

private:
    int _sink = 0;
};

}  // namespace mf::test

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// FNV-1a over 64 bits: enough to tell two packs apart, and small enough to keep here.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One line per file of the pack, sorted by path: "hash size path". The stamp that marks a
// finished pack is no part of it.
std::string manifest(const fs::path& pack) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(pack)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".complete") {
            continue;
        }
        const std::string bytes = readAll(entry.path());
        char head[48];
        std::snprintf(head, sizeof head, "%016" PRIx64 " %zu ", fnv1a(bytes), bytes.size());
        lines.push_back(head + fs::relative(entry.path(), pack).generic_string());
    }
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return a.substr(a.find(' ', 17) + 1) < b.substr(b.find(' ', 17) + 1);
    });
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\n";
    }
    return text;
}

// The pack is the same bytes from every compiler and build type: every build compares the pack
// it made with the one pinned here (MOONFOLD_UPDATE_GOLDEN=1 pins it anew after a deliberate
// change to the generator).
TEST(AssetPack, IsTheSameBytesAsThePinnedPack) {
    const std::string actual = manifest(MOONFOLD_TEST_ASSETS);
    ASSERT_FALSE(actual.empty());
    const fs::path golden = fs::path(MOONFOLD_SOURCE_DIR) / "tests/golden/pack_manifest.txt";
    if (std::getenv("MOONFOLD_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary) << actual;
    }
    const std::string pinned = readAll(golden);
    if (actual == pinned) {
        return;
    }
    // Name the files that differ, so a failure says where to look.
    std::istringstream a(actual), p(pinned);
    std::vector<std::string> mine, theirs, differ;
    for (std::string l; std::getline(a, l);) {
        mine.push_back(l);
    }
    for (std::string l; std::getline(p, l);) {
        theirs.push_back(l);
    }
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    std::set_symmetric_difference(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                                  std::back_inserter(differ));
    std::string shown;
    for (size_t i = 0; i < differ.size() && i < 20; ++i) {
        shown += "  " + differ[i] + "\n";
    }
    ADD_FAILURE() << "the pack (hash " << std::hex << fnv1a(actual)
                  << ") differs from the pinned one (" << fnv1a(pinned) << ") in " << std::dec
                  << differ.size() << " lines, among them:\n"
                  << shown;
}

}  // namespace

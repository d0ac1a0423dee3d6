#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mf::test {

// The whole text of a file; empty when it cannot be read.
inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace mf::test

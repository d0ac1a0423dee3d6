/*
 * Puts a block of bytes on disk in one call, making the folders first and replacing an old file
 * whole. Both failure paths print the reason and return false.
 */
#include "tools/assetgen/data/FileOut.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace assetgen::data {

bool writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", file.parent_path().c_str(),
                     ec.message().c_str());
        return false;
    }
    std::ofstream os(file, std::ios::binary | std::ios::trunc);
    os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error is in the stream's state before the test
    // below.
    os.close();
    if (!os) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace assetgen::data

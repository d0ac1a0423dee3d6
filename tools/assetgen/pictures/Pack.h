#pragma once

// Where the pictures go: writes each finished picture into the pack and keeps a reference to it
// for the contact sheet. Safe to use from several drawing threads at once.

#include <cairo.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tools/assetgen/pictures/Draw.h"

namespace assetgen::pic {

class PicturePack {
public:
    explicit PicturePack(std::filesystem::path root);
    ~PicturePack();
    PicturePack(const PicturePack&) = delete;
    PicturePack& operator=(const PicturePack&) = delete;

    // Writes the canvas as the PNG file `name` (a path in the pack) and shows it on the sheet.
    void add(const std::string& name, const Canvas& canvas);
    // Shows a picture on the contact sheet only (a frame of a sprite sheet).
    void preview(const std::string& name, const Canvas& canvas);
    // Writes a text file of the pack.
    void writeText(const std::string& name, const std::string& text);
    // Copies a file from outside into the pack.
    void copyFile(const std::filesystem::path& from, const std::string& name);
    // One picture of every picture kept so far, each with its name under it.
    void writeContactSheet(const std::string& name);

    bool ok() const;
    const std::filesystem::path& root() const { return root_; }

private:
    struct Entry {
        std::string name;
        cairo_surface_t* surface;
    };
    std::filesystem::path prepare(const std::string& name);
    void fail(const std::string& what);
    void keep(const std::string& name, const Canvas& canvas);

    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    bool ok_ = true;
};

}  // namespace assetgen::pic

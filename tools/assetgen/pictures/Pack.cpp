/*
 * Collects the results of the drawing code under one root directory and remembers each kept
 * picture as a counted cairo surface, so that a contact sheet can be drawn at the end. Nothing
 * here throws on a failed write: the error goes to stderr and clears a flag that ok() reads after
 * the work. The mutex guards the entry list and the flag but not the file work, so threads can
 * write different files side by side. A contact sheet shows just the pictures kept before its
 * call, so the drawing threads must be finished first.
 */
#include "tools/assetgen/pictures/Pack.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace assetgen::pic {

PicturePack::PicturePack(std::filesystem::path root) : root_(std::move(root)) {}

// Gives back the one reference that keep() took for each entry; a surface is freed when its last
// reference goes.
PicturePack::~PicturePack() {
    for (auto& e : entries_) {
        cairo_surface_destroy(e.surface);
    }
}

bool PicturePack::ok() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ok_;
}

void PicturePack::fail(const std::string& what) {
    std::fprintf(stderr, "assetgen: %s\n", what.c_str());
    // The mutex is not recursive, so fail() must not be called while it is held.
    std::lock_guard<std::mutex> lock(mutex_);
    ok_ = false;
}

std::filesystem::path PicturePack::prepare(const std::string& name) {
    const std::filesystem::path path = root_ / name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        fail("cannot create " + path.parent_path().string() + ": " + ec.message());
    }
    // The path is returned even after a failure; the caller's own write then fails and reports as
    // well.
    return path;
}

void PicturePack::keep(const std::string& name, const Canvas& canvas) {
    std::lock_guard<std::mutex> lock(mutex_);
    // This shares the pixels instead of copying them, so later drawing on the canvas would show on
    // the sheet.
    entries_.push_back(Entry{name, cairo_surface_reference(canvas.surface())});
}

void PicturePack::add(const std::string& name, const Canvas& canvas) {
    const std::filesystem::path path = prepare(name);
    cairo_surface_flush(canvas.surface());
    if (cairo_surface_write_to_png(canvas.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        fail("cannot write " + path.string());
        return;
    }
    keep(name, canvas);
}

void PicturePack::preview(const std::string& name, const Canvas& canvas) {
    keep(name, canvas);
}

void PicturePack::writeText(const std::string& name, const std::string& text) {
    const std::filesystem::path path = prepare(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so the test below also catches errors that appear only then,
    // besides a failed open.
    out.close();
    if (!out) {
        fail("cannot write " + path.string());
    }
}

void PicturePack::copyFile(const std::filesystem::path& from, const std::string& name) {
    const std::filesystem::path path = prepare(name);
    std::error_code ec;
    std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        fail("cannot copy " + from.string() + " to " + path.string() + ": " + ec.message());
    }
}

void PicturePack::writeContactSheet(const std::string& name) {
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the lock is free again before add() below takes it through keep();
        // holding it would deadlock.
        entries = entries_;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    constexpr int kCellW = 200, kCellH = 172, kThumbW = 186, kThumbH = 142, kColumns = 12;
    // Rounds up: 24 entries give 2 rows, 25 give 3.
    const int rows = (static_cast<int>(entries.size()) + kColumns - 1) / kColumns;
    Canvas sheet(kCellW * kColumns, kCellH * rows + 8);
    cairo_t* cr = sheet.cr();
    setColor(cr, hex(0x0d0f22));
    cairo_paint(cr);
    const Font label = Font{"DejaVu Sans", false, 11};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int col = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        const double x0 = col * kCellW + (kCellW - kThumbW) / 2.0;
        const double y0 = row * kCellH + 6;
        // A dark checkerboard shows which parts of a picture are transparent.
        cairo_save(cr);
        // The clip trims the last squares, since neither 186 nor 142 is a multiple of 8.
        cairo_rectangle(cr, x0, y0, kThumbW, kThumbH);
        cairo_clip(cr);
        for (int cy = 0; cy < kThumbH; cy += 8) {
            for (int cx = 0; cx < kThumbW; cx += 8) {
                setColor(cr, ((cx + cy) / 8) % 2 == 0 ? hex(0x24264a) : hex(0x1a1c3a));
                cairo_rectangle(cr, x0 + cx, y0 + cy, 8, 8);
                cairo_fill(cr);
            }
        }
        const int w = cairo_image_surface_get_width(entries[i].surface);
        const int h = cairo_image_surface_get_height(entries[i].surface);
        // Small pictures grow at most twofold: 34x34 becomes 68x68, while 1136x80 shrinks to 186
        // wide.
        const double scale =
            std::min({2.0, kThumbW / static_cast<double>(w), kThumbH / static_cast<double>(h)});
        cairo_translate(cr, x0 + (kThumbW - w * scale) / 2, y0 + (kThumbH - h * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, entries[i].surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        std::string text = entries[i].name;
        char size[32];
        std::snprintf(size, sizeof size, " %dx%d", w, h);
        TextBox box = measure(cr, label, text + size);
        Font f = label;
        if (box.advance > kCellW - 4) {
            f.size = label.size * (kCellW - 4) / box.advance;
            box = measure(cr, f, text + size);
        }
        cairo_save(cr);
        applyFont(cr, f);
        setColor(cr, hex(0xe8e4ff));
        cairo_move_to(cr, col * kCellW + (kCellW - box.advance) / 2, y0 + kThumbH + 15);
        cairo_show_text(cr, (text + size).c_str());
        cairo_restore(cr);
    }
    add(name, sheet);
}

}  // namespace assetgen::pic

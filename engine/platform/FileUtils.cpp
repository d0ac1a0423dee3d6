/*
 * Turns asset names into full paths by trying the search paths in order, and reads, writes and
 * lists plain files by path. The asset readers form a chain: getDataFromFile calls
 * getStringFromFile, which resolves the name through fullPathForFilename, where the name check
 * sits, and then hands the path to readFile. The static file helpers take a path as it is, with
 * neither the check nor the search. The singleton holds the search list and the writable
 * directory, so both must be set before the lookups that depend on them. Failures come back as an
 * empty result, false or -1.
 */
#include "engine/platform/FileUtils.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace mf {

// The instance is never deleted, so it stays usable while other statics are destroyed at exit.
FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths = paths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), path);
    } else {
        _searchPaths.push_back(path);
    }
}

std::string FileUtils::executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        return "";
    }
    std::string dir = exe.parent_path().string();
    // A program directly under the root has "/" as its folder, which must not get a second slash.
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

std::string FileUtils::findDirWith(const std::vector<std::string>& dirs,
                                   const std::string& marker) {
    const std::string base = executableDir();
    for (const std::string& d : dirs) {
        if (d.empty()) {
            continue;
        }
        fs::path dir = d;
        if (dir.is_relative()) {
            if (base.empty()) {
                continue;
            }
            // A base of /opt/game/bin/ with ../share gives /opt/game/bin/../share, which
            // lexically_normal shortens to /opt/game/share.
            dir = fs::path(base) / dir;
        }
        std::error_code ec;
        if (fs::is_regular_file(dir / marker, ec)) {
            return dir.lexically_normal().string();
        }
    }
    return "";
}

bool FileUtils::isSafeAssetName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    // Whole path components are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : fs::path(name)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!isSafeAssetName(name)) {
        return "";
    }
    for (const std::string& dir : _searchPaths) {
        fs::path p = fs::path(dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) {
            return p.string();
        }
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

// An empty asset gives "" just as a missing one does; isFileExist tells the two apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    std::string out;
    if (path.empty() || !readFile(path, out)) {
        return "";
    }
    return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    const std::string s = getStringFromFile(name);
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::string FileUtils::getWritablePath() const {
    if (_writablePath.empty()) {
        std::string base;
        // A relative XDG_DATA_HOME is passed over in favour of HOME; HOME=/home/user gives
        // /home/user/.local/share/moonfold/.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
            base = xdg;
        } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
            base = std::string(home) + "/.local/share";
        } else {
            base = "/tmp";
        }
        _writablePath = base + "/moonfold/";
    }
    // Runs on each call, so a directory deleted in the meantime is made again. The path is
    // returned even when this fails.
    createDirectories(_writablePath);
    return _writablePath;
}

// An empty `dir` brings the default back, as the next getWritablePath works it out again from the
// environment.
void FileUtils::setWritablePath(const std::string& dir) {
    _writablePath = dir;
    if (!_writablePath.empty() && _writablePath.back() != '/') {
        _writablePath += '/';
    }
}

bool FileUtils::readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data) {
    // The temporary file lies beside the target so that rename stays within one directory and
    // replaces the old file in one step.
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        log("FileUtils: cannot write %s", tmp.c_str());
        return false;
    }
    // fflush hands the buffered bytes to the system and fsync pushes them to the disk. Both come
    // before the rename, so the old file is not replaced until the new data is written out.
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size() &&
                    std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    std::fclose(f);
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        log("FileUtils: cannot write %s", path.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool FileUtils::createDirectories(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return !ec;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, so one entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) {
            names.push_back(it->path().filename().string());
        }
    }
    // A directory is read in no particular order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

long long FileUtils::fileSize(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return -1;
    }
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

// False also when nothing was there to remove.
bool FileUtils::removeFile(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

}  // namespace mf

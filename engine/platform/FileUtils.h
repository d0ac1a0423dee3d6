#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mf {

// Asset lookup and the writable data directory. Asset names are relative paths such as
// "game/bk.png"; they are looked up in the search paths in order. A name that is absolute or
// climbs out with ".." is refused, so data files cannot point the game outside its pack.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // The full path of an asset, or "" when no search path holds it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole asset as text; "" when it is missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // Where the game may write (data.db, logs, crash logs), with a trailing '/'. By default
    // $XDG_DATA_HOME/moonfold, else ~/.local/share/moonfold. Created when first asked for.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    // Reads and writes plain files by full path (not assets).
    static bool readFile(const std::string& path, std::string& out);
    static bool writeFileAtomically(const std::string& path, const std::string& data);
    static bool createDirectories(const std::string& dir);
    // The names (not paths) of the plain files in `dir`, sorted; empty when it cannot be read.
    static std::vector<std::string> listFiles(const std::string& dir);
    static bool removeFile(const std::string& path);
    // The size in bytes of the plain file at `path`, or -1 when there is none.
    static long long fileSize(const std::string& path);

    static bool isSafeAssetName(const std::string& name);

    // The folder of the running program, with a trailing '/' ("" when it cannot be told).
    static std::string executableDir();
    // The first of `dirs` that holds the file `marker`; "" when none does. Relative dirs are
    // taken from the program's folder, so an installed program finds what lies beside it.
    static std::string findDirWith(const std::vector<std::string>& dirs, const std::string& marker);

private:
    FileUtils() = default;
    std::vector<std::string> _searchPaths;
    mutable std::string _writablePath;
};

}  // namespace mf

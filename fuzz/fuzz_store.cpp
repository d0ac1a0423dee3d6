// The store opened over whatever file lies at its place: it must open (fresh when the file is
// unusable), read, write, and pass its own consistency check.
#include <cstdlib>
#include <filesystem>

#include "engine/storage/LocalStorage.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    const std::string dir = mf::fuzz::scratch() + "/store";
    std::filesystem::remove_all(dir);
    mf::fuzz::writeAsset("store/data.db", data, size);
    mf::LocalStorage store;
    store.open(dir + "/data.db");
    store.get("gold");
    store.get("lvls");
    if (!store.set("gold", "789") || store.get("gold") != "789" || store.integrityCheck() != "ok") {
        std::abort();
    }
    return 0;
}

// The stored level records: read, written back, changed, and read again to the same records.
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "progress/LevelStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    LevelStorage records(mf::fuzz::text(data, size));
    const int count = records.GetUnlockLevel();
    for (int level = -1; level <= count + 1 && level < 1000; ++level) {
        records.GetLevelData(level);
    }
    records.SetLevelData(count, Passed2, 10);
    const std::optional<std::string> text = records.GetJsonString();
    if (!text) {
        std::abort();  // a usable document must always be writable
    }
    const LevelStorage again(*text);
    if (again.fellBackToDefault() || again.GetJsonString() != text) {
        std::abort();  // what was written must read back the same
    }
    return 0;
}

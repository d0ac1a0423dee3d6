// Replay files: read, and a replay that reads is written back to the same text and checked
// against its level as `--replay` does, which must end in a reason or a fit, never a crash.
#include <cstdlib>
#include <string>

#include "board/Replay.h"
#include "engine/platform/FileUtils.h"
#include "fuzz/FuzzSupport.h"
#include "model/Level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    replay::Replay r;
    std::string error;
    if (!replay::read(mf::fuzz::text(data, size), r, error)) {
        return 0;
    }
    const std::string text = replay::write(r);
    replay::Replay again;
    if (!replay::read(text, again, error) || replay::write(again) != text) {
        std::abort();  // what was written must read back the same
    }
    const std::string level =
        mf::FileUtils::getInstance()->getStringFromFile(CLevel::fileName(r.levelIndex + 1));
    replay::check(r, level, mf::Size(1136, 640));
    return 0;
}

// The stored swords text: read, written and read again to the same swords.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "progress/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto swords = UserData::parseSwords(mf::fuzz::text(data, size));
    if (UserData::parseSwords(UserData::swordsText(swords)) != swords) {
        std::abort();
    }
    return 0;
}

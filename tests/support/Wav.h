#pragma once

#include <string>

namespace mf::test {

// Writes a mono 16-bit sine tone as a WAV file. The decoders go by content, not by name, so
// the file may carry any ending the code under test asks for.
void writeToneWav(const std::string& path, double seconds, double hz);

}  // namespace mf::test

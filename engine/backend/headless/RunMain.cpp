#include "engine/backend/headless/RunMain.h"

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/backend/headless/HeadlessRuntime.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Application.h"

namespace mf {

namespace {

// glibc raises its mmap threshold each time a large block is freed, so after the first
// pictures and solver tables come and go, later blocks of that size land on the heap and stay
// resident when freed. A fixed threshold keeps large blocks in mappings of their own, which
// go back to the system as soon as they are freed.
void keepLargeBlocksReturnable() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

int runMain(int argc, const char* const* argv, Application& app, OptionParser& parser,
            const RuntimeOptions& defaults) {
    keepLargeBlocksReturnable();
    app.setCurrentLanguage(Application::languageFromEnvironment());
    RuntimeOptions options = defaults;
    switch (parser.parse(argc, argv, options)) {
        case OptionParser::Result::Error:
            std::fprintf(stderr, "%s\n", parser.error().c_str());
            return 2;
        case OptionParser::Result::Help:
            std::fputs(parser.helpText().c_str(), stdout);
            return 0;
        case OptionParser::Result::Run:
            break;
    }
    applyRuntimeOptions(options);
    return options.headless ? runHeadless(app, options) : runDesktop(app, options);
}

}  // namespace mf

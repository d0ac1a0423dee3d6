#include "engine/backend/headless/RunMain.h"

#include <cstdio>

#include "engine/backend/headless/HeadlessRuntime.h"
#include "engine/backend/sdl/SdlRuntime.h"
#include "engine/base/Application.h"

namespace mf {

int runMain(int argc, const char* const* argv, Application& app, OptionParser& parser,
            const RuntimeOptions& defaults) {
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

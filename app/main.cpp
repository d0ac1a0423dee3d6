#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GameOptions.h"
#include "app/MonkeyChecks.h"
#include "engine/backend/headless/RunMain.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Options.h"
#include "ui/AdPlugin.h"
#include "ui/HostMethods.h"
#include "ui/UiState.h"

// Where the asset pack may be, in the order they are tried. Relative places are taken from the
// program's own folder: the pack the build makes lies in "assets" beside the program; an
// installed one in share/games/moonfold beside games/ (the package) or share/moonfold beside
// bin/ (any other prefix). The data dir the program
// was built for comes after them, and a pack borrowed from another build (a build option) last.
#ifndef MOONFOLD_DATA_DIR
#define MOONFOLD_DATA_DIR ""
#endif
#ifndef MOONFOLD_BORROWED_ASSETS
#define MOONFOLD_BORROWED_ASSETS ""
#endif

namespace {

std::string findAssetPack() {
    const std::vector<std::string> places = {"assets", "../share/games/moonfold",
                                             "../share/moonfold", MOONFOLD_DATA_DIR,
                                             MOONFOLD_BORROWED_ASSETS};
    // A file every pack has: its English texts.
    std::string pack = mf::FileUtils::findDirWith(places, "configs/lang-en.json");
    if (pack.empty()) {
        mf::log(
            "asset pack: none beside the program nor in \"%s\"; without --assets nothing "
            "can be shown",
            MOONFOLD_DATA_DIR);
        pack = mf::FileUtils::executableDir() + "assets";
    }
    return pack;
}

}  // namespace

int main(int argc, char** argv) {
    AppDelegate app;
    installDesktopAdPlugin(AdMode::On);
    registerDesktopHostMethods();
    registerUiStateDump();
    registerMonkeyChecks();
    mf::OptionParser parser("moonfold");
    addGameOptions(parser, app);
    mf::RuntimeOptions defaults;
    defaults.assets = findAssetPack();
    return mf::runMain(argc, argv, app, parser, defaults);
}

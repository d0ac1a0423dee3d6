#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"
#include "app/GameOptions.h"
#include "engine/backend/headless/RunMain.h"
#include "engine/platform/Options.h"
#include "ui/AdPlugin.h"
#include "ui/HostMethods.h"
#include "ui/UiState.h"

#ifndef MOONFOLD_DEFAULT_ASSETS
#define MOONFOLD_DEFAULT_ASSETS "assets"
#endif

int main(int argc, char** argv) {
    AppDelegate app;
    installDesktopAdPlugin(AdMode::On);
    registerDesktopHostMethods();
    registerUiStateDump();
    mf::OptionParser parser("moonfold");
    addGameOptions(parser, app);
    mf::RuntimeOptions defaults;
    defaults.assets = MOONFOLD_DEFAULT_ASSETS;
    return mf::runMain(argc, argv, app, parser, defaults);
}

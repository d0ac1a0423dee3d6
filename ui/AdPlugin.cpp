/*
 * Holds the one installed plug-in, starting with one that offers no ad.
 */
#include "ui/AdPlugin.h"

namespace {

// Offers no ad at all.
class NoAdPlugin : public AdPlugin {
public:
    void init() override {}
    void setListener(AdListener*) override {}
    bool isAvailable(const std::string&) override { return false; }
    void show(const std::string&) override {}
    void cache(const std::string&) override {}
};

std::unique_ptr<AdPlugin>& slot() {
    static std::unique_ptr<AdPlugin> plugin = std::make_unique<NoAdPlugin>();
    return plugin;
}

}  // namespace

AdPlugin* AdPlugin::getInstance() {
    return slot().get();
}

void AdPlugin::install(std::unique_ptr<AdPlugin> plugin) {
    // Null puts the no-ad plug-in back. The assignment destroys the previous plug-in, so pointers
    // obtained earlier from getInstance become invalid.
    slot() = plugin ? std::move(plugin) : std::make_unique<NoAdPlugin>();
}

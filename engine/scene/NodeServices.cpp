/*
 * Keeps one process-wide provider function and asks it anew on every get, caching nothing.
 */
#include "engine/scene/NodeServices.h"

namespace mf {

namespace {
NodeServices::Provider g_provider = nullptr;
}

void NodeServices::setProvider(Provider provider) {
    g_provider = provider;
}

NodeServices* NodeServices::get() {
    return g_provider != nullptr ? g_provider() : nullptr;
}

}  // namespace mf

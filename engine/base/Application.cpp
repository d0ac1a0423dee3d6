/*
 * Holds the pointer to the latest constructed Application and works out a language from the
 * environment.
 */
#include "engine/base/Application.h"

#include <cstdlib>

namespace mf {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    // A later instance may have taken the pointer over, and it must survive this one's end.
    if (g_application == this) {
        g_application = nullptr;
    }
}

Application* Application::getInstance() {
    return g_application;
}

LanguageType Application::languageFromEnvironment() {
    // The first variable that is set and not empty decides alone: LC_ALL=fr_FR gives Other even
    // when LANG=zh_CN.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') {
            const std::string s(v);
            if (s.rfind("zh", 0) == 0) {
                return LanguageType::Chinese;
            }
            if (s.rfind("en", 0) == 0 || s == "C" || s.rfind("C.", 0) == 0 || s == "POSIX") {
                return LanguageType::English;
            }
            return LanguageType::Other;
        }
    }
    return LanguageType::English;
}

}  // namespace mf

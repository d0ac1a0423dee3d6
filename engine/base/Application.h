#pragma once

#include <string>

namespace mf {

enum class LanguageType { English, Chinese, Other };

// The game's entry points, called by the engine. One instance per process.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Asked before the render view is made.
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    LanguageType getCurrentLanguage() const { return _language; }
    // The back-end sets the device language (from the environment or --lang).
    void setCurrentLanguage(LanguageType l) { _language = l; }
    // Reads LANGUAGE / LC_ALL / LC_MESSAGES / LANG: "zh..." is Chinese.
    static LanguageType languageFromEnvironment();

private:
    LanguageType _language = LanguageType::English;
};

}  // namespace mf

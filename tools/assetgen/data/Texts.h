#pragma once

#include <string>
#include <vector>

// Every text the interface shows, in English and Chinese, under its localization key. The
// localization files are written from this table, and the layouts take their words from it.
namespace assetgen::data {

struct UiText {
    const char* key;
    const char* en;
    const char* ch;
};

const std::vector<UiText>& uiTexts();

// The English text of `key`; the key itself (after a message on stderr) when it is unknown.
std::string english(const std::string& key);

// The JSON text of "configs/lang-en.json" (chinese false) or "configs/lang-ch.json".
std::string languageFile(bool chinese);

}  // namespace assetgen::data

// The fonts labels name, and the default font used for every other name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/text/Font.h"

namespace text {

class FontLibrary {
public:
    // Where the project's set-up installs its default font (Chinese and Latin in one file).
    static constexpr const char* kDefaultFontPath =
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // The setting that overrides the default font's file; takes effect at the next lookup.
    void setDefaultFontPath(std::string path);
    const std::string& defaultFontPath() const { return defaultPath_; }

    // Registers (or replaces) a font under `name`.
    void add(std::string name, std::shared_ptr<Font> font);
    bool remove(std::string_view name);
    // The font registered under `name`, or nullptr.
    Font* find(std::string_view name) const;
    // The font of `name`, else the default font; nullptr when the default cannot be opened
    // either (the reason is in lastError()). An unknown name is told to the warning sink, once
    // per name.
    Font* resolve(std::string_view name);
    void setWarningSink(std::function<void(const std::string&)> sink) { warn_ = std::move(sink); }
    // Opened on first use, once per path.
    Font* defaultFont();
    const std::string& lastError() const { return error_; }
    // Font::trim() on every font held (between layouts: the drawer calls it as a frame starts).
    void trim();

private:
    std::string defaultPath_ = kDefaultFontPath;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts_;
    std::shared_ptr<Font> default_;
    std::string openedPath_;
    std::string error_;
    std::function<void(const std::string&)> warn_;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace text

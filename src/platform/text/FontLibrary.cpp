// Font lookup by name, with the dynamic default font opened lazily.
#include "platform/text/FontLibrary.h"

#include "platform/text/DynamicFont.h"

namespace text {

// Maps font names to fonts, with a default font opened only when a lookup needs it. resolve()
// tries the registered names first, then defaultFont(), which compares openedPath_ with
// defaultPath_ to notice a new path.
void FontLibrary::setDefaultFontPath(std::string path) {
    defaultPath_ = std::move(path);
}

void FontLibrary::add(std::string name, std::shared_ptr<Font> font) {
    fonts_[std::move(name)] = std::move(font);
}

bool FontLibrary::remove(std::string_view name) {
    auto it = fonts_.find(name);
    if (it == fonts_.end()) return false;
    fonts_.erase(it);
    return true;
}

Font* FontLibrary::find(std::string_view name) const {
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second.get();
}

Font* FontLibrary::defaultFont() {
    if (default_ && openedPath_ == defaultPath_) return default_.get();
    // A failed open is remembered for its path, so the file is not tried again on each lookup.
    if (!default_ && openedPath_ == defaultPath_ && !error_.empty()) return nullptr;
    default_.reset();
    openedPath_ = defaultPath_;
    error_.clear();
    default_ = DynamicFont::open(defaultPath_, error_);
    return default_.get();
}

void FontLibrary::trim() {
    for (auto& [name, font] : fonts_)
        if (font) font->trim();
    if (default_) default_->trim();
}

Font* FontLibrary::resolve(std::string_view name) {
    if (name.empty()) return defaultFont();
    if (Font* f = find(name)) return f;
    if (warn_ && warned_.find(name) == warned_.end()) {
        // Recorded only when a sink is set, so a name met earlier can still be reported later.
        warned_.emplace(name);
        warn_("unknown font \"" + std::string(name) + "\": drawn with the default font");
    }
    return defaultFont();
}

}  // namespace text

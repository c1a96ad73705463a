// The glyphs of one font at one size, kept once made.
#pragma once

#include <optional>
#include <unordered_map>

#include "platform/text/Font.h"

namespace text {

class GlyphCache {
public:
    // The cached glyph, or nullptr when it has not been made yet. A glyph the font lacks is
    // cached as missing (found() true, glyph nullptr) so it is not asked for again.
    const Glyph* find(char32_t cp, bool& found) const {
        auto it = glyphs_.find(cp);
        found = it != glyphs_.end();
        return found && it->second ? &*it->second : nullptr;
    }
    const Glyph* put(char32_t cp, std::optional<Glyph> g) {
        auto& slot = glyphs_[cp];
        slot = std::move(g);
        return slot ? &*slot : nullptr;
    }
    std::size_t size() const { return glyphs_.size(); }

private:
    // Node-based, so pointers handed out stay valid while more glyphs are added.
    std::unordered_map<char32_t, std::optional<Glyph>> glyphs_;
};

}  // namespace text

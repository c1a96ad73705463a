// Glyph tables of bitmap fonts: parsing, checking against the atlas, and scaled sizes.
#include "platform/text/BitmapFont.h"

#include <nlohmann/json.hpp>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/TextAsset.h"
#include "platform/gui/TextMeasurer.h"

namespace text {

namespace {

using Json = nlohmann::json;

// A missing key gives the fallback, or throws if required. A key that is present must be a JSON
// integer even when optional, so 12.0 is refused as well as "12".
int intField(const Json& o, const char* key, int fallback, bool required) {
    auto it = o.find(key);
    if (it == o.end()) {
        if (required) throw std::runtime_error(std::string("missing \"") + key + "\"");
        return fallback;
    }
    if (!it->is_number_integer())
        throw std::runtime_error(std::string("\"") + key + "\" is not an integer");
    return it->get<int>();
}

// "char" wins when a glyph has both keys. {"char": "A"} and {"id": 65} name the same glyph.
char32_t codePointOf(const Json& g) {
    if (auto it = g.find("char"); it != g.end()) {
        if (!it->is_string()) throw std::runtime_error("\"char\" is not a text");
        const std::string s = it->get<std::string>();
        std::size_t i = 0;
        if (s.empty()) throw std::runtime_error("\"char\" is empty");
        const char32_t cp = gui::nextCodePoint(s, i);
        // nextCodePoint moves i past the first character, so a text such as "ab" leaves i short of
        // the end and is refused.
        if (i != s.size()) throw std::runtime_error("\"char\" holds more than one character");
        return cp;
    }
    const int id = intField(g, "id", 0, true);
    if (id < 0 || id > 0x10FFFF) throw std::runtime_error("\"id\" is not a code point");
    return static_cast<char32_t>(id);
}

}  // namespace

// Problems in the table are thrown inside and turned into one error text at the end. The
// half-filled font is freed on that path, so callers get a complete font or nullptr.
std::unique_ptr<BitmapFont> BitmapFont::parse(std::string_view table,
                                              std::shared_ptr<const engine::Texture> atlas,
                                              std::string& error) {
    if (!atlas) {
        error = "no atlas texture";
        return nullptr;
    }
    // The constructor is private, so std::make_unique can't be used here.
    std::unique_ptr<BitmapFont> font(new BitmapFont);
    try {
        const Json j = Json::parse(table);
        if (!j.is_object()) throw std::runtime_error("the table is not an object");
        font->size_ = intField(j, "size", 0, true);
        if (font->size_ < 1) throw std::runtime_error("\"size\" is below 1");
        // Without their own entries, the line height and the baseline both fall back to the font
        // size.
        font->lineHeight_ = intField(j, "lineHeight", font->size_, false);
        font->base_ = intField(j, "base", font->size_, false);
        auto glyphs = j.find("glyphs");
        if (glyphs == j.end() || !glyphs->is_array())
            throw std::runtime_error("\"glyphs\" is not an array");
        for (const Json& g : *glyphs) {
            if (!g.is_object()) throw std::runtime_error("a glyph is not an object");
            const char32_t cp = codePointOf(g);
            Glyph out;
            out.atlasX = intField(g, "x", 0, true);
            out.atlasY = intField(g, "y", 0, true);
            out.width = intField(g, "width", 0, true);
            out.height = intField(g, "height", 0, true);
            out.left = intField(g, "xoffset", 0, false);
            // The table measures yoffset down from the top of the line, while top counts up from
            // the baseline: base 26 and yoffset 4 give 22.
            out.top = font->base_ - intField(g, "yoffset", 0, false);
            out.advance = static_cast<float>(intField(g, "xadvance", out.width, false));
            // A glyph may touch the edge: in an atlas 512 wide, x 500 with width 12 ends at 512
            // and passes, while width 13 is refused.
            if (out.atlasX < 0 || out.atlasY < 0 || out.width < 0 || out.height < 0 ||
                std::uint32_t(out.atlasX + out.width) > atlas->width() ||
                std::uint32_t(out.atlasY + out.height) > atlas->height())
                throw std::runtime_error("glyph U+" + std::to_string(std::uint32_t(cp)) +
                                         " lies outside the atlas");
            out.page = atlas;
            // emplace leaves an existing entry alone and reports false, so a repeated code point
            // rejects the whole table.
            if (!font->glyphs_.emplace(cp, std::move(out)).second)
                throw std::runtime_error("glyph U+" + std::to_string(std::uint32_t(cp)) +
                                         " is listed twice");
        }
    } catch (const std::exception& e) {
        error = std::string("bad glyph table: ") + e.what();
        return nullptr;
    }
    // Moved only now, because each glyph above took its own shared copy as its page.
    font->atlas_ = std::move(atlas);
    return font;
}

// Reads the table twice: here only for the texture name, then in parse() for the glyphs, once the
// atlas is loaded.
std::unique_ptr<BitmapFont> BitmapFont::load(engine::AssetBundle& bundle,
                                             std::string_view tableName, std::string& error) {
    std::string reason;
    auto* table = bundle.load<engine::TextAsset>(tableName, &reason);
    if (!table) {
        error = "cannot load glyph table " + std::string(tableName) + ": " + reason;
        return nullptr;
    }
    std::string textureName;
    try {
        const Json j = Json::parse(table->text());
        // A "texture" that is absent or not a string leaves the name empty, which is reported
        // below.
        if (auto it = j.find("texture"); it != j.end() && it->is_string())
            textureName = it->get<std::string>();
    } catch (const std::exception& e) {
        error = std::string("bad glyph table: ") + e.what();
        return nullptr;
    }
    if (textureName.empty()) {
        error = "glyph table " + std::string(tableName) + " names no \"texture\"";
        return nullptr;
    }
    auto* tex = bundle.load<engine::Texture>(textureName, &reason);
    if (!tex) {
        error = "cannot load font atlas " + textureName + ": " + reason;
        return nullptr;
    }
    // The bundle may unload its assets while the font lives on: the font keeps its own copy.
    return parse(table->text(), std::make_shared<engine::Texture>(tex->image()), error);
}

// Returns the glyph at the font's own size directly, or a scaled copy made on first use and kept
// per size. A size below 1 counts as the own size, and an unknown character gives nullptr without
// creating a cache.
const Glyph* BitmapFont::glyph(char32_t cp, int size) {
    auto it = glyphs_.find(cp);
    if (it == glyphs_.end()) return nullptr;
    if (size == size_ || size < 1) return &it->second;
    GlyphCache& cache = scaled_[size];
    bool found = false;
    if (const Glyph* g = cache.find(cp, found); found) return g;
    Glyph g = it->second;
    g.scale = scaleFor(size);
    // Only the advance is multiplied. The atlas rectangle and offsets stay in own-size pixels, so
    // whoever draws the glyph must apply scale: for a size 32 font at 16, scale is 0.5 and an
    // advance of 20 becomes 10.
    g.advance *= g.scale;
    return cache.put(cp, std::move(g));
}

// The first value is the size, the second the scaled baseline: own size 32 and base 26 give 16 and
// 13 at size 16, and 32 and 26 for a size below 1.
LineMetrics BitmapFont::metrics(int size) const {
    const float s = size < 1 ? 1.0f : scaleFor(size);
    return {static_cast<float>(size < 1 ? size_ : size), static_cast<float>(base_) * s};
}

}  // namespace text

// Layout per run (cached), colour symbols, the label's overflow and alignment, then one quad
// per visible glyph, placed through the label's world corners.
#include "platform/text/TextDrawer.h"

#include <cmath>

namespace text {

namespace {

// The label's enumerations, by value (gui::LabelOverflow, gui::LabelAlignment).
enum Overflow { kShrink = 0, kClamp = 1, kResizeFreely = 2 };
enum Alignment { kCenter = 2, kRight = 3 };

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour symbol at t[i]: its length (0 when there is none), and its colour unless it is the
// closing "[-]".
std::size_t parseSymbol(const std::string& t, std::size_t i, engine::Color& c, bool& closes) {
    if (t[i] != '[') return 0;
    if (t.compare(i, 3, "[-]") == 0) {
        closes = true;
        return 3;
    }
    for (std::size_t n : {std::size_t(6), std::size_t(8)}) {
        if (i + n + 1 >= t.size() || t[i + n + 1] != ']') continue;
        float ch[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t k = 0; k < n / 2 && ok; ++k) {
            const int hi = hexDigit(t[i + 1 + 2 * k]), lo = hexDigit(t[i + 2 + 2 * k]);
            ok = hi >= 0 && lo >= 0;
            ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) continue;
        c = {ch[0], ch[1], ch[2], ch[3]};
        closes = false;
        return n + 2;
    }
    return 0;
}

std::uint64_t hashOf(const Font* font, const gui::DrawText& t) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(t.text.data(), t.text.size());
    mix(&font, sizeof font);
    const int ints[5] = {t.fontSize, t.width, t.height, t.overflow, t.symbols ? 1 : 0};
    mix(ints, sizeof ints);
    const float floats[2] = {t.spacingX, t.spacingY};
    mix(floats, sizeof floats);
    return h;
}

bool sameKey(const gui::DrawText& a, const gui::DrawText& b) {
    return a.text == b.text && a.fontSize == b.fontSize && a.width == b.width &&
           a.height == b.height && a.overflow == b.overflow && a.symbols == b.symbols &&
           a.spacingX == b.spacingX && a.spacingY == b.spacingY;
}

}  // namespace

void TextDrawer::build(Entry& e, Font& font) {
    const gui::DrawText& t = e.key;
    e.printed.clear();
    e.runs.clear();
    std::vector<engine::Color> stack;
    for (std::size_t i = 0; i < t.text.size();) {
        engine::Color c;
        bool closes = false;
        if (std::size_t n = t.symbols ? parseSymbol(t.text, i, c, closes) : 0) {
            if (closes && !stack.empty()) stack.pop_back();
            if (!closes) stack.push_back(c);
            const auto at = static_cast<std::uint32_t>(e.printed.size());
            e.runs.push_back({at, stack.empty() ? engine::Color{} : stack.back(), !stack.empty()});
            i += n;
            continue;
        }
        e.printed += t.text[i++];
    }
    const bool boxed = t.width > 0 && t.overflow != kResizeFreely;
    LayoutRequest req{t.fontSize, t.spacingX, t.spacingY, boxed ? float(t.width) : 0.0f};
    layoutText(font, e.printed, req, e.layout);
    ++made_;
    // Shrinking keeps whole pixel sizes, so glyphs stay on the pixel grid.
    while (t.overflow == kShrink && boxed && req.fontSize > 1 &&
           (e.layout.height > float(t.height) + 1e-3f || e.layout.width > float(t.width) + 1e-3f)) {
        --req.fontSize;
        layoutText(font, e.printed, req, e.layout);
        ++made_;
    }
    e.shownLines = e.layout.lines.size();
    if (t.overflow == kClamp && t.height > 0) {
        std::size_t k = 0;
        while (k < e.layout.lines.size() &&
               float(k + 1) * e.layout.lineHeight + float(k) * t.spacingY <=
                   float(t.height) + 1e-3f)
            ++k;
        e.shownLines = k;
    }
}

TextDrawer::Entry& TextDrawer::entryFor(const gui::DrawText& t, Font& font) {
    Entry& e = cache_[hashOf(&font, t)];
    if (e.font != &font || !sameKey(e.key, t)) {
        e.font = &font;
        e.key = t;
        build(e, font);
    }
    e.lastUse = frame_;
    return e;
}

void TextDrawer::appendText(const gui::DrawItem& item, gui::DrawList& out) {
    const gui::DrawText& t = item.text;
    if (t.text.empty()) return;
    Font* font = fonts_.resolve(t.font);
    if (!font) return;
    const Entry& e = entryFor(t, *font);
    const TextLayout& L = e.layout;
    // Local toolkit units (x right, y down from the label's top-left) to world points.
    const engine::Vector3 origin = item.corners[1];
    engine::Vector3 ex{1, 0, 0}, ey{0, -1, 0};
    if (t.width > 0 && t.height > 0) {
        ex = (item.corners[2] - item.corners[1]) / float(t.width);
        ey = (item.corners[0] - item.corners[1]) / float(t.height);
    }
    auto world = [&](float x, float y) { return origin + ex * x + ey * y; };
    std::size_t run = 0;
    engine::Color runColor;
    bool coloured = false;
    for (std::size_t li = 0; li < e.shownLines; ++li) {
        const TextLine& line = L.lines[li];
        float shift = 0.0f;
        if (t.width > 0 && t.alignment == kCenter)
            shift = std::floor((float(t.width) - line.width) / 2);
        if (t.width > 0 && t.alignment == kRight) shift = float(t.width) - line.width;
        const float base = std::round(L.baseline(static_cast<int>(li)));
        for (std::size_t gi = line.first; gi < line.first + line.count; ++gi) {
            const PlacedGlyph& p = L.glyphs[gi];
            while (run < e.runs.size() && e.runs[run].offset <= p.offset) {
                runColor = e.runs[run].color;
                coloured = e.runs[run].coloured;
                ++run;
            }
            const Glyph& g = *p.glyph;
            if (g.width == 0 || !g.page) continue;
            const float x0 = std::round(shift + p.x) + float(g.left) * g.scale;
            const float y0 = base - float(g.top) * g.scale;
            const float x1 = x0 + float(g.width) * g.scale, y1 = y0 + float(g.height) * g.scale;
            gui::DrawItem& q = out.items.emplace_back();
            q.corners = {world(x0, y1), world(x0, y0), world(x1, y0), world(x1, y1)};
            const float pw = float(g.page->width()), ph = float(g.page->height());
            const float u0 = float(g.atlasX) / pw, u1 = float(g.atlasX + g.width) / pw;
            const float vt = 1.0f - float(g.atlasY) / ph,
                        vb = 1.0f - float(g.atlasY + g.height) / ph;
            q.uv = {engine::Vector2{u0, vb}, engine::Vector2{u0, vt}, engine::Vector2{u1, vt},
                    engine::Vector2{u1, vb}};
            q.texture = g.page;
            q.color = item.color;
            if (coloured) q.color = {runColor.r, runColor.g, runColor.b, item.color.a * runColor.a};
            q.clipMin = item.clipMin;
            q.clipMax = item.clipMax;
            q.clipped = item.clipped;
            q.panelDepth = item.panelDepth;
            q.widgetDepth = item.widgetDepth;
        }
    }
}

void TextDrawer::expand(const gui::DrawList& in, gui::DrawList& out) {
    ++frame_;
    out.items.clear();
    for (const gui::DrawItem& item : in.items) {
        if (item.kind == gui::DrawKind::text)
            appendText(item, out);
        else
            out.items.push_back(item);
    }
    if (cache_.size() > kKeptLayouts)
        std::erase_if(cache_, [this](const auto& kv) { return kv.second.lastUse < frame_; });
}

}  // namespace text

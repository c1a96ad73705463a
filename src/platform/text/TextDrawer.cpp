// Layout per run (cached with its glyph quads), colour symbols, the label's overflow and
// alignment, then the quads placed through the label's world corners.
#include "platform/text/TextDrawer.h"

#include <algorithm>
#include <cmath>

namespace text {

namespace {

// The label's enumerations, by value (gui::LabelOverflow, gui::LabelAlignment).
enum Overflow { kShrink = 0, kClamp = 1, kResizeFreely = 2 };
// Any other value leaves lines at the left edge.
enum Alignment { kCenter = 2, kRight = 3, kJustified = 4 };
// Bit flags: 3 is bold and italic together.
enum Style { kBold = 1, kItalic = 2 };

// How far a synthetic italic leans: x moves this much per unit above the baseline.
constexpr float kItalicSlant = 0.2f;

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
    // Six digits, or eight with alpha. For "[FF8000]" the closing bracket must be at i + 7; the
    // loop reads 255, 128 and 0, alpha stays 1, and the length returned is 8. Anything that does
    // not match is printed as ordinary text.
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

// Covers the font and the fields sameKey() compares, so equal labels meet in one cache entry. Two
// different labels with the same hash would share an entry too; entryFor() compares the full key
// and rebuilds in that case.
std::uint64_t hashOf(const Font* font, const gui::DrawText& t) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(t.text.data(), t.text.size());
    mix(&font, sizeof font);
    const int ints[8] = {t.fontSize,  t.width,           t.height,    t.overflow,
                         t.alignment, t.symbols ? 1 : 0, t.fontStyle, t.gradient ? 1 : 0};
    mix(ints, sizeof ints);
    const float floats[2] = {t.spacingX, t.spacingY};
    mix(floats, sizeof floats);
    if (t.gradient) {
        mix(&t.gradientTop, sizeof t.gradientTop);
        mix(&t.gradientBottom, sizeof t.gradientBottom);
    }
    return h;
}

// Compares what the layout and its quads depend on. Position, item colour and clipping are left
// out because write() applies them, so a label that moves or fades keeps its layout. The font name
// is also left out: entryFor() compares the resolved font instead.
bool sameKey(const gui::DrawText& a, const gui::DrawText& b) {
    return a.text == b.text && a.fontSize == b.fontSize && a.width == b.width &&
           a.height == b.height && a.overflow == b.overflow && a.alignment == b.alignment &&
           a.symbols == b.symbols && a.spacingX == b.spacingX && a.spacingY == b.spacingY &&
           a.fontStyle == b.fontStyle && a.gradient == b.gradient &&
           (!a.gradient ||
            (a.gradientTop == b.gradientTop && a.gradientBottom == b.gradientBottom));
}

// Lets expand() leave an item alone when the output list already holds an equal one.
bool sameQuad(const gui::DrawItem& a, const gui::DrawItem& b) {
    for (std::size_t i = 0; i < 4; ++i)
        if (!a.corners[i].exactlyEquals(b.corners[i]) || !a.uv[i].exactlyEquals(b.uv[i]))
            return false;
    return a.kind == b.kind && a.texture == b.texture && a.color == b.color &&
           a.clipped == b.clipped && a.clipMin.exactlyEquals(b.clipMin) &&
           a.clipMax.exactlyEquals(b.clipMax) && a.panelDepth == b.panelDepth &&
           a.widgetDepth == b.widgetDepth && a.text.text == b.text.text;
}

// `at` must not be past the end by more than one step, so that an appended item lands exactly
// there. The reference lasts only until the next append, which may move the items.
gui::DrawItem& slot(gui::DrawList& out, std::size_t at) {
    return at < out.items.size() ? out.items[at] : out.items.emplace_back();
}

}  // namespace

// Looks only at what write() takes from the item besides its text; place() covers the text through
// the entry and its serial.
bool TextDrawer::Placement::same(const gui::DrawItem& item) const {
    for (std::size_t i = 0; i < 4; ++i)
        if (!corners[i].exactlyEquals(item.corners[i])) return false;
    return color == item.color && clipped == item.clipped && clipMin.exactlyEquals(item.clipMin) &&
           clipMax.exactlyEquals(item.clipMax) && panelDepth == item.panelDepth &&
           widgetDepth == item.widgetDepth;
}

void TextDrawer::Placement::take(const gui::DrawItem& item) {
    corners = item.corners;
    color = item.color;
    clipMin = item.clipMin;
    clipMax = item.clipMax;
    clipped = item.clipped;
    panelDepth = item.panelDepth;
    widgetDepth = item.widgetDepth;
}

// Needs e.key set beforehand. Each step feeds the next: symbols are stripped into printed text and
// colour runs, the text is laid out and shrunk or clamped, and the quads are made from the result.
void TextDrawer::build(Entry& e, Font& font) {
    const gui::DrawText& t = e.key;
    // Taken first: glyphs asked for below may start the atlas over only at a later trim().
    e.generation = font.generation();
    // A fresh number for each build lets place() notice that an entry at the same address now
    // holds different quads.
    e.serial = ++serials_;
    e.printed.clear();
    e.runs.clear();
    std::vector<engine::Color> stack;
    for (std::size_t i = 0; i < t.text.size();) {
        engine::Color c;
        bool closes = false;
        if (std::size_t n = t.symbols ? parseSymbol(t.text, i, c, closes) : 0) {
            // Symbols nest: in "[FF0000]a[00FF00]b[-]c" the letters are red, green and red again.
            // A "[-]" with nothing open changes no colour but is still removed from the text.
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
        // Counts the whole lines that fit, with spacing only between them. At height 50, line
        // height 20 and spacing 4, the lines end at 20, 44 and 68, so two are shown. The result is
        // 0 when even the first is too tall.
        std::size_t k = 0;
        while (k < e.layout.lines.size() &&
               float(k + 1) * e.layout.lineHeight + float(k) * t.spacingY <=
                   float(t.height) + 1e-3f)
            ++k;
        e.shownLines = k;
    }
    makeQuads(e);
}

namespace {

// Whether line `li` ends because it wrapped (a justified line then spans the width), rather
// than at a line break or the end of the text.
bool wraps(const std::string& printed, const TextLayout& L, std::size_t li) {
    if (li + 1 >= L.lines.size()) return false;
    const TextLine &line = L.lines[li], &next = L.lines[li + 1];
    if (line.count == 0 || next.count == 0) return false;
    const std::size_t from = L.glyphs[line.first + line.count - 1].offset;
    const std::size_t to = L.glyphs[next.first].offset;
    // Offsets index the printed text, so a newline found from this line's last glyph up to the
    // next line's first one means a real break.
    const std::size_t nl = printed.find('\n', from);
    return nl == std::string::npos || nl >= to;
}

engine::Color mix(engine::Color a, engine::Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
            a.a + (b.a - a.a) * k};
}

}  // namespace

void TextDrawer::emit(std::vector<Quad>& out, const Quad& q, const gui::DrawText& t, float lineTop,
                      float lineHeight) {
    // `q` must not be an element of `out`, since adding strips may move the elements while `q` is
    // still being read.
    if (!t.gradient || lineHeight <= 0.0f || q.y1 <= q.y0) {
        out.push_back(q);
        return;
    }
    // One strip per unit row, each with the gradient's colour at its centre: what shading from
    // the line's top edge to its bottom edge gives an upright glyph, row by row.
    auto along = [&q](float y) { return (y - q.y0) / (q.y1 - q.y0); };
    // A quad from 3.5 to 6 gives strips 3.5 to 4.5, 4.5 to 5.5 and 5.5 to 6.
    for (float ya = q.y0; ya < q.y1; ya += 1.0f) {
        const float yb = std::min(ya + 1.0f, q.y1);
        Quad& s = out.emplace_back(q);
        s.y0 = ya;
        s.y1 = yb;
        // v1 belongs to the top edge and v0 to the bottom. Neighbouring strips compute their
        // shared edge from the same y, so texture and slant continue across it.
        s.v1 = q.v1 + (q.v0 - q.v1) * along(ya);
        s.v0 = q.v1 + (q.v0 - q.v1) * along(yb);
        s.dxTop = q.dxTop + (q.dxBottom - q.dxTop) * along(ya);
        s.dxBottom = q.dxTop + (q.dxBottom - q.dxTop) * along(yb);
        const float k = std::clamp(((ya + yb) / 2 - lineTop) / lineHeight, 0.0f, 1.0f);
        s.shade = mix(t.gradientTop, t.gradientBottom, k);
        s.shaded = true;
    }
}

// Works in label units, y down from the top-left, and only for the lines build() decided to show.
// Placement in the world and the item's own colour are left to write(), so these quads can serve
// many frames.
void TextDrawer::makeQuads(Entry& e) {
    const gui::DrawText& t = e.key;
    const TextLayout& L = e.layout;
    e.quads.clear();
    const bool bold = (t.fontStyle & kBold) != 0, italic = (t.fontStyle & kItalic) != 0;
    // A synthetic bold draws every glyph a second time this far to the right.
    const float boldShift = std::max(1.0f, std::round(float(L.fontSize) / 20.0f));
    // Runs are walked once, forwards, across all lines, which relies on glyph offsets rising from
    // glyph to glyph.
    std::size_t run = 0;
    engine::Color runColor;
    bool coloured = false;
    for (std::size_t li = 0; li < e.shownLines; ++li) {
        const TextLine& line = L.lines[li];
        float shift = 0.0f, gap = 0.0f;
        if (t.width > 0 && t.alignment == kCenter)
            shift = std::floor((float(t.width) - line.width) / 2);
        if (t.width > 0 && t.alignment == kRight) shift = float(t.width) - line.width;
        if (t.width > 0 && t.alignment == kJustified && wraps(e.printed, L, li)) {
            // The last glyph that draws (counted from the line's first) ends at the width.
            std::size_t last = 0;
            float end = 0.0f;
            for (std::size_t gi = line.first; gi < line.first + line.count; ++gi) {
                const PlacedGlyph& p = L.glyphs[gi];
                // Trailing spaces do not count towards the end of the line, but spaces before the
                // last drawn glyph do receive a gap.
                if (p.glyph->width == 0) continue;
                last = gi - line.first;
                end = p.x + float(p.glyph->left + p.glyph->width) * p.glyph->scale;
            }
            // With width 100, end 88 and last 6, the gap is 2; glyph 6 then moves by 12 and ends
            // at 100. If only the first glyph draws, there is nothing to spread and the gap stays
            // 0.
            if (last > 0) gap = std::max(0.0f, (float(t.width) - end) / float(last));
        }
        const float base = std::round(L.baseline(static_cast<int>(li)));
        const float lineTop = float(li) * (L.lineHeight + L.spacingY);
        for (std::size_t gi = line.first; gi < line.first + line.count; ++gi) {
            const PlacedGlyph& p = L.glyphs[gi];
            // Adjacent symbols give runs with the same offset; the loop passes them all and the
            // last one counts.
            while (run < e.runs.size() && e.runs[run].offset <= p.offset) {
                runColor = e.runs[run].color;
                coloured = e.runs[run].coloured;
                ++run;
            }
            const Glyph& g = *p.glyph;
            if (g.width == 0 || !g.page) continue;
            Quad q;
            // The pen is rounded before the bearing is added, so at scale 1 the quad's edges fall
            // on whole units.
            q.x0 = std::round(shift + p.x + gap * float(gi - line.first)) + float(g.left) * g.scale;
            q.y0 = base - float(g.top) * g.scale;
            q.x1 = q.x0 + float(g.width) * g.scale;
            q.y1 = q.y0 + float(g.height) * g.scale;
            const float pw = float(g.page->width()), ph = float(g.page->height());
            q.u0 = float(g.atlasX) / pw;
            q.u1 = float(g.atlasX + g.width) / pw;
            // Atlas rows count downwards while v counts upwards: a glyph at row 128 of a 512 page
            // has its top at v = 0.75.
            q.v1 = 1.0f - float(g.atlasY) / ph;
            q.v0 = 1.0f - float(g.atlasY + g.height) / ph;
            q.page = g.page;
            q.color = runColor;
            q.coloured = coloured;
            if (italic) {
                // Measured from the baseline: an edge 10 above it moves 2 to the right, and an
                // edge 5 below it moves 1 to the left.
                q.dxTop = (base - q.y0) * kItalicSlant;
                q.dxBottom = (base - q.y1) * kItalicSlant;
            }
            emit(e.quads, q, t, lineTop, L.lineHeight);
            if (bold) {
                q.x0 += boldShift;
                q.x1 += boldShift;
                emit(e.quads, q, t, lineTop, L.lineHeight);
            }
        }
    }
}

// Trying `last` first spares an unchanged label the hashing. A changed generation forces a rebuild
// even when the key is equal, because the entry's glyph pointers and atlas coordinates belong to
// an atlas that was started over.
TextDrawer::Entry* TextDrawer::entryFor(const gui::DrawText& t, Font& font, Entry* last) {
    Entry* e =
        last && last->font == &font && sameKey(last->key, t) ? last : &cache_[hashOf(&font, t)];
    if (e->font != &font || e->generation != font.generation() || !sameKey(e->key, t)) {
        e->font = &font;
        e->key = t;
        build(*e, font);
    }
    // Marks the entry as in use, which keeps it through the sweep at the end of expand().
    e->lastUse = frame_;
    return e;
}

void TextDrawer::write(const Entry& e, const gui::DrawItem& item, gui::DrawList& out,
                       std::size_t at) {
    const gui::DrawText& t = item.text;
    // Label units (x right, y down from the label's top-left) to world points.
    const engine::Vector3 origin = item.corners[1];
    // Without a full size to scale by, one label unit is one world unit, with y flipped.
    engine::Vector3 ex{1, 0, 0}, ey{0, -1, 0};
    if (t.width > 0 && t.height > 0) {
        // A label 200 wide whose top corners are 100 apart gets 0.5 world units per label unit.
        // Using the corners' differences carries rotation and skew along.
        ex = (item.corners[2] - item.corners[1]) / float(t.width);
        ey = (item.corners[0] - item.corners[1]) / float(t.height);
    }
    auto world = [&](float x, float y) { return origin + ex * x + ey * y; };
    for (const Quad& q : e.quads) {
        gui::DrawItem& d = slot(out, at++);
        d.kind = gui::DrawKind::quad;
        // Bottom-left, top-left, top-right, bottom-right; the uv list below must keep the same
        // order.
        d.corners = {world(q.x0 + q.dxBottom, q.y1), world(q.x0 + q.dxTop, q.y0),
                     world(q.x1 + q.dxTop, q.y0), world(q.x1 + q.dxBottom, q.y1)};
        d.uv = {engine::Vector2{q.u0, q.v0}, engine::Vector2{q.u0, q.v1},
                engine::Vector2{q.u1, q.v1}, engine::Vector2{q.u1, q.v0}};
        if (d.texture != q.page) d.texture = q.page;
        d.color = item.color;
        // A symbol replaces the item's red, green and blue but multiplies its alpha, so a fading
        // label fades its coloured parts as well.
        if (q.coloured) d.color = {q.color.r, q.color.g, q.color.b, item.color.a * q.color.a};
        if (q.shaded)
            d.color = {d.color.r * q.shade.r, d.color.g * q.shade.g, d.color.b * q.shade.b,
                       d.color.a * q.shade.a};
        d.clipMin = item.clipMin;
        d.clipMax = item.clipMax;
        d.clipped = item.clipped;
        d.panelDepth = item.panelDepth;
        d.widgetDepth = item.widgetDepth;
        // A reused slot may still carry the text of an item copied there earlier.
        if (!d.text.text.empty()) d.text = {};
    }
    written_ += e.quads.size();
}

// Adds one label's quads at the end of `out`, sharing the layout cache with expand() but keeping
// no placement and trimming no fonts.
void TextDrawer::appendText(const gui::DrawItem& item, gui::DrawList& out) {
    if (item.text.text.empty()) return;
    Font* font = fonts_.resolve(item.text.font);
    if (!font) return;
    write(*entryFor(item.text, *font, nullptr), item, out, out.items.size());
}

void TextDrawer::place(const gui::DrawItem& item, gui::DrawList& out, std::size_t& at,
                       std::size_t index, bool kept) {
    if (index == placed_.size()) placed_.emplace_back();
    Placement& p = placed_[index];
    Font* font = item.text.text.empty() ? nullptr : fonts_.resolve(item.text.font);
    if (!font) {
        // The placement is cleared so that text appearing here later cannot match what was
        // recorded before.
        p = {};
        p.begin = at;
        return;
    }
    Entry* e = entryFor(item.text, *font, p.entry);
    const std::size_t n = e->quads.size();
    // The quads already in `out` can stay only if the list is untouched, the entry has not been
    // rebuilt, the item looks the same and the position matches. The position fails, for example,
    // when an earlier label gained a glyph and pushed this one along.
    if (!(kept && p.entry == e && p.serial == e->serial && p.begin == at && p.same(item))) {
        write(*e, item, out, at);
        p.entry = e;
        p.serial = e->serial;
        p.begin = at;
        p.take(item);
    }
    // Advances even when nothing was written, since the quads from the last call occupy those
    // slots.
    at += n;
}

void TextDrawer::expand(const gui::DrawList& in, gui::DrawList& out) {
    ++frame_;
    // Must come before any lookup of this frame: trimming may drop glyphs, and entryFor() then
    // sees the new generation and rebuilds.
    fonts_.trim();
    // What `out` holds is ours from the last call only when it is that very list, unchanged.
    const bool kept =
        &out == lastOut_ && out.items.data() == lastData_ && out.items.size() == lastSize_;
    // Placements describe slots of the previous list and mean nothing for another one.
    if (!kept) placed_.clear();
    std::size_t at = 0, texts = 0;
    for (const gui::DrawItem& item : in.items) {
        if (item.kind == gui::DrawKind::text) {
            place(item, out, at, texts++, kept);
            continue;
        }
        if (at < out.items.size()) {
            if (!sameQuad(out.items[at], item)) out.items[at] = item;
        } else {
            out.items.push_back(item);
        }
        ++at;
    }
    // Cuts off what a longer previous frame left behind the last item written.
    out.items.erase(out.items.begin() + static_cast<std::ptrdiff_t>(at), out.items.end());
    // Forgets labels beyond this frame's count, so no placement keeps an entry pointer that the
    // sweep below could invalidate.
    placed_.resize(texts);
    lastOut_ = &out;
    lastData_ = out.items.data();
    lastSize_ = out.items.size();
    // Every placement left points at an entry used in this frame, which the sweep keeps.
    if (cache_.size() > kKeptLayouts)
        std::erase_if(cache_, [this](const auto& kv) { return kv.second.lastUse < frame_; });
}

}  // namespace text

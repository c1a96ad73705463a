// Greedy line breaking: a line takes glyphs until the next would pass the width, then breaks
// at its last opportunity (after a space, before or after a CJK character) or right there.
#include "platform/text/TextLayout.h"

#include <algorithm>

#include "platform/gui/TextMeasurer.h"

namespace text {

namespace {

bool isSpace(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == 0x3000;
}

// Scripts written without spaces may break between any two characters.
bool breaksAround(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

const Glyph* glyphOrFallback(Font& font, char32_t cp, int size) {
    if (const Glyph* g = font.glyph(cp, size)) return g;
    if (const Glyph* g = font.glyph(0xFFFD, size)) return g;
    return font.glyph(U'?', size);
}

struct Breaker {
    TextLayout& out;
    const LayoutRequest& req;
    std::vector<char32_t>& cps;  // code points of the glyphs, index for index
    std::size_t lineStart = 0;
    std::size_t lastBreak = 0;  // a new line may start here (0: none yet on this line)
    float pen = 0.0f;

    float end(std::size_t i) const { return out.glyphs[i].x + out.glyphs[i].glyph->advance; }

    void finishLine(std::size_t stop) {
        TextLine line{lineStart, stop - lineStart, 0.0f};
        for (std::size_t i = stop; i > lineStart; --i)
            if (!isSpace(cps[i - 1])) {
                line.width = end(i - 1);
                break;
            }
        out.width = std::max(out.width, line.width);
        out.lines.push_back(line);
        lineStart = stop;
        lastBreak = 0;
        pen = 0.0f;
    }

    // Moves glyphs from `from` on to a fresh line, placed again from its start.
    void wrapAt(std::size_t from) {
        finishLine(from);
        const int line = static_cast<int>(out.lines.size());
        for (std::size_t i = from; i < out.glyphs.size(); ++i) {
            if (i > from) pen += req.spacingX;
            out.glyphs[i].x = pen;
            out.glyphs[i].line = line;
            pen += out.glyphs[i].glyph->advance;
        }
    }

    void add(char32_t cp, const Glyph* g, std::uint32_t offset) {
        const std::size_t i = out.glyphs.size();
        const bool first = i == lineStart;
        const float x = first ? 0.0f : pen + req.spacingX;
        if (req.maxWidth > 0 && !first && !isSpace(cp) && x + g->advance > req.maxWidth + 1e-3f) {
            if (breaksAround(cp)) lastBreak = i;
            wrapAt(lastBreak > lineStart ? lastBreak : i);
        }
        const std::size_t at = out.glyphs.size();
        const float px = at == lineStart ? 0.0f : pen + req.spacingX;
        out.glyphs.push_back({g, px, static_cast<int>(out.lines.size()), offset});
        cps.push_back(cp);
        pen = px + g->advance;
        if (isSpace(cp) || breaksAround(cp)) lastBreak = at + 1;
    }
};

}  // namespace

void layoutText(Font& font, std::string_view text, const LayoutRequest& req, TextLayout& out) {
    out.glyphs.clear();
    out.lines.clear();
    out.width = 0.0f;
    const int size = req.fontSize < 1 ? 1 : req.fontSize;
    const LineMetrics m = font.metrics(size);
    out.lineHeight = m.lineHeight;
    out.ascent = m.ascent;
    out.fontSize = size;
    out.spacingY = req.spacingY;
    thread_local std::vector<char32_t> cps;
    cps.clear();
    Breaker b{out, req, cps};
    for (std::size_t i = 0; i < text.size();) {
        const auto offset = static_cast<std::uint32_t>(i);
        const char32_t cp = gui::nextCodePoint(text, i);
        if (cp == U'\n') {
            b.finishLine(out.glyphs.size());
            continue;
        }
        if (cp == U'\r') continue;
        if (const Glyph* g = glyphOrFallback(font, cp, size)) b.add(cp, g, offset);
    }
    b.finishLine(out.glyphs.size());
    const float n = static_cast<float>(out.lines.size());
    out.height = n * out.lineHeight + (n - 1) * req.spacingY;
}

}  // namespace text

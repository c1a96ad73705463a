// The program table, the built-in drawing programs and the plain picture copy.
#include <cstring>
#include <vector>

#include "platform/render/PassProgram.h"
#include "platform/render/PixelMath.h"
#include "platform/render/Resample.h"

namespace render {

// Fills a table keyed by program name, then pass number, with the draw settings of the built-in
// programs, and looks entries up in it. The constructor adds its own entries as pass 0, then hands
// itself to addScreenEffectProgram; find and has only read. copyPicture does not use the table: it
// fills a target from a texture, resampling when the sizes differ.
ProgramLibrary::ProgramLibrary() {
    add("Tavrin/Unlit", 0, {});
    PassProgram transparent;
    transparent.draw.blend = Blend::alpha;
    // A blended surface that wrote depth would hide whatever is drawn later behind it.
    transparent.draw.depthWrite = false;
    add("Tavrin/Transparent", 0, transparent);
    add("Tavrin/Sprite", 0, transparent);
    PassProgram additive = transparent;
    additive.draw.blend = Blend::additive;
    add("Tavrin/Additive", 0, additive);
    // Samples the screen picture grabbed after opaque geometry, moved by the red and green of
    // its own texture.
    PassProgram distortion;
    distortion.draw.depthWrite = false;
    distortion.draw.screenTexture = "_ScreenPerturbationTexture";
    distortion.draw.distortion = "_Distortion";
    add("Tavrin/HeatDistortion", 0, distortion);
    addScreenEffectProgram(*this);
}

void ProgramLibrary::add(std::string program, int pass, PassProgram p) {
    // Adding the same name and pass again replaces the earlier entry.
    passes_[std::move(program)][pass] = p;
}

// Null when either the name or the pass is unknown; otherwise points at the table's own entry, not
// a copy.
const PassProgram* ProgramLibrary::find(std::string_view program, int pass) const {
    auto it = passes_.find(program);
    if (it == passes_.end()) return nullptr;
    auto p = it->second.find(pass);
    return p == it->second.end() ? nullptr : &p->second;
}

// True if the name has a pass of any number, so find can still return null for a particular one.
bool ProgramLibrary::has(std::string_view program) const {
    auto it = passes_.find(program);
    return it != passes_.end() && !it->second.empty();
}

void copyPicture(const engine::Texture& src, RenderTexture& dest) {
    dest.create();
    const engine::Image& s = src.image();
    engine::Image& d = dest.image();
    // A source without pixels clears the target to zero, alpha included, so no earlier picture
    // stays behind.
    if (s.pixels.empty()) {
        std::memset(d.pixels.data(), 0, d.pixels.size());
        return;
    }
    if (s.width == d.width && s.height == d.height) {
        std::memcpy(d.pixels.data(), s.pixels.data(), d.pixels.size());
        return;
    }
    // The destination's filter mode decides the sampling; the source's is not consulted.
    const bool bilinear = dest.filter() == FilterMode::bilinear;
    forEachPixel(s, dest, [&](int fx, int fy) {
        return bilinear ? px::bilinear(s, fx, fy) : px::nearest(s, fx, fy);
    });
}

}  // namespace render

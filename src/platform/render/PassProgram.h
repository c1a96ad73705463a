// Pass programs: the C++ functions that stand in for shader passes, keyed by the shader's
// program name and the pass number. A pass can copy a whole picture (a blit) and describes
// how geometry drawn with it is shaded and blended.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/Texture.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Raster.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderValues.h"

namespace render {

struct BlitArgs {
    const engine::Texture& src;
    RenderTexture& dest;
    ValueLookup values;
    // Tap offsets in source pixels for multi-tap passes (empty for ordinary blits).
    std::span<const engine::Vector2> taps;
};
using BlitFn = void (*)(const BlitArgs&);

// How geometry drawn with a pass is shaded: its texture and colour come from the named
// properties; a screen texture makes it a distortion pass.
struct DrawPass {
    Blend blend = Blend::opaque;
    DepthTest depthTest = DepthTest::lessEqual;
    bool depthWrite = true;
    const char* texture = "_MainTex";
    const char* color = "_Color";
    const char* screenTexture = nullptr;
    const char* distortion = nullptr;
};

struct PassProgram {
    BlitFn blit = nullptr;  // nullptr: blits with this pass copy the picture unchanged
    DrawPass draw;
};

class ProgramLibrary {
public:
    // Built-in programs: "Tavrin/Unlit", "Tavrin/Transparent", "Tavrin/Additive",
    // "Tavrin/Sprite", "Tavrin/ScreenEffect" (six passes), "Tavrin/HeatDistortion".
    ProgramLibrary();
    void add(std::string program, int pass, PassProgram p);
    const PassProgram* find(std::string_view program, int pass) const;
    // A shader is supported when its program has at least one pass here.
    bool has(std::string_view program) const;

private:
    // By program name (looked up without making a string), then pass number.
    std::map<std::string, std::map<int, PassProgram>, std::less<>> passes_;
};

// The plain copy every blit without a program uses: scaled with the destination's filter.
void copyPicture(const engine::Texture& src, RenderTexture& dest);

// Registers the six screen-effect passes (bloom, blurs, composite) under "Tavrin/ScreenEffect".
void addScreenEffectProgram(ProgramLibrary& lib);

}  // namespace render

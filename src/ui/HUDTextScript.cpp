// HUDText for scripts: Add, the label settings entries get, the curves and the font property.
#include "platform/script/LuaApi.h"
#include "platform/script/Registry.h"
#include "platform/script/Value.h"
#include "ui/HUDText.h"
#include "ui/UiScript.h"

namespace ui {

namespace {

// obj is any value; its text form is the one Lua's tostring gives.
void add(HUDText* self, lua_State* L, const script::Value& obj, engine::Color c, float stay) {
    // Stays without a value for nil, which makes Add leave the label's text alone and skip the
    // sort; an empty string would instead clear the text.
    std::optional<std::string> text;
    if (!obj.isNil()) {
        // The function goes on the stack before its argument; lua_call removes both and leaves one
        // result, which the lua_pop below takes off again. An error raised by tostring leaves this
        // function before Add has run.
        lua_getglobal(L, "tostring");
        obj.push(L);
        lua_call(L, 1, 1);
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        // The characters belong to Lua, so they are copied before the pop; passing n keeps any
        // zero bytes inside the text.
        text = s ? std::string(s, n) : std::string();
        lua_pop(L, 1);
    }
    self->Add(text, c, stay);
}

}  // namespace

// Binds the fields directly, except for the font choice and isVisible, which go through methods.
// The field font is not published.
void registerHUDText(script::Registry& r) {
    using H = HUDText;
    // trueTypeFont wins over bitmapFont, so a bitmapFont written directly shows only while
    // trueTypeFont is empty, whereas writing ambigiousFont clears the one not chosen. The style,
    // gradient and effect fields reach only labels made afterwards.
    r.cls<H>("HUDText", "Texts floating over a character, made of labels it adds")
        .base<engine::Component>()
        .component()
        .addable()
        .method<&add>("Add", "Shows (obj, colour, stayDuration): obj's text in that colour")
        .variable<&H::yDis>("yDis", "Stacking factor (times scale and font size)")
        .variable<&H::positionYMaxs>("positionYMaxs", "Rise amplitudes, one picked per entry")
        .variable<&H::positionXMaxs>("positionXMaxs", "Sideways amplitudes, same index")
        .variable<&H::bitmapFont>("bitmapFont", "Bitmap font name of new entries")
        .variable<&H::trueTypeFont>("trueTypeFont", "Dynamic font name of new entries")
        .variable<&H::fontSize>("fontSize", "Font size of new entries")
        .variable<&H::fontStyle>("fontStyle", "Font style of new labels")
        .variable<&H::applyGradient>("applyGradient", "New labels draw a gradient")
        .variable<&H::gradientTop>("gradientTop", "Gradient colour at the top")
        .variable<&H::gradienBottom>("gradienBottom", "Gradient colour at the bottom")
        .variable<&H::effect>("effect", "Label effect of new labels (none, shadow, outline)")
        .variable<&H::effectColor>("effectColor", "Colour of the label effect")
        .variable<&H::effectDistance>("effectDistance", "Offset of the label effect")
        .variable<&H::offsetCurve>("offsetCurve", "Rise over normalised time")
        .variable<&H::horizontalCurve>("horizontalCurve", "Sideways drift over normalised time")
        .variable<&H::alphaCurve>("alphaCurve", "Opacity over normalised time")
        .variable<&H::scaleCurve>("scaleCurve", "Size over normalised time")
        .readOnly<&H::isVisible>("isVisible", "Some entry is alive")
        .property<&H::ambigiousFont, &H::setAmbigiousFont>(
            "ambigiousFont", "The font in use; writing sorts it into bitmap or dynamic")
        .end();
}

}  // namespace ui

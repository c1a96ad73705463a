// The desktop window on SDL2: an input driver that drains the window's events at the start of
// each frame, and a callback after each frame that copies the back buffer to the window.
#include "platform/render/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputDriver.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/Screen.h"
#include "platform/render/RenderSystem.h"

namespace render {

namespace {

using engine::KeyCode;

// Shows the engine's back buffer in an SDL window and turns SDL events into engine input, focus,
// pause and quit requests. DesktopWindow::open starts SDL video, creates the window and its
// renderer, and hands both to an SdlWindow, which owns them from then on. Its constructor
// registers two hooks with the engine: a WindowInput driver whose feed polls SDL and passes the
// events to handle, and an AfterFrame callback that runs present. Both hooks refer back to the
// window, so its destructor detaches them before it frees the SDL objects.
KeyCode keyOf(SDL_Keycode k) {
    // Letters, digits and function keys are mapped by offset, which needs KeyCode to number each
    // of these groups consecutively, as SDL does: SDLK_c is SDLK_a + 2 and becomes KeyCode::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(int(KeyCode::Digit0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(int(KeyCode::F1) + (k - SDLK_F1));
    static const std::map<SDL_Keycode, KeyCode> kOthers = {
        {SDLK_UP, KeyCode::ArrowUp},          {SDLK_DOWN, KeyCode::ArrowDown},
        {SDLK_LEFT, KeyCode::ArrowLeft},      {SDLK_RIGHT, KeyCode::ArrowRight},
        {SDLK_SPACE, KeyCode::Space},         {SDLK_RETURN, KeyCode::Return},
        {SDLK_ESCAPE, KeyCode::Escape},       {SDLK_TAB, KeyCode::Tab},
        {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_DELETE, KeyCode::Delete},
        {SDLK_LSHIFT, KeyCode::LeftShift},    {SDLK_RSHIFT, KeyCode::RightShift},
        {SDLK_LCTRL, KeyCode::LeftControl},   {SDLK_RCTRL, KeyCode::RightControl},
        {SDLK_LALT, KeyCode::LeftAlt},        {SDLK_RALT, KeyCode::RightAlt},
    };
    auto it = kOthers.find(k);
    // A key outside the ranges and the table becomes None, which handle drops.
    return it == kOthers.end() ? KeyCode::None : it->second;
}

int buttonOf(Uint8 b) {
    // SDL counts left, middle, right; the engine side here uses 0 for left, 1 for right and 2 for
    // middle, with 3 for anything else.
    return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : 3;
}

class SdlWindow;

// Drains the window's events into Input during Input::update, so a frame sees them in the
// same order a device would deliver them.
class WindowInput final : public engine::InputDriver {
public:
    explicit WindowInput(SdlWindow& w) : window_(w) {}
    void feed(engine::Input& input, std::int64_t frame) override;

private:
    // Not owned: the window installs this driver and takes it out again in its own destructor.
    SdlWindow& window_;
};

class SdlWindow final : public DesktopWindow {
public:
    SdlWindow(engine::Engine& e, SDL_Window* w, SDL_Renderer* r)
        : engine_(e), window_(w), renderer_(r) {
        // The callback captures this, so its id is kept for the destructor to remove it.
        present_ = e.addFrameCallback(engine::FramePhase::AfterFrame, [this] { present(); });
        e.input().setDriver(std::make_shared<WindowInput>(*this));
    }
    // The order matters: the hooks go first so that no frame reaches a dying window, then the
    // texture before the renderer that made it, the renderer before its window, and last the video
    // subsystem that open started.
    ~SdlWindow() override {
        engine_.removeFrameCallback(present_);
        engine_.input().setDriver(nullptr);
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    long presented() const override { return presented_; }

    void handle(engine::Input& input, const SDL_Event& ev) {
        const int h = engine_.screen().height(), w = engine_.screen().width();
        // Engine screen points count from the bottom-left; the window's from the top-left.
        auto point = [h](float x, float y) {
            // Flips y against the screen height: at height 600, a window y of 0 becomes 600 and
            // 599 becomes 1.
            return engine::Vector2{x, static_cast<float>(h) - y};
        };
        switch (ev.type) {
            case SDL_QUIT:
                engine_.requestQuit(0);
                break;
            case SDL_MOUSEMOTION:
                // SDL also reports touches as mouse events under this id. They are skipped here
                // and for buttons, or one finger would arrive both as a touch and as a mouse.
                if (ev.motion.which != SDL_TOUCH_MOUSEID)
                    input.setMousePosition(point(float(ev.motion.x), float(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                // The position is set before the button changes, so the press or release is seen
                // where it happened even if no motion event came first.
                input.setMousePosition(point(float(ev.button.x), float(ev.button.y)));
                if (ev.type == SDL_MOUSEBUTTONDOWN)
                    input.pressMouseButton(buttonOf(ev.button.button));
                else
                    input.releaseMouseButton(buttonOf(ev.button.button));
                break;
            case SDL_MOUSEWHEEL:
                input.addScroll({float(ev.wheel.x), float(ev.wheel.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window, so they are scaled to
                // screen size before the flip: x 0.5 on a width of 800 is 400.
                const engine::Vector2 p = point(ev.tfinger.x * float(w), ev.tfinger.y * float(h));
                // A lifted finger gives up its number in this call, but the returned copy still
                // serves touchEnd below.
                const int id = fingerId(ev.tfinger.fingerId, ev.type == SDL_FINGERUP);
                if (ev.type == SDL_FINGERDOWN) input.touchBegin(id, p);
                if (ev.type == SDL_FINGERMOTION) input.touchMove(id, p);
                if (ev.type == SDL_FINGERUP) input.touchEnd(id, p);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // While a key is held the system sends repeated key-down events; only the first
                // one counts as a press.
                if (ev.key.repeat) break;
                KeyCode k = keyOf(ev.key.keysym.sym);
                if (k == KeyCode::None) break;
                if (ev.type == SDL_KEYDOWN)
                    input.pressKey(k);
                else
                    input.releaseKey(k);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        engine_.setApplicationFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        engine_.setApplicationFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        engine_.setApplicationPause(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        engine_.setApplicationPause(false);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }

private:
    // Small, stable finger numbers for the device's 64-bit ids.
    int fingerId(SDL_FingerID raw, bool last) {
        // A new finger takes the smallest number not in use. With fingers 0 and 1 down, lifting 0
        // frees it: the next new finger becomes 0 while the other stays 1 throughout.
        auto it = fingers_.find(raw);
        int id = 0;
        if (it == fingers_.end()) {
            while (std::any_of(fingers_.begin(), fingers_.end(),
                               [id](const auto& f) { return f.second == id; }))
                ++id;
            fingers_[raw] = id;
        } else {
            id = it->second;
        }
        if (last) fingers_.erase(raw);
        return id;
    }

    void present() {
        RenderTexture& screen = RenderSystem::of(engine_).screen();
        const int w = screen.widthPx(), h = screen.heightPx();
        // The texture must match the back buffer's size, so the first frame and any later size
        // change make a new one and resize the window to fit.
        if (!texture_ || w != textureW_ || h != textureH_) {
            if (texture_) SDL_DestroyTexture(texture_);
            // Bytes R, G, B, A in memory order, as the back buffer holds them.
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                         SDL_TEXTUREACCESS_STREAMING, w, h);
            textureW_ = w;
            textureH_ = h;
            SDL_SetWindowSize(window_, w, h);
        }
        // If the texture could not be created, the frame is neither shown nor counted, and the
        // next call tries again because texture_ is still null.
        if (!texture_) return;
        // The pitch is the byte length of one row: four bytes per pixel with no padding between
        // rows.
        SDL_UpdateTexture(texture_, nullptr, screen.image().pixels.data(), w * 4);
        SDL_RenderClear(renderer_);
        // Null rectangles stretch the whole texture over the whole window.
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        ++presented_;
    }

    engine::Engine& engine_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    int present_ = 0;
    long presented_ = 0;
    std::map<SDL_FingerID, int> fingers_;
};

// Empties the queue on each call, so events do not pile up from frame to frame; the frame number
// is not needed.
void WindowInput::feed(engine::Input& input, std::int64_t) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) window_.handle(input, ev);
}

}  // namespace

bool desktopWindowAvailable() {
    return true;
}

// Each failure path undoes the steps that succeeded before it, in reverse order, and fills error
// from SDL_GetError before the cleanup calls can change that text.
std::unique_ptr<DesktopWindow> DesktopWindow::open(engine::Engine& engine, const std::string& title,
                                                   std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // A screen side of 0 is raised to 1, so the window is asked for with a positive size.
    const int w = std::max(engine.screen().width(), 1), h = std::max(engine.screen().height(), 1);
    SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_SHOWN);
    if (!win) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The picture is already finished in memory: a software renderer only copies it.
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Runs before the SdlWindow constructor adds its callback, so present is never the first to
    // ask for this engine's render system.
    RenderSystem::of(engine);
    return std::make_unique<SdlWindow>(engine, win, r);
}

}  // namespace render

// The render system: the frame's camera passes, their queues, command lists and post-process
// chains, and the blits and temporaries they use.
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandList.h"
#include "platform/render/Renderer.h"

namespace render {

using engine::Vector3;

// Creates the system on first request and stores it as a service of the engine, so later calls for
// that engine get the same instance.
RenderSystem& RenderSystem::of(engine::Engine& engine) {
    if (RenderSystem* rs = engine.service<RenderSystem>()) return *rs;
    return engine.services().emplace<RenderSystem>(engine);
}

// Both callbacks capture this, so the object must stay at its address and the destructor must
// unregister them. Cameras are drawn in the Render phase, the overlay in the Gui phase.
RenderSystem::RenderSystem(engine::Engine& engine)
    : engine_(engine), device_(makeSoftwareDevice()), pool_(engine.objects()) {
    frameCallback_ =
        engine_.addFrameCallback(engine::FramePhase::Render, [this] { renderFrame(); });
    overlayCallback_ = engine_.addFrameCallback(engine::FramePhase::Gui, [this] { drawOverlay(); });
}

RenderSystem::~RenderSystem() {
    engine_.removeFrameCallback(frameCallback_);
    engine_.removeFrameCallback(overlayCallback_);
}

// Creates the screen target on first use and fits it to the engine's screen size on each call. The
// object stays the same across resizes, so its address holds, but sizes read earlier may be out of
// date after another call.
RenderTexture& RenderSystem::screen() {
    const int w = engine_.screen().width(), h = engine_.screen().height();
    if (!screen_) {
        screen_ = std::make_unique<RenderTexture>(w, h, 24);
        screen_->setName("Screen");
        engine_.objects().add(*screen_);
    }
    screen_->resize(w, h);
    screen_->create();
    return *screen_;
}

bool RenderSystem::isSupported(const engine::Shader* shader) const {
    return shader && programs_.has(shader->programName());
}

namespace {
// Enters a new object in the engine's object table and keeps ownership in the given list. Moving
// the unique_ptr does not move the object, so the returned reference lasts until destroy removes
// the entry or the list itself goes.
template <class T>
T& own(std::vector<std::unique_ptr<engine::Object>>& owned, engine::Engine& e,
       std::unique_ptr<T> object) {
    T& ref = *object;
    e.objects().add(ref);
    owned.push_back(std::move(object));
    return ref;
}
}  // namespace

// Shaders are shared by program name: a second request returns the first object. It has no passes
// of its own; drawing finds its program by name in the program library.
engine::Shader& RenderSystem::shader(std::string_view programName) {
    for (auto& o : owned_)
        if (auto* s = dynamic_cast<engine::Shader*>(o.get()))
            if (s->programName() == programName) return *s;
    auto s = std::make_unique<engine::Shader>(std::string(programName),
                                              std::vector<engine::ShaderPass>{});
    s->setName(std::string(programName));
    return own(owned_, engine_, std::move(s));
}

// Unlike shader, this makes a new material on each call, so callers can set values without
// affecting each other.
engine::Material& RenderSystem::createMaterial(engine::Shader& shader) {
    auto m = std::make_unique<engine::Material>(shader.programName());
    m->setShader(&shader);
    m->setName(shader.programName());
    return own(owned_, engine_, std::move(m));
}

engine::Texture& RenderSystem::createTexture(engine::Image image) {
    return own(owned_, engine_, std::make_unique<engine::Texture>(std::move(image)));
}

RenderTexture& RenderSystem::createTarget(int width, int height, int depthBits, FilterMode filter) {
    return own(owned_, engine_, std::make_unique<RenderTexture>(width, height, depthBits, filter));
}

// Matches by address, so an object this system does not own is left alone. For an owned one,
// references handed out earlier are invalid afterwards.
void RenderSystem::destroy(engine::Object& object) {
    std::erase_if(owned_, [&](const auto& o) { return o.get() == &object; });
}

// Temporaries and blits.

RenderTexture& RenderSystem::getTemporary(int width, int height, int depthBits, FilterMode filter) {
    RenderTexture& t = pool_.get(width, height, depthBits, filter);
    // The traced size is that of the texture actually lent, and the count already includes it.
    trace_.record(TraceEvent::Kind::getTemporary, [&](TraceEvent& e) {
        e.destWidth = t.widthPx();
        e.destHeight = t.heightPx();
        e.poolInUse = pool_.inUse();
    });
    return t;
}

void RenderSystem::releaseTemporary(RenderTexture& target) {
    // The pool refuses a target it has not lent out, for example one released twice. That leads to
    // a warning and no trace event, so traced releases match real ones.
    if (!pool_.release(target)) {
        engine_.log().warning("render: released a target that is not a lent temporary");
        return;
    }
    trace_.record(TraceEvent::Kind::releaseTemporary, [&](TraceEvent& e) {
        e.destWidth = target.widthPx();
        e.destHeight = target.heightPx();
        e.poolInUse = pool_.inUse();
    });
}

// Captures the blit's inputs by value, so later changes to the material do not alter the trace.
// Pass is -1 without a material, and each texture slot is noted by size, such as 256x128, or as
// none when empty.
TraceEvent RenderSystem::blitEvent(const engine::Texture& src, const RenderTexture& dest,
                                   const engine::Material* material, int pass) const {
    TraceEvent e(TraceEvent::Kind::blit);
    e.pass = material ? pass : -1;
    e.srcWidth = static_cast<int>(src.width());
    e.srcHeight = static_cast<int>(src.height());
    e.destWidth = dest.widthPx();
    e.destHeight = dest.heightPx();
    if (material) {
        e.program = material->shader() ? material->shader()->programName() : material->shaderName();
        for (const auto& [k, v] : material->floats()) e.floats[k] = v;
        for (const auto& [k, slot] : material->textures()) {
            engine::Texture* t = slot.texture.get();
            e.textures[k] =
                t ? std::to_string(t->width()) + "x" + std::to_string(t->height()) : "none";
        }
    }
    e.poolInUse = pool_.inUse();
    return e;
}

namespace {
// Returns null for a missing material or a negative pass. The blit callers then hand the device a
// null function in place of a program.
const PassProgram* programOf(const ProgramLibrary& lib, const engine::Material* m, int pass) {
    if (!m || pass < 0) return nullptr;
    const std::string& name = m->shader() ? m->shader()->programName() : m->shaderName();
    return lib.find(name, pass);
}
}  // namespace

void RenderSystem::blit(const engine::Texture& src, RenderTexture& dest,
                        const engine::Material* material, int pass) {
    const PassProgram* p = programOf(programs_, material, pass);
    BlitArgs args{src, dest, {material, &globals_}, {}};
    device_->blit(p ? p->blit : nullptr, args);
    // The event builds strings and maps, so it is assembled only while tracing is on.
    if (trace_.enabled) trace_.add(blitEvent(src, dest, material, pass));
}

// Works like blit but needs a material and passes the sample offsets through to the program. The
// taps are only viewed, so the caller's array must live until the call returns.
void RenderSystem::blitMultiTap(const engine::Texture& src, RenderTexture& dest,
                                const engine::Material& material, int pass,
                                std::span<const engine::Vector2> taps) {
    const PassProgram* p = programOf(programs_, &material, pass);
    BlitArgs args{src, dest, {&material, &globals_}, taps};
    device_->blit(p ? p->blit : nullptr, args);
    if (!trace_.enabled) return;
    TraceEvent e = blitEvent(src, dest, &material, pass);
    e.name = "taps=" + std::to_string(taps.size());
    trace_.add(std::move(e));
}

void RenderSystem::setGlobalTexture(const std::string& name, engine::Texture* texture) {
    globals_.setTexture(name, texture);
    trace_.record(TraceEvent::Kind::setGlobal, [&](TraceEvent& e) {
        e.name = name;
        // A null texture is accepted and stored; its event then carries the name without a size.
        if (texture) {
            e.destWidth = static_cast<int>(texture->width());
            e.destHeight = static_cast<int>(texture->height());
        }
        e.poolInUse = pool_.inUse();
    });
}

// Membership.

void RenderSystem::addCamera(Camera& c) {
    // Registering a camera again changes nothing, so it is drawn once per frame and keeps its
    // place in the order.
    for (auto& r : cameras_)
        if (r.get() == &c) return;
    cameras_.emplace_back(c);
}

void RenderSystem::removeCamera(Camera& c) {
    // Also drops references whose camera is already gone, so dead entries do not pile up.
    std::erase_if(cameras_, [&](const auto& r) { return r.get() == &c || !r; });
}

void RenderSystem::addRenderer(Renderer& r) {
    for (auto& x : renderers_)
        if (x.get() == &r) return;
    renderers_.emplace_back(r);
}

void RenderSystem::removeRenderer(Renderer& r) {
    std::erase_if(renderers_, [&](const auto& x) { return x.get() == &r || !x; });
}

void RenderSystem::addListener(engine::Component& owner, CameraListener& listener) {
    // A listener has at most one entry. Adding it again replaces its owner and moves it to the end
    // of the call order.
    removeListener(listener);
    listeners_.push_back({engine::Ref<engine::Component>(owner), &listener});
}

void RenderSystem::removeListener(CameraListener& listener) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.listener == &listener; });
}

std::vector<Camera*> RenderSystem::cameras() const {
    std::vector<Camera*> out;
    for (const auto& r : cameras_)
        if (Camera* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // Cameras drawing into textures go first, so what they draw is ready for the cameras of
    // the screen in the same frame; then by depth.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        // A camera with depth 5 that draws into a texture still precedes a screen camera with
        // depth -1. Equal depths keep registration order, because the sort is stable.
        const bool ta = a->targetTexture.get() != nullptr, tb = b->targetTexture.get() != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    return out;
}

// Outside a camera pass no target is set, and the screen stands in.
RenderTexture& RenderSystem::activeTarget() {
    return active_ ? *active_ : screen();
}

// The frame.

void RenderSystem::renderFrame() {
    // Runs one frame: opens the trace, draws the active cameras in order, then lets the pool close
    // the frame.
    trace_.beginFrame();
    // Called for its effect: the screen target exists at the current size even if no camera draws
    // to it.
    screen();
    for (Camera* c : cameras()) {
        // An exception ends only this camera's pass; the next cameras still draw.
        try {
            render(*c);
        } catch (const std::exception& e) {
            engine_.log().error(std::string("camera render failed: ") + e.what());
        }
        // Needed after a throw, which skips the reset at the end of render. A normal pass also
        // leaves active_ set to its final target.
        current_ = nullptr;
        active_ = nullptr;
    }
    pool_.endFrame(engine_.clock().frameCount());
}

// Gives the camera's rectangle in top-down pixels, cut to the target. With a target 600 high, y =
// 100 and height 200 become rows 300 to 500, the end not included.
PixelRect RenderSystem::viewport(const Camera& camera, const RenderTexture& target) const {
    engine::Rect r = camera.pixelRect();
    const int h = target.heightPx();
    const int x0 = static_cast<int>(r.x), x1 = static_cast<int>(r.x + r.width);
    const int y1 = h - static_cast<int>(r.y), y0 = h - static_cast<int>(r.y + r.height);
    return PixelRect{x0, y0, x1, y1}.intersect({0, 0, target.widthPx(), h});
}

void RenderSystem::callListeners(Camera& camera, void (CameraListener::*hook)(Camera&)) {
    // Listeners may add or remove listeners: walk a copy.
    std::vector<Listener> copy = listeners_;
    // A listener is called only while its owner exists and is enabled. An exception is logged and
    // the remaining listeners still run.
    for (const Listener& l : copy) {
        engine::Component* owner = l.owner.get();
        if (!owner || !owner->isActiveAndEnabled()) continue;
        try {
            (l.listener->*hook)(camera);
        } catch (const std::exception& e) {
            engine_.log().error(std::string("camera hook failed: ") + e.what());
        }
    }
}

namespace {
// The range check comes before the shift, since shifting a 32-bit value by 32 or more is
// undefined. A mask of 4 shows layer 2 only, because 4 >> 2 has its lowest bit set.
bool visibleTo(const Camera& camera, const Renderer& r) {
    const int layer = r.sceneObject().layer();
    return r.isActiveAndEnabled() && layer >= 0 && layer < 32 &&
           (static_cast<unsigned>(camera.cullingMask) >> layer & 1u);
}

// The order of components on the camera's object is the order of the effect chain.
std::vector<ImageEffect*> effectsOn(const Camera& camera) {
    std::vector<ImageEffect*> out;
    for (engine::Component* c : camera.sceneObject().components())
        if (auto* fx = dynamic_cast<ImageEffect*>(c); fx && c->isActiveAndEnabled())
            out.push_back(fx);
    return out;
}
}  // namespace

// Draws one camera: pre-render hooks, visibility, clearing, opaque renderers, transparent ones,
// effects, UI, then post-render hooks. Command lists run after each of the two renderer groups.
// With effects the scene goes to a temporary first; without them it goes straight to the final
// target.
void RenderSystem::render(Camera& camera) {
    RenderTexture& final = camera.targetTexture ? *camera.targetTexture : screen();
    final.create();
    // Set before the first hook, so code called from hooks and renderers already sees this camera
    // and its target.
    current_ = &camera;
    active_ = &final;
    trace_.record(TraceEvent::Kind::cameraBegin, [&](TraceEvent& begin) {
        begin.name = camera.sceneObject().name();
        begin.destWidth = final.widthPx();
        begin.destHeight = final.heightPx();
        begin.poolInUse = pool_.inUse();
    });
    callListeners(camera, &CameraListener::onCameraPreRender);

    // Collected after the pre-render hooks, so a renderer they enable or disable is treated
    // accordingly in this same pass.
    std::vector<Renderer*> visible;
    for (const auto& r : renderers_)
        if (Renderer* x = r.get(); x && visibleTo(camera, *x)) visible.push_back(x);
    // Components of each drawn object hear that this camera is about to draw it (they may
    // attach command lists to the camera for this very frame).
    std::vector<engine::SceneObject*> objects;
    // An object with several renderers is listed once, so its components are notified once per
    // camera.
    for (Renderer* r : visible)
        if (std::find(objects.begin(), objects.end(), &r->sceneObject()) == objects.end())
            objects.push_back(&r->sceneObject());
    for (engine::SceneObject* o : objects)
        for (engine::Component* c : o->components())
            if (c->isActiveAndEnabled()) {
                try {
                    c->onWillRenderObject();
                } catch (const std::exception& e) {
                    engine_.log().error(std::string("onWillRenderObject failed: ") + e.what());
                }
            }

    std::vector<ImageEffect*> effects = effectsOn(camera);
    RenderTexture* target = &final;
    if (!effects.empty()) {
        target = &pool_.get(final.widthPx(), final.heightPx(), 24, FilterMode::bilinear);
        // These two modes keep the earlier colours. The scene now goes to a pooled texture with
        // other contents, so the target's picture has to be copied in first.
        if (camera.clearFlags == ClearFlags::depth || camera.clearFlags == ClearFlags::nothing)
            copyPicture(final, *target);
    }
    active_ = target;
    const PixelRect vp = viewport(camera, *target);
    // Only the viewport rectangle is cleared, so cameras sharing a target keep their own areas.
    // The skybox mode fills with the background colour just as solidColor does.
    switch (camera.clearFlags) {
        case ClearFlags::skybox:
        case ClearFlags::solidColor:
            device_->clear(*target, vp, true, camera.backgroundColor.toColor32(), true);
            break;
        case ClearFlags::depth:
            device_->clear(*target, vp, false, {}, true);
            break;
        case ClearFlags::nothing:
            break;
    }
    // The order matters: transparent renderers blend over the finished opaque picture, and lists
    // at afterOpaque can read that picture before anything transparent is in it.
    drawRenderers(camera, true, visible);
    runCommandLists(camera, CameraEvent::afterOpaque, *target);
    drawRenderers(camera, false, visible);
    runCommandLists(camera, CameraEvent::afterEverything, *target);
    callListeners(camera, &CameraListener::onCameraRenderObject);
    if (!effects.empty()) runEffects(camera, *target, final);
    // From here drawing goes to the camera's real target. The scene temporary was released by
    // runEffects, and UI drawn now is not altered by the effects.
    active_ = &final;
    if (camera.drawListSource()) drawUi(camera, final);
    callListeners(camera, &CameraListener::onCameraPostRender);
    trace_.record(TraceEvent::Kind::cameraEnd, [&](TraceEvent& end) {
        end.name = camera.sceneObject().name();
        end.poolInUse = pool_.inUse();
    });
    current_ = nullptr;
}

void RenderSystem::runEffects(Camera& camera, RenderTexture& scene, RenderTexture& final) {
    // The chain: scene → effect 1 → … → effect n → the camera's target. Each callback's own
    // temporaries must be back in the pool when it returns; the trace shows the balance.
    std::vector<ImageEffect*> effects = effectsOn(camera);
    const PixelRect vp = viewport(camera, final);
    const bool fullView =
        vp.x0 == 0 && vp.y0 == 0 && vp.x1 == final.widthPx() && vp.y1 == final.heightPx();
    RenderTexture* src = &scene;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        // Only the last effect may write straight to the final target, and only if the camera
        // covers all of it. Otherwise it would overwrite pixels outside the camera's rectangle, so
        // it writes to a temporary.
        const bool last = i + 1 == effects.size();
        RenderTexture* dest = last && fullView ? &final
                                               : &pool_.get(scene.widthPx(), scene.heightPx(), 0,
                                                            FilterMode::bilinear);
        // Taken after the destination was borrowed, so the difference below counts only what the
        // callback kept: 2 before and 3 after is reported as 1.
        const int held = pool_.inUse();
        auto* component = dynamic_cast<engine::Component*>(effects[i]);
        const char* what = component ? typeid(*component).name() : "effect";
        trace_.record(TraceEvent::Kind::callbackBegin, [&](TraceEvent& b) { b.name = what; });
        try {
            effects[i]->onRenderImage(*src, *dest);
        } catch (const std::exception& e) {
            engine_.log().error(std::string("image effect failed: ") + e.what());
        }
        // What the callback itself still holds (the chain's own pictures not counted).
        trace_.record(TraceEvent::Kind::callbackEnd, [&](TraceEvent& e) {
            e.name = what;
            e.poolInUse = pool_.inUse() - held;
        });
        // Each picture goes back once the next one is made. With two effects and a full view, the
        // scene is released after the first and the intermediate after the second. The caller must
        // not use the scene afterwards.
        pool_.release(*src);
        src = dest;
    }
    if (src != &final) {
        // A camera with a partial viewport: only its rectangle of the result goes out.
        Surface from = surfaceOf(*src), to = surfaceOf(final);
        // Copies row by row at four bytes per pixel. The temporaries have the size of the final
        // target, so the same x and y apply on both sides.
        for (int y = vp.y0; y < vp.y1; ++y)
            std::copy_n(from.rgba + (std::size_t(y) * from.width + vp.x0) * 4,
                        std::size_t(vp.x1 - vp.x0) * 4,
                        to.rgba + (std::size_t(y) * to.width + vp.x0) * 4);
        pool_.release(*src);
    }
}

// Draws one half of the visible renderers, chosen by queue number. render calls it twice with the
// same list, so each renderer falls into exactly one of the two calls as long as its queue does
// not change between them.
void RenderSystem::drawRenderers(Camera& camera, bool opaque,
                                 const std::vector<Renderer*>& visible) {
    struct Item {
        Renderer* r;
        int queue;
        float distance;
    };
    const Vector3 eye = camera.transform().position(), fwd = camera.transform().forward();
    std::vector<Item> items;
    for (Renderer* r : visible) {
        const int q = r->renderQueue();
        if ((q <= kQueueOpaqueMax) != opaque) continue;
        // Distance is measured along the view direction, not as a straight line. An object 10
        // ahead and 5 to the side counts as 10, the same as one straight ahead at that depth.
        items.push_back({r, q, Vector3::dot(r->transform().position() - eye, fwd)});
    }
    // The queue decides first. Within a queue, opaque items go near to far, so hidden pixels can
    // fail the depth test early, and transparent ones far to near, as blending needs. Ties keep
    // their order in the visible list.
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return opaque ? a.distance < b.distance : a.distance > b.distance;
    });
    for (const Item& it : items) {
        // Checked again because drawing an earlier item may have disabled this one since the
        // visible list was made.
        if (!it.r->isActiveAndEnabled()) continue;
        try {
            it.r->draw(*this, camera);
        } catch (const std::exception& e) {
            engine_.log().error(std::string("renderer failed: ") + e.what());
        }
    }
}

void RenderSystem::runCommandLists(Camera& camera, CameraEvent at, RenderTexture& active) {
    // Copy: a list may be removed by what it triggers.
    auto lists = camera.commandLists(at);
    for (const auto& l : lists) runCommandList(camera, *l, active);
}

// Runs the steps in order against the camera's current target. Temporaries are known by name
// within this one run, so two lists can use the same name without meeting.
void RenderSystem::runCommandList(Camera& camera, const CommandList& list, RenderTexture& active) {
    trace_.record(TraceEvent::Kind::commandList, [&](TraceEvent& ev) {
        ev.name = list.name();
        ev.poolInUse = pool_.inUse();
    });
    std::map<std::string, RenderTexture*> temps;
    // The current target comes first, then a texture given directly, then a temporary by name. An
    // unknown name gives null, which the steps below must handle.
    auto resolve = [&](const TargetId& id) -> RenderTexture* {
        if (id.currentActive) return &active;
        if (RenderTexture* t = id.texture.get()) return t;
        auto it = temps.find(id.name);
        return it == temps.end() ? nullptr : it->second;
    };
    // A negative size is a divisor of the camera's size: -2 on a width of 1920 gives 960. Zero and
    // positive values are taken as they are.
    auto side = [](int v, int full) { return v < 0 ? full / -v : v; };
    for (const CommandList::Step& s : list.steps()) {
        switch (s.kind) {
            case CommandList::Step::Kind::getTemporary: {
                // Asking again for a name in use first returns the old texture. Otherwise the map
                // entry would be overwritten and that texture could no longer be released at the
                // end.
                if (auto it = temps.find(s.a.name); it != temps.end())
                    releaseTemporary(*it->second);
                temps[s.a.name] =
                    &getTemporary(side(s.width, camera.pixelWidth()),
                                  side(s.height, camera.pixelHeight()), s.depthBits, s.filter);
                break;
            }
            case CommandList::Step::Kind::releaseTemporary:
                // Erasing the entry keeps the clean-up at the end from releasing the texture a
                // second time. Releasing an unknown name does nothing.
                if (auto it = temps.find(s.a.name); it != temps.end()) {
                    releaseTemporary(*it->second);
                    temps.erase(it);
                }
                break;
            case CommandList::Step::Kind::blit: {
                RenderTexture* from = resolve(s.a);
                RenderTexture* to = resolve(s.b);
                // The step is skipped if either side cannot be resolved, or if both are the same
                // texture, since a blit would then read pixels it is overwriting.
                if (from && to && from != to) blit(*from, *to, s.material.get(), s.pass);
                break;
            }
            case CommandList::Step::Kind::setGlobalTexture:
                setGlobalTexture(s.property, resolve(s.a));
                break;
            case CommandList::Step::Kind::clearTarget:
                break;
        }
    }
    // A list that forgets to give a temporary back does not drain the pool.
    for (auto& [name, t] : temps) releaseTemporary(*t);
}

}  // namespace render

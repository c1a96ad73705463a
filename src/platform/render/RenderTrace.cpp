// Trace queries and its text form.
#include "platform/render/RenderTrace.h"

#include <fmt/format.h>

namespace render {

// Answers queries on the recorded render events and turns them into text. of() picks the events of
// one kind in the order they were recorded, and text() starts each line with the word kindName()
// gives. Neither changes the record.
std::vector<const TraceEvent*> RenderTrace::of(TraceEvent::Kind kind) const {
    // These pointers lead into events_, so they go stale once beginFrame() clears it or a new
    // event makes it grow.
    std::vector<const TraceEvent*> out;
    for (const TraceEvent& e : events_)
        if (e.kind == kind) out.push_back(&e);
    return out;
}

namespace {
const char* kindName(TraceEvent::Kind k) {
    switch (k) {
        case TraceEvent::Kind::cameraBegin:
            return "camera";
        case TraceEvent::Kind::cameraEnd:
            return "camera-end";
        case TraceEvent::Kind::getTemporary:
            return "get";
        case TraceEvent::Kind::releaseTemporary:
            return "release";
        case TraceEvent::Kind::blit:
            return "blit";
        case TraceEvent::Kind::commandList:
            return "commands";
        case TraceEvent::Kind::callbackBegin:
            return "callback";
        case TraceEvent::Kind::callbackEnd:
            return "callback-end";
        case TraceEvent::Kind::setGlobal:
            return "global";
        case TraceEvent::Kind::uiPass:
            return "ui";
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler can warn
    // when a new kind has no word here.
    return "?";
}
}  // namespace

std::string RenderTrace::text() const {
    std::string out;
    for (const TraceEvent& e : events_) {
        out += fmt::format("{} {} pass={} {}x{}->{}x{} pool={}", kindName(e.kind), e.name, e.pass,
                           e.srcWidth, e.srcHeight, e.destWidth, e.destHeight, e.poolInUse);
        // Maps iterate in key order, so equal values print in the same order on every run.
        for (const auto& [k, v] : e.floats) out += fmt::format(" {}={}", k, v);
        for (const auto& [k, v] : e.textures) out += fmt::format(" {}:{}", k, v);
        out += '\n';
    }
    return out;
}

}  // namespace render

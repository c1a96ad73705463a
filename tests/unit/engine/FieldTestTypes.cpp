// The test types' field tables, compiled once for the field tests.
#include "FieldTestTypes.h"

namespace engine::test {

// Binds field names to members, or to getter and setter functions, for two component types. Mover
// has to come first, because inherits looks up its base by name and throws if it is not there.
// Enum labels are listed in the order of their numbers, so Once is 0 and PingPong is 2.
void defineMover(FieldRegistry& r) {
    r.define<Mover>("Mover")
        .field("speed", &Mover::speed)
        .field("laps", &Mover::laps)
        .field("loop", &Mover::loop)
        .field("total", &Mover::total)
        .field("label", &Mover::label)
        .field("target", &Mover::target)
        .field("facing", &Mover::facing)
        .field("tint", &Mover::tint)
        .field("area", &Mover::area)
        .field("ease", &Mover::ease)
        .enumField("mode", &Mover::mode, {"Once", "Loop", "PingPong"})
        .field("follow", &Mover::follow)
        .field("heights", &Mover::heights)
        .field("points", &Mover::points)
        .property<float>(
            "alpha", [](const Mover& m) { return m.alpha(); },
            [](Mover& m, float a) { m.setAlpha(a); })
        .property<int>("lapsTwice", [](const Mover& m) { return m.laps * 2; });
    r.define<FastMover>("FastMover").inherits("Mover").field("boost", &FastMover::boost);
}

}  // namespace engine::test

/*
 * Exposes Sequence to scripts on top of the Tween base, so a script can build one timeline out of
 * tweens, gaps and callbacks. The calls add at the end, at the start, at a given time or beside
 * the last appended tween.
 */
#include "platform/script/Delegate.h"
#include "platform/script/Registry.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenScript.h"

namespace tween {

// Sequence (also a Tween): chained calls return the sequence.
void registerSequence(script::Registry& r) {
    // Methods are bound by member pointer, so renaming one in C++ stops the build here, while the
    // quoted name is what scripts call and can stay unchanged. For Insert and InsertCallback the
    // time comes first.
    r.cls<Sequence>("Sequence", "A tween that plays other tweens on one timeline")
        .valueType()
        .base<Tween>()
        .function<&Sequence::append>("Append", "s:Append(t): t after everything so far")
        .function<&Sequence::appendInterval>("AppendInterval",
                                             "s:AppendInterval(seconds): a gap at the end")
        .function<&Sequence::appendCallback>("AppendCallback",
                                             "s:AppendCallback(f): f() at the end")
        .function<&Sequence::insert>("Insert", "s:Insert(at, t): t starting at a time")
        .function<&Sequence::insertCallback>("InsertCallback",
                                             "s:InsertCallback(at, f): f() at a time")
        .function<&Sequence::join>("Join", "s:Join(t): t alongside the last appended")
        .function<&Sequence::prepend>("Prepend", "s:Prepend(t): t before everything")
        .function<&Sequence::prependInterval>("PrependInterval",
                                              "s:PrependInterval(seconds): a gap at the start")
        .end();
}

}  // namespace tween

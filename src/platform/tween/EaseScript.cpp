/*
 * Publishes the ease families to scripts as an enumeration named "Ease", pairing each script name
 * with the integer of its C++ enumerator. Curve has no entry, since that value stands for a curve
 * object set on the tween and not for a formula. Nothing is computed here; easeValue does the work
 * once a tween carries one of these values.
 */
#include "platform/tween/Ease.h"

#include "platform/script/Registry.h"
#include "platform/tween/TweenScript.h"

namespace tween {

void registerEase(script::Registry& r) {
    // The integers come from the enumerators, so reordering Ease changes what scripts see. The
    // names are typed separately from the table behind easeName and easeFromName, and have to be
    // kept the same by hand, or a name scripts use would not be found there. A new ease needs an
    // entry in both.
    r.enumeration("Ease",
                  {{"Unset", int(Ease::Unset)},
                   {"Linear", int(Ease::Linear)},
                   {"InSine", int(Ease::InSine)},
                   {"OutSine", int(Ease::OutSine)},
                   {"InOutSine", int(Ease::InOutSine)},
                   {"InQuad", int(Ease::InQuad)},
                   {"OutQuad", int(Ease::OutQuad)},
                   {"InOutQuad", int(Ease::InOutQuad)},
                   {"InCubic", int(Ease::InCubic)},
                   {"OutCubic", int(Ease::OutCubic)},
                   {"InOutCubic", int(Ease::InOutCubic)},
                   {"InQuart", int(Ease::InQuart)},
                   {"OutQuart", int(Ease::OutQuart)},
                   {"InOutQuart", int(Ease::InOutQuart)},
                   {"InQuint", int(Ease::InQuint)},
                   {"OutQuint", int(Ease::OutQuint)},
                   {"InOutQuint", int(Ease::InOutQuint)},
                   {"InExpo", int(Ease::InExpo)},
                   {"OutExpo", int(Ease::OutExpo)},
                   {"InOutExpo", int(Ease::InOutExpo)},
                   {"InCirc", int(Ease::InCirc)},
                   {"OutCirc", int(Ease::OutCirc)},
                   {"InOutCirc", int(Ease::InOutCirc)},
                   {"InBack", int(Ease::InBack)},
                   {"OutBack", int(Ease::OutBack)},
                   {"InOutBack", int(Ease::InOutBack)},
                   {"InElastic", int(Ease::InElastic)},
                   {"OutElastic", int(Ease::OutElastic)},
                   {"InOutElastic", int(Ease::InOutElastic)},
                   {"InBounce", int(Ease::InBounce)},
                   {"OutBounce", int(Ease::OutBounce)},
                   {"InOutBounce", int(Ease::InOutBounce)}},
                  "The easing curves a tween's progress follows");
}

}  // namespace tween

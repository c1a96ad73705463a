// CommonMethod for scripts: a library table of its two static functions.
#include "platform/engine/SceneObject.h"
#include "platform/script/Registry.h"
#include "util/CommonMethod.h"
#include "util/UtilScript.h"

namespace util {

void registerCommonMethod(script::Registry& r) {
    r.library("CommonMethod", "Helpers for UI widgets")
        .function<&CommonMethod::SetObjAllGary>(
            "SetObjAllGary",
            "CommonMethod.SetObjAllGary(obj, grey): sprites black when grey, else white")
        .function<&CommonMethod::CalcObjChildLength>(
            "CalcObjChildLength",
            "CommonMethod.CalcObjChildLength(obj): size of the box around its widgets")
        .end();
}

}  // namespace util

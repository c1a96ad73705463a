// BezierSpline for scripts: control points and modes, points along the chain, AddCurve, Reset,
// Loop, ControlPointCount and CurveCount.
#include "platform/script/Registry.h"
#include "world/BezierSpline.h"
#include "world/WorldScript.h"

namespace world {

// Exposes BezierSpline to scripts as a component that can be added to an object. Points and modes
// are reached here through the checked methods rather than as raw arrays, so a script's edit also
// moves the dependent handles and a bad index throws in C++. GetPoint, GetVelocity and
// GetDirection answer in world space, while GetControlPoint and SetControlPoint work in local
// space.
void registerBezierSpline(script::Registry& r) {
    // Loop is bound through its setter because assigning it must also join the end points and
    // match their modes; binding the bare flag would skip that. The two counts are computed from
    // the point list, hence read-only.
    r.cls<BezierSpline>("BezierSpline", "A chain of cubic curves placed in the scene")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&BezierSpline::GetControlPoint>("GetControlPoint",
                                                  "s:GetControlPoint(i): point i in local space")
        .function<&BezierSpline::SetControlPoint>(
            "SetControlPoint",
            "s:SetControlPoint(i, p): moves point i (a joint takes its handles along)")
        .function<&BezierSpline::GetControlPointMode>(
            "GetControlPointMode", "s:GetControlPointMode(i): 0 free, 1 aligned, 2 mirrored")
        .function<&BezierSpline::SetControlPointMode>(
            "SetControlPointMode",
            "s:SetControlPointMode(i, mode): sets the joint's mode and enforces it")
        .function<&BezierSpline::GetPoint>("GetPoint",
                                           "s:GetPoint(t): world position along the chain")
        .function<&BezierSpline::GetVelocity>("GetVelocity", "s:GetVelocity(t): world velocity")
        .function<&BezierSpline::GetDirection>("GetDirection", "s:GetDirection(t): unit velocity")
        .function<&BezierSpline::AddCurve>("AddCurve", "s:AddCurve(): appends one curve along x")
        .function<&BezierSpline::Reset>("Reset", "s:Reset(): one curve from (1,0,0) to (4,0,0)")
        .property<&BezierSpline::getLoop, &BezierSpline::setLoop>("Loop",
                                                                  "Whether the chain is closed")
        .readOnly<&BezierSpline::ControlPointCount>("ControlPointCount", "Number of points")
        .readOnly<&BezierSpline::CurveCount>("CurveCount", "Number of curves, (points - 1) / 3")
        .end();
}

}  // namespace world

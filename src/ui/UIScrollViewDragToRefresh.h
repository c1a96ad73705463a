// Pull-to-refresh for a scroll view: a ring of sprites while pulling, a script call on release
// past the threshold, the content parked until the scripts report the data, then sent back.
#pragma once

#include <tuple>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/DragToRefresh.h"
#include "platform/gui/Sprite.h"
#include "platform/script/Delegate.h"

namespace ui {

// The scroll view holding this component in `_dragToRefresh` calls it through the four
// extension points of gui::DragToRefresh. The rings' sprites are copies of the template
// sprites, children of the templates' parents, built the first time a side is pulled.
class UIScrollViewDragToRefresh : public gui::DragToRefresh {
public:
    static constexpr int kRingSize = 12;
    static constexpr float kRingRadius = 20.0f;
    static constexpr float kUnitsPerSprite = 8.333333f;  // 100 / 12
    static constexpr float kThreshold = 100.0f;

    script::Delegate<void()> onDragToRefreshTop;
    script::Delegate<void()> onDragToRefreshBottom;
    bool _isDragToRefreshTop = false;
    engine::Ref<gui::Sprite> _rotateSpriteTop;
    bool _isDragToRefreshBottom = false;
    engine::Ref<gui::Sprite> _rotateSpriteBottom;
    float _timeDragToRefreshStart = 0.0f;
    float _timeDragToRefreshEnd = 0.0f;
    float _timeDragToRefreshDelta = 1.0f;
    bool _isLoadingTop = false;
    bool _isLoadingBottom = false;
    std::vector<engine::Ref<engine::SceneObject>> _listRotateCycleTop;
    std::vector<engine::Ref<engine::SceneObject>> _listRotateCycleBottom;
    float _rotateSpeed = 200.0f;

    bool IsNeedDragToRefresh() const { return _isDragToRefreshTop || _isDragToRefreshBottom; }
    bool IsLoadingNow() const { return _isLoadingTop || _isLoadingBottom; }
    void OnScrollViewUpdate(engine::Vector3 constraint, bool bPressed);
    bool OnScrollViewRestrictWithinBounds(engine::Vector3 constraint, engine::Vector3& toPos);
    bool OnScrollViewRecvFinish(float& val);
    void OnScrollViewSpringPanelBack();

    // The scroll view's extension points.
    bool needsDragToRefresh() const override { return IsNeedDragToRefresh(); }
    bool refreshesAtTop() const override { return _isDragToRefreshTop; }
    void scrollViewUpdate(engine::Vector3 c, bool pressed) override {
        OnScrollViewUpdate(c, pressed);
    }
    bool scrollViewRestrictWithinBounds(engine::Vector3 c, engine::Vector3& target) override {
        return OnScrollViewRestrictWithinBounds(c, target);
    }
    bool scrollViewReceiveFinished(float& wait) override { return OnScrollViewRecvFinish(wait); }
    void scrollViewSpringBack() override { OnScrollViewSpringPanelBack(); }

    // The rings spin while a refresh runs (after every per-frame update).
    void onEndOfFrame() override;

private:
    using Ring = std::vector<engine::Ref<engine::SceneObject>>;
    void InitRotateCycle(gui::Sprite* sprite, Ring& list);
    void CloneRotateCycle(gui::Sprite& sprite, Ring& list, float halfRange, float angle);
    void DragRotateCycle(Ring& list, engine::Vector3 constraint);
    void RunRotateCycle(Ring& list, float speed);
    static void hideRing(Ring& list);
    float realtimeSinceStartup() const;
};

}  // namespace ui

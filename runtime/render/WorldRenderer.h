// WorldRenderer: the base of everything drawn in the world through the main camera (shapes,
// sprites, particles). Enabled renderers on active objects are listed for the frame's draw;
// they draw in ascending sorting order, then far to near.
#pragma once

#include <span>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class WorldDraw;

class WorldRenderer : public Component {
 public:
  /// Lower orders draw first (under higher ones), whatever their depth.
  int sortingOrder = 0;

  /// Lists `sortingOrder`; subclasses call it from their own Describe.
  void Describe(Fields& f) override;
  /// Joins the draw list. Subclasses that override it call it.
  void OnEnable() override;
  /// Leaves the draw list. Subclasses that override it call it.
  void OnDisable() override;

  /// World point whose depth orders this renderer among those of its sorting order.
  virtual Vec3 SortPoint() const;
  /// False when nothing Draw would put on screen this frame can reach the view, so the frame
  /// leaves the renderer out before sorting. `sortPoint` is SortPoint(). Overrides must answer
  /// true whenever Draw could show anything; the default always does.
  virtual bool MayShow(const WorldDraw& draw, const Vec3& sortPoint) const;
  /// Draws this renderer through the frame's camera. Runs after every update of the frame;
  /// must not create or destroy objects.
  virtual void Draw(WorldDraw& draw) = 0;

  /// Every renderer in the draw list, in the order they were enabled.
  static std::span<WorldRenderer* const> All();

 private:
  friend struct DrawList;
  int _listIndex = -1;  // slot in the draw list while listed
};

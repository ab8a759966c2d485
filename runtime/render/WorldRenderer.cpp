#include "runtime/render/WorldRenderer.h"

#include <algorithm>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"

// The draw list. A renderer that leaves punches a hole (null), squeezed out when the list is
// next read, so thousands of shots coming and going cost no search and no shift.
struct DrawList {
  std::vector<WorldRenderer*> renderers;
  size_t holes = 0;
  void Squeeze() {
    size_t kept = 0;
    for (WorldRenderer* r : renderers) {
      if (!r) continue;
      r->_listIndex = static_cast<int>(kept);
      renderers[kept++] = r;
    }
    renderers.resize(kept);
    holes = 0;
  }
};
namespace {
DrawList& List() {
  static DrawList list;
  return list;
}
void ResetList() {
  List().renderers.clear();
  List().holes = 0;
}
}  // namespace
REGISTER_RESET_HOOK(WorldRenderer, ResetList);

void WorldRenderer::Describe(Fields& f) {
  f("sortingOrder", sortingOrder);
}

void WorldRenderer::OnEnable() {
  DrawList& list = List();
  auto& l = list.renderers;
  if (_listIndex >= 0 && _listIndex < static_cast<int>(l.size()) &&
      l[static_cast<size_t>(_listIndex)] == this)
    return;
  // Runs that never draw never read the list: holes are squeezed out here too once they are
  // the larger part of it.
  if (list.holes > 64 && list.holes * 2 > l.size()) list.Squeeze();
  _listIndex = static_cast<int>(l.size());
  l.push_back(this);
}

void WorldRenderer::OnDisable() {
  // OnDisable also runs on destruction, so the list never holds a dead renderer.
  auto& l = List().renderers;
  if (_listIndex < 0 || _listIndex >= static_cast<int>(l.size()) ||
      l[static_cast<size_t>(_listIndex)] != this)
    return;
  l[static_cast<size_t>(_listIndex)] = nullptr;
  _listIndex = -1;
  ++List().holes;
}

Vec3 WorldRenderer::SortPoint() const {
  return transform().position();
}

bool WorldRenderer::MayShow(const WorldDraw&, const Vec3&) const {
  return true;
}

std::span<WorldRenderer* const> WorldRenderer::All() {
  DrawList& list = List();
  if (list.holes) list.Squeeze();
  return list.renderers;
}

#include "runtime/render/WorldRenderer.h"

#include <algorithm>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"

namespace {
// The draw list. A renderer that leaves punches a hole (null), squeezed out when the list is
// next read, so thousands of shots coming and going cost no search and no shift.
struct DrawList {
  std::vector<WorldRenderer*> renderers;
  bool holes = false;
};
DrawList& List() {
  static DrawList list;
  return list;
}
void ResetList() {
  List().renderers.clear();
  List().holes = false;
}
}  // namespace
REGISTER_RESET_HOOK(WorldRenderer, ResetList);

void WorldRenderer::Describe(Fields& f) {
  f("sortingOrder", sortingOrder);
}

void WorldRenderer::OnEnable() {
  auto& l = List().renderers;
  if (_listIndex >= 0 && _listIndex < static_cast<int>(l.size()) &&
      l[static_cast<size_t>(_listIndex)] == this)
    return;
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
  List().holes = true;
}

Vec3 WorldRenderer::SortPoint() const {
  return transform().position();
}

std::span<WorldRenderer* const> WorldRenderer::All() {
  DrawList& list = List();
  if (list.holes) {
    size_t kept = 0;
    for (WorldRenderer* r : list.renderers) {
      if (!r) continue;
      r->_listIndex = static_cast<int>(kept);
      list.renderers[kept++] = r;
    }
    list.renderers.resize(kept);
    list.holes = false;
  }
  return list.renderers;
}

#include "runtime/render/WorldRenderer.h"

#include <algorithm>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"

namespace {
std::vector<WorldRenderer*>& List() {
  static std::vector<WorldRenderer*> list;
  return list;
}
void ResetList() {
  List().clear();
}
}  // namespace
REGISTER_RESET_HOOK(WorldRenderer, ResetList);

void WorldRenderer::Describe(Fields& f) {
  f("sortingOrder", sortingOrder);
}

void WorldRenderer::OnEnable() {
  auto& l = List();
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void WorldRenderer::OnDisable() {
  // OnDisable also runs on destruction, so the list never holds a dead renderer.
  auto& l = List();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

Vec3 WorldRenderer::SortPoint() const {
  return transform().position();
}

std::span<WorldRenderer* const> WorldRenderer::All() {
  return List();
}

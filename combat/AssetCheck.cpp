/*
 * Turns a broken value rule into a loading error that names the asset's file and field.
 */
#include "combat/AssetCheck.h"

#include "runtime/core/Assets.h"
#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

AssetCheck::AssetCheck(const DataAsset& asset) : _file(Assets::FileOf(asset.path).string()) {}

void AssetCheck::Positive(std::string_view field, float value) const {
  // The negated test also rejects NaN, for which value <= 0 would be false.
  if (!(value > 0)) Fail(field, "a number above 0");
}

void AssetCheck::Fail(std::string_view field, std::string_view expected) const {
  LoadContext ctx(_file);
  LoadContext::Scope s(ctx, std::string(field));
  ctx.Fail(expected);
}

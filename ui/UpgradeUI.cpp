/*
 * Fills an upgrade card with its sprites, texts and tier stars, and animates its selected look.
 * SetupUpgradeUI reads the rarity and the player's owned tier, then passes the tiers to
 * SetupNumberStars, which reuses the stars of the previous filling. Text storage and the star list
 * are reserved ahead, through MakeRoom or on first use, so repainting a card seldom needs to
 * allocate. Select, UnSelect and Reset touch only the scale and the overlay.
 */
#include "ui/UpgradeUI.h"

#include <algorithm>

#include "foundation/Texts.h"

#include "player/Player.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/render/Sprite.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "ui/StarUI.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/RaritySO.h"
#include "upgrades/UpgradeSO.h"
#include "upgrades/UpgradesManager.h"

REGISTER_COMPONENT(UpgradeUI, 0);

namespace {
// Characters a card's name, rarity and key get room for at the card's first filling, so a
// card repainted later with a longer entry than any before takes no heap.
constexpr size_t TEXT_ROOM = 63;

// Gives `s` room for TEXT_ROOM characters, or `needed` if more.
void MakeTextRoom(std::string& s, size_t needed) {
  const size_t room = std::max(needed, TEXT_ROOM);
  if (s.capacity() < room) s.reserve(room);
}

// The most stars any card of the catalogue shows.
size_t MostTiers() {
  int tiers = 0;
  if (const UpgradesManager* catalogue = UpgradesManager::Instance())
    for (const UpgradeSO* u : catalogue->upgradesSO)
      if (u) tiers = std::max(tiers, u->tierMax);
  // The count starts at 0 and only grows, so a negative tierMax cannot turn into a huge size here.
  return static_cast<size_t>(tiers);
}

// An image without a sprite would draw a plain rectangle: it is hidden instead.
void ShowSprite(Image* image, const Sprite* sprite) {
  if (!image) return;
  image->sprite = sprite;
  image->color.a = sprite ? 1.0f : 0.0f;
}
}  // namespace

void UpgradeUI::Describe(Fields& f) {
  APicker::Describe(f);
  f("imageBorder", imageBorder);
  f("imageUpgradeIcon", imageUpgradeIcon);
  f("textRarity", textRarity);
  f("textName", textName);
  f.Required("parentStars", parentStars);
  f.Required("prefabStarUI", prefabStarUI);
  f("notSelectedImage", notSelectedImage);
  f.Range("starSpacing", starSpacing, 0, 1248);
}

void UpgradeUI::MakeRoom() {
  MakeTextRoom(_key, 0);
  if (Text* t = textName.Get()) MakeTextRoom(t->text, 0);
  if (Text* t = textRarity.Get()) MakeTextRoom(t->text, 0);
  if (const size_t tiers = MostTiers(); _stars.capacity() < tiers) _stars.reserve(tiers);
}

void UpgradeUI::SetupUpgradeUI(const UpgradeSO* upgradeSO) {
  // Without an upgrade the card keeps whatever it showed before.
  if (!upgradeSO) return;
  const RaritySO* rarity = UpgradesManager::RarityOf(upgradeSO);
  ShowSprite(imageBorder.Get(), rarity ? rarity->border : nullptr);
  ShowSprite(imageUpgradeIcon.Get(), upgradeSO->sprite);
  Player* p = player();
  PlayerUpgrades* owned = p ? p->upgrades.Get() : nullptr;
  // With no player or no upgrades component the card shows every star empty.
  SetupNumberStars(owned ? owned->GetTierUpgrade(upgradeSO) : 0, upgradeSO->tierMax);
  if (Text* t = textRarity.Get()) {
    if (rarity) {
      // The 7 is the length of the "rarity." prefix, as the 8 further down is that of "upgrade.";
      // a new prefix needs its count changed too.
      MakeTextRoom(_key, 7 + rarity->nameRarity.size());
      _key.assign("rarity.").append(rarity->nameRarity);
      const std::string& shown = Texts::Get(_key, rarity->nameRarity);
      MakeTextRoom(t->text, shown.size());
      t->text = shown;
      t->color = rarity->color;
    } else {
      t->text.clear();
    }
  }
  if (Text* t = textName.Get()) {
    MakeTextRoom(_key, 8 + upgradeSO->Name.size());
    _key.assign("upgrade.").append(upgradeSO->Name);
    const std::string& shown = Texts::Get(_key, upgradeSO->Name);
    MakeTextRoom(t->text, shown.size());
    t->text = shown;
  }
}

void UpgradeUI::SetupNumberStars(int tier, int tierMax) {
  Transform* parent = parentStars.Get();
  // One block with room for every card of the catalogue, not one per growth.
  if (_stars.capacity() < static_cast<size_t>(std::max(tierMax, 0)))
    _stars.reserve(std::max(MostTiers(), static_cast<size_t>(tierMax)));
  for (int i = 0; i < tierMax; ++i) {
    // Only missing stars are created, so going from 3 tiers to 5 adds two and repaints the first
    // three.
    if (static_cast<int>(_stars.size()) < i + 1 && prefabStarUI && parent) {
      GameObject* go = Instantiate(*prefabStarUI, parent);
      // A slot is added even when no star came out of the prefab, which keeps list positions equal
      // to tier numbers; the readers skip empty handles.
      _stars.emplace_back(go ? go->GetComponent<StarUI>() : nullptr);
      if (auto* rect = go ? go->GetComponent<RectTransform>() : nullptr)
        rect->anchoredPosition.x = starSpacing * (static_cast<float>(i) + 0.5f);
    }
    // Tier 2 of 5 fills stars 0 and 1 and empties 2 to 4.
    if (static_cast<size_t>(i) < _stars.size())
      if (StarUI* star = _stars[static_cast<size_t>(i)].Get()) star->SetActivation(i < tier);
  }
  // Surplus stars leave from the end, so the remaining ones keep their index and position; a
  // tierMax of 0 or less removes them all.
  while (static_cast<int>(_stars.size()) > std::max(tierMax, 0)) {
    if (StarUI* star = _stars.back().Get()) Destroy(&star->gameObject());
    _stars.pop_back();
  }
}

int UpgradeUI::FullStars() const {
  int full = 0;
  for (const Ref<StarUI>& s : _stars)
    if (s && s->full()) ++full;
  return full;
}

void UpgradeUI::ScaleTo(float scale) {
  Tweens::Kill(&transform());
  // Runs on real time, so the card still scales while the time scale is 0.
  Tweens::Scale(transform(), scale, SELECT_TIME).SetUpdate(true);
}

void UpgradeUI::Select() {
  ScaleTo(SELECTED_SCALE);
  if (GameObject* overlay = notSelectedImage.Get()) overlay->SetActive(false);
}

void UpgradeUI::UnSelect() {
  ScaleTo(1);
  if (GameObject* overlay = notSelectedImage.Get()) overlay->SetActive(true);
}

void UpgradeUI::Reset() {
  // Stopped first, or a running scale tween would overwrite the size set next. The overlay goes
  // off too, so after a reset no card looks passed over.
  Tweens::Kill(&transform());
  transform().SetLocalScale(Vec3(1));
  if (GameObject* overlay = notSelectedImage.Get()) overlay->SetActive(false);
}

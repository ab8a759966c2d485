// UpgradeUI: one upgrade card of the shop — the rarity's frame, the upgrade's icon and name, the
// rarity's name in its colour and a row of tierMax stars, as many full as the tier owned. Chosen,
// it grows to 1.15 times its size; while another card is chosen it shrinks back and a dim overlay
// covers it. Its tweens run in real time: the game is frozen while the shop is open.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/Fields.h"
#include "ui/APicker.h"

class Image;
class StarUI;
class Template;
class Text;
class UpgradeSO;

class UpgradeUI : public APicker {
  COMPONENT(UpgradeUI)

 public:
  /// Scale of a chosen card, and real seconds to reach it (or to return to 1).
  static constexpr float SELECTED_SCALE = 1.15f;
  static constexpr float SELECT_TIME = 0.4f;

  /// The card's frame: gets the rarity's border.
  Ref<Image> imageBorder;
  /// The upgrade's icon.
  Ref<Image> imageUpgradeIcon;
  /// The rarity's name, in the rarity's colour.
  Ref<Text> textRarity;
  /// The upgrade's name.
  Ref<Text> textName;
  /// Holds the stars, laid out left to right from its left edge.
  Ref<Transform> parentStars;
  /// The star template (its root carries a StarUI).
  const Template* prefabStarUI = nullptr;
  /// Shown over the card while another card is chosen.
  Ref<GameObject> notSelectedImage;
  /// Reference units from one star's centre to the next.
  float starSpacing = 80;

  /// Serialised: bPick and the fields above.
  void Describe(Fields& f) override;

  /// Makes room for the longest entry a card may show (its name, rarity, key and stars) without
  /// changing what it shows, so filling it later takes no heap; filling does it the first time.
  void MakeRoom();
  /// Fills the card with `upgradeSO`: frame, icon, stars for the tier owned now, rarity and name.
  void SetupUpgradeUI(const UpgradeSO* upgradeSO);
  /// Grows to SELECTED_SCALE over SELECT_TIME real seconds; the overlay hides.
  void Select() override;
  /// Back to scale 1 over SELECT_TIME real seconds; the overlay shows.
  void UnSelect() override;
  /// Scale 1 at once, overlay hidden.
  void Reset() override;

  /// The stars, in order.
  const std::vector<Ref<StarUI>>& stars() const { return _stars; }
  /// How many stars show full.
  int FullStars() const;

 private:
  void SetupNumberStars(int tier, int tierMax);
  void ScaleTo(float scale);

  std::vector<Ref<StarUI>> _stars;
  std::string _key;  // the text key being looked up, kept so repainting a card allocates nothing
};

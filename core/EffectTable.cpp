#include <memory>
#include <vector>

#include "core/DemoDriver.h"
#include "effects/beats.h"
#include "effects/color.h"
#include "effects/death.h"
#include "engine/MoteurEffect.h"
#include "music/MusicEffect.h"
#include "effects/pic.h"
#include "effects/piczoom.h"
#include "effects/sphere.h"

namespace {

template <class T>
void Add(std::vector<std::unique_ptr<Effect>>& effects) {
  effects.push_back(std::make_unique<T>());
  effects.back()->Init();
}

}  // namespace

// The order of construction is the registry order: the drawing order within
// a layer and the order of loading and freeing.
std::vector<std::unique_ptr<Effect>> CreateEffects() {
  std::vector<std::unique_ptr<Effect>> effects;
  // 1 SlipkornOfADown
  Add<BeatsEffect>(effects);  // 2 beats
  Add<ColorEffect>(effects);  // 3 color
  Add<PiczoomEffect>(effects);  // 4 piczoom
  Add<DeathEffect>(effects);  // 5 death
  // 6 tunel
  Add<SphereEffect>(effects);  // 7 sphere
  // 8 Puke
  // 9 shapes
  // 10 origami
  // 11 dots
  Add<MoteurEffect>(effects);  // 12 moteur
  Add<MusicEffect>(effects);  // 13 music
  // 14 layer
  Add<PicEffect>(effects);  // 15 pic
  // 16 tremblote
  return effects;
}

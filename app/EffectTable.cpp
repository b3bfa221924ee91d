#include <memory>
#include <vector>

#include "app/DemoMain.h"
#include "effects/SlipkornOfADown.h"
#include "effects/Puke.h"
#include "effects/beats.h"
#include "effects/color.h"
#include "effects/death.h"
#include "effects/dots.h"
#include "effects/layer.h"
#include "effects/origami.h"
#include "effects/pic.h"
#include "effects/piczoom.h"
#include "effects/shapes.h"
#include "effects/sphere.h"
#include "effects/tremblote.h"
#include "effects/tunel.h"
#include "engine/MoteurEffect.h"
#include "music/MusicEffect.h"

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
  Add<SlipkornOfADownEffect>(effects);  // 1 SlipkornOfADown
  Add<BeatsEffect>(effects);  // 2 beats
  Add<ColorEffect>(effects);  // 3 color
  Add<PiczoomEffect>(effects);  // 4 piczoom
  Add<DeathEffect>(effects);  // 5 death
  Add<TunelEffect>(effects);  // 6 tunel
  Add<SphereEffect>(effects);  // 7 sphere
  Add<PukeEffect>(effects);  // 8 Puke
  Add<ShapesEffect>(effects);  // 9 shapes
  Add<OrigamiEffect>(effects);  // 10 origami
  Add<DotsEffect>(effects);  // 11 dots
  Add<MoteurEffect>(effects);  // 12 moteur
  Add<MusicEffect>(effects);  // 13 music
  Add<LayerEffect>(effects);  // 14 layer
  Add<PicEffect>(effects);  // 15 pic
  Add<TrembloteEffect>(effects);  // 16 tremblote
  return effects;
}

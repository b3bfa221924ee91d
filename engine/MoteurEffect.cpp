/*
 * Plays scenes read from files, one per event. AddEvent notes the file name, Load reads the scenes
 * in steps, Render advances a scene to the event's phase and draws it, and Free destroys them. An
 * event whose scene could not be read keeps a null pointer, which Render and Free pass over.
 */
#include "engine/MoteurEffect.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Script.h"
#include "display/RenderScale.h"
#include "display/draw/Draw.h"
#include "engine/Scene.h"
#include "engine/SceneStream.h"
#include "resources/DataFiles.h"

namespace {
// Reads one event's scene; a missing, nameless or corrupt file leaves the
// event without a scene, reported once.
Scene* ReadSceneFile(const char* name) {
  if (!name) {
    std::fprintf(stderr, "moteur: event without a scene file\n");
    return nullptr;
  }
  int size = 0;
  unsigned char* bytes = LoadDataFile(name, &size);
  if (!bytes) {
    std::fprintf(stderr, "moteur: scene file \"%s\" not found\n", name);
    return nullptr;
  }
  // From here the scene belongs to the caller, which stores it in the event until Free deletes it.
  Scene* scene = new Scene();
  // A negative size is taken as empty, since the cast would turn it into a huge length.
  SceneStream in(bytes, size > 0 ? static_cast<size_t>(size) : 0);
  scene->Read(in);
  std::free(bytes);
  if (!scene->Succeeded()) {
    std::fprintf(stderr, "moteur: scene file \"%s\" is corrupt (%s), skipped\n", name, in.FailureText().c_str());
    delete scene;
    return nullptr;
  }
  return scene;
}
}  // namespace

// Runs from 0 to 1 twice per event. With start 1000 and duration 4000, t = 2000 gives 0.5, t =
// 3000 gives 1, and t = 4000 gives 1.5 - ceil(0.5) = 0.5. Both passes end on exactly 1 instead of
// wrapping to 0.
float MoteurPhase(int t, int start, int duration) {
  if (duration <= 0) return 0;
  float p = static_cast<float>(t - start) / static_cast<float>(duration) * 2;
  if (!std::isfinite(p) || p < 0) return 0;
  // The same as taking 1 away while above 1, in one step for any p.
  if (p > 1) p -= std::ceil(p - 1);
  return p;
}

void MoteurEffect::Init() {
  RegisterEffect(this);
  name = "moteur";
}

void MoteurEffect::AddEvent(int start, int duration, int layer, char* params) {
  MoteurEvent* event = AppendEvent<MoteurEvent>(start, duration, layer, params);
  event->scene = nullptr;
  event->sceneFile = params ? NextToken(params) : nullptr;
}

float MoteurEffect::Load() {
  // At most one file is read per call, so the caller can follow the progress between files.
  if (auto* event = static_cast<MoteurEvent*>(loader.Next(events))) event->scene = ReadSceneFile(event->sceneFile);
  return loader.Progress();
}

void MoteurEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<MoteurEvent*>(base);
  Scene* scene = event->scene;
  if (!scene) return;
  float p = MoteurPhase(t, event->start, event->duration);

  draw::ClearColor(0.4f, 0.4f, 0.4f, 0.0f);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  draw::Disable(draw::Feature::Blend);
  draw::Enable(draw::Feature::DepthTest);
  // Depth writes must be on before the clear, which would otherwise leave the depth buffer
  // untouched. The colour buffer is not cleared, so what was drawn before stays behind the scene.
  draw::DepthMask(true);
  draw::Clear(draw::ClearBuffers::Depth);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);
  SetPictureLineWidth(1);
  draw::Color(0, 0, 0);
  draw::Enable(draw::Feature::CullFace);
  draw::Disable(draw::Feature::Texture2D);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);

  // The update comes first so that the drawing shows the state for this frame's phase.
  scene->UpdateScene(p);

  draw::Disable(draw::Feature::CullFace);
  draw::CullFace(draw::Face::Back);
  scene->DrawScene(nullptr);
  draw::Disable(draw::Feature::Blend);
}

void MoteurEffect::Free() {
  for (EffectEvent* e = events; e; e = e->next) {
    auto* event = static_cast<MoteurEvent*>(e);
    if (event->scene) {
      // Release has to run while the scene still exists; the null afterwards makes a repeated Free
      // harmless and stops Render from using it.
      event->scene->Release();
      delete event->scene;
      event->scene = nullptr;
    }
  }
  loader.Reset();  // a later Load starts over
}

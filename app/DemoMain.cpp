#include "app/DemoMain.h"

#include "core/DemoDriver.h"
#include "core/Script.h"
#include "display/GLWindow.h"

int DemoMain(const char* commandLine) {
  StartOffset = ParseStartOffset(commandLine);

  GLWindow window("Quillotrope 2", 1);
  if (window.quit) return window.failed ? 1 : 0;

  std::vector<std::unique_ptr<Effect>> effects = CreateEffects();
  LoadScript();

  LoadEffects(window);
  PlayTimeline(window);

  FreeEffects();
  window.Shutdown();
  ClearRegistry();
  return 0;
}

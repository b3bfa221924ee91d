// libFuzzer target: the tokenizer and the script parser over any bytes. Two
// effects take the events; one reads every parameter token as numbers the
// way the effects do, the other walks its events' times as a frame would.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/Effect.h"
#include "core/Script.h"

namespace {

class TokenEffect : public Effect {
 public:
  explicit TokenEffect(const char* keyword) { keyword_ = keyword; }
  void Init() override {
    RegisterEffect(this);
    name = keyword_;
  }
  float Load() override { return 1; }
  void Render(int, EffectEvent*) override {}
  void Free() override {}
  void AddEvent(int start, int duration, int layer, char* params) override {
    AppendEvent<EffectEvent>(start, duration, layer, params);
    if (!params) return;
    for (char* token = NextToken(params); token; token = NextToken(nullptr)) {
      sink_ += TokenToInt(token);
      sink_ += static_cast<long long>(TokenToFloat(token) != 0);
    }
  }
  void Release() {
    while (events) {
      EffectEvent* event = events;
      events = event->next;
      delete event;
    }
  }

 private:
  const char* keyword_;
  long long sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  TokenEffect color("color"), pic("pic");
  color.Init();
  pic.Init();
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  ParseScript(text.data());
  // What a frame asks of the timeline: every event's end and activity.
  int end = LastEventEnd();
  int highest = HighestLayer();
  for (EffectEvent* event = color.events; event; event = event->next)
    if (event->IsActive(end) || event->End() > end || event->layer > highest) __builtin_trap();
  RenderFrame(end > 0 ? end - 1 : 0, highest);
  color.Release();
  pic.Release();
  ClearRegistry();
  return 0;
}

/*
 * Judges one script event by repeating the token scan its effect makes and telling a
 * ParameterCheck what it finds. CheckEffectParameters picks a helper by keyword. The helper starts
 * the scan and goes on with NextToken(nullptr), which cuts up the parameters in place, so the
 * order of the calls is the order of the fields. Numbers go through WholeNumber and DecimalNumber,
 * which report through the virtual Error; file names go to the virtual file checks.
 * CheckEffectFixedFiles is the separate path for files that depend on the keyword alone.
 */
#include "app/ScriptCheckRules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Script.h"
#include "effects/Puke.h"
#include "effects/SlipkornOfADown.h"
#include "effects/beats.h"
#include "effects/death.h"
#include "effects/dots.h"
#include "effects/layer.h"
#include "effects/origami.h"
#include "effects/pic.h"
#include "effects/shapes.h"
#include "effects/sphere.h"
#include "platform/Text.h"
#include "resources/Image.h"

namespace {

// A null token matches no word, so the result of NextToken can be passed in untested.
bool Is(const char* token, const char* word) { return token && EqualsIgnoringCase(token, word); }

// Null comes out as an empty pair of quotes; building a std::string from null would be undefined.
std::string Quoted(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

// The first token of the parameters, or null without any (as the effects
// read them: no parameters, no scan).
std::string FormatDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// NextToken takes null as the sign to go on with the running scan, so null parameters must not
// reach it from here.
const char* First(char* params) { return params ? NextToken(params) : nullptr; }

void CheckBeats(char* params, ParameterCheck& check) {
  int count = 0;
  for (const char* token = First(params); token; token = NextToken(nullptr)) {
    // The count is tested before the token is judged: the first time past the limit gives one
    // warning and ends the check, and the tokens behind it are not looked at.
    if (++count > kMaxBeats) {
      check.Warning("beats reads " + std::to_string(kMaxBeats) + " times at most; " + Quoted(token) +
                    " and the times after it are ignored");
      return;
    }
    check.WholeNumber(token, "beat time");
  }
}

// The four values are judged by position, so with "1 x 0 1" only green is reported.
void CheckColor(char* params, ParameterCheck& check) {
  const char* names[] = {"red", "green", "blue", "alpha"};
  const char* token = First(params);
  for (const char* name : names) {
    check.DecimalNumber(token, name);
    token = NextToken(nullptr);
  }
}

// "centre" or two whole numbers; false when the place is incomplete.
bool CheckPosition(const char* what, ParameterCheck& check) {
  // Both numbers are fetched before either is judged. A place cut short after its x therefore
  // returns false without a number finding, and the caller reports the one error. "centre" uses up
  // a single token, so the next field follows directly.
  const char* token = NextToken(nullptr);
  if (!token || !*token) return false;
  if (Is(token, "centre")) return true;
  const char* second = NextToken(nullptr);
  if (!second || !*second) return false;
  check.WholeNumber(token, (std::string(what) + " x").c_str());
  check.WholeNumber(second, (std::string(what) + " y").c_str());
  return true;
}

// Fields in order: blend mode, picture, mask, start, end, then optionally "color" with four
// numbers, then optionally a fade word. In "alpha a.jpg b.jpg centre 10 20 fade" the start is
// "centre" and the end is 10 20. A missing required field ends the check with one error, and the
// picture files are then not looked at.
void CheckPic(char* params, ParameterCheck& check) {
  const char* blend = First(params);
  if (!blend || !*blend) return check.Error("pic needs a blend mode, a picture, a mask and two positions; the event is not drawn");
  const char* picture = NextToken(nullptr);
  const char* mask = picture ? NextToken(nullptr) : nullptr;
  if (!picture || !mask) return check.Error(std::string("pic has no ") + (picture ? "mask" : "picture") + "; the event is not drawn");
  // The names are tokens of the cut-up text: check them after the scan.
  std::string pictureName = picture, maskName = mask;
  if (!CheckPosition("start", check)) return check.Error("pic has no start position; the event is not drawn");
  if (!CheckPosition("end", check)) return check.Error("pic has no end position; the event is not drawn");
  const char* token = NextToken(nullptr);
  if (Is(token, "color")) {
    const char* names[] = {"colour red", "colour green", "colour blue", "colour alpha"};
    for (const char* name : names) check.DecimalNumber(NextToken(nullptr), name);
    token = NextToken(nullptr);
  }
  if (token && *token && !Is(token, "fade") && !Is(token, "ifade") && !Is(token, "fademusic"))
    check.Warning("pic takes " + Quoted(token) + " for no fade (it knows \"fade\", \"ifade\" and \"fademusic\")");

  // The table ends with an entry whose name is null; reaching it means that no mode matched.
  const PicBlendMode* mode = PicBlendModes;
  while (mode->name && !Is(blend, mode->name)) ++mode;
  if (!mode->name)
    check.Warning("pic does not know the blend mode " + Quoted(blend) +
                  " (\"no\", \"alpha\", \"add\", \"multi\", \"multialpha\"); the event is not drawn");
  if (!NamesAPicture(pictureName.c_str()) && !NamesAPicture(maskName.c_str()))
    check.Warning("pic names neither a picture nor a mask; the event draws nothing");
  check.Picture(pictureName.c_str(), "picture");
  check.Picture(maskName.c_str(), "mask");
}

void CheckPiczoom(char* params, ParameterCheck& check) {
  const char* picture = First(params);
  // Copied for the same reason as in CheckPic: the picture is judged only after the three numbers
  // have been scanned.
  std::string name = picture ? picture : "";
  check.WholeNumber(NextToken(nullptr), "focus x");
  check.WholeNumber(NextToken(nullptr), "focus y");
  check.WholeNumber(NextToken(nullptr), "zoom-in flag");
  if (!picture) return check.Error("piczoom names no picture");
  check.Picture(name.c_str(), "picture");
}

void CheckLayer(char* params, ParameterCheck& check) {
  if (!params) return;
  const char* index = NextToken(params);
  check.WholeNumber(index, "stripe index");
  // A missing index is read as 0 and so names a stripe, while -1 or kLayerStripeCount brings the
  // warning. A token that is no number has its error already and is judged here by the value the
  // effect reads.
  int stripe = TokenToInt(index);
  if (stripe < 0 || stripe >= kLayerStripeCount)
    check.Warning("layer stripe index " + std::to_string(stripe) + " names no stripe picture (0 or 1); no stripes roll");
  check.DecimalNumber(NextToken(nullptr), "jump chance");
  check.DecimalNumber(NextToken(nullptr), "roll speed");
}

// A picture and its mask.
void CheckTremblote(char* params, ParameterCheck& check) {
  const char* picture = First(params);
  // Unlike in pic, the mask may be left out here without a finding.
  const char* mask = picture ? NextToken(nullptr) : nullptr;
  if (!picture) return check.Error("tremblote names no picture");
  std::string pictureName = picture, maskName = mask ? mask : "";
  check.Picture(pictureName.c_str(), "picture");
  if (mask) check.Picture(maskName.c_str(), "mask");
}

void CheckOrigami(char* params, ParameterCheck& check) {
  if (!params) return check.Error("origami names no picture");
  const char* picture = NextToken(params);
  const char* mask = NextToken(nullptr);
  std::string pictureName = picture ? picture : "", maskName = mask ? mask : "";
  const char* steps = NextToken(nullptr);
  check.WholeNumber(steps, "step count");
  check.WholeNumber(NextToken(nullptr), "reverse flag");
  // A missing step count is read as 0, so it brings the warning below although WholeNumber accepts
  // it.
  int count = TokenToInt(steps);
  if (count < 2)
    check.Warning("origami step count " + std::to_string(count) + " is below 2; the picture is shown flat");
  if (picture) check.Picture(pictureName.c_str(), "picture");
  if (mask) check.Picture(maskName.c_str(), "mask");
}

}  // namespace

// One sign is allowed, but at least one digit must follow: "-12" and "+5" pass, "-", "3.5" and
// "12px" do not.
bool IsWholeNumber(const char* token) {
  if (!token) return false;
  const char* p = token;
  if (*p == '+' || *p == '-') ++p;
  if (!*p) return false;
  for (; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

bool IsDecimalNumber(const char* token) {
  if (!token || !*token) return false;
  // Plain decimal notation only: atof also reads "inf", "nan" and hex, which
  // no one writes on purpose in a script.
  for (const char* p = token; *p; ++p)
    if (!std::strchr("0123456789+-.eE", *p)) return false;
  // The characters alone do not make a number. strtod must also use up the whole token: "1.5e2"
  // passes, but "1-2" stops at the second sign and "1e" stops at the e, so both are refused.
  char* end = nullptr;
  std::strtod(token, &end);
  return end && *end == '\0' && end != token;
}

// The message also gives the value the effect will work with: "2x" as a stripe index is reported
// as read as 2.
void ParameterCheck::WholeNumber(const char* token, const char* what) {
  if (token && !IsWholeNumber(token))
    Error(std::string("the ") + what + " " + Quoted(token) + " is not a whole number (read as " +
          std::to_string(TokenToInt(token)) + ")");
}

void ParameterCheck::DecimalNumber(const char* token, const char* what) {
  if (token && !IsDecimalNumber(token))
    Error(std::string("the ") + what + " " + Quoted(token) + " is not a number (read as " +
          FormatDecimal(TokenToFloat(token)) + ")");
}

// At most one branch runs, and a keyword without a branch gets no finding. Each branch must take
// its tokens in the order its effect does, or a finding would name the wrong field.
void CheckEffectParameters(const char* keyword, char* params, ParameterCheck& check) {
  if (Is(keyword, "music")) {
    const char* path = First(params);
    if (!path || !*path) return check.Error("music names no music file; the demo runs silent");
    std::string name = path;
    check.Music(name.c_str());
  } else if (Is(keyword, "beats")) {
    CheckBeats(params, check);
  } else if (Is(keyword, "color")) {
    CheckColor(params, check);
  } else if (Is(keyword, "pic")) {
    CheckPic(params, check);
  } else if (Is(keyword, "piczoom")) {
    CheckPiczoom(params, check);
  } else if (Is(keyword, "layer")) {
    CheckLayer(params, check);
  } else if (Is(keyword, "tremblote")) {
    CheckTremblote(params, check);
  } else if (Is(keyword, "origami")) {
    CheckOrigami(params, check);
  } else if (Is(keyword, "shapes")) {
    check.WholeNumber(First(params), "variant");
  } else if (Is(keyword, "moteur")) {
    const char* scene = First(params);
    if (!scene) return check.Error("moteur names no scene file; the event draws nothing");
    std::string name = scene;
    check.Scene(name.c_str());
  }
}

// The names come from the effects' own constants, so a file renamed there is followed here without
// a change. An effect that starts to load another fixed file needs its check added.
void CheckEffectFixedFiles(const char* keyword, ParameterCheck& check) {
  if (Is(keyword, "death")) {
    for (const char* outline : kDeathOutlineFiles) check.Outline(outline);
    for (const char* credit : kDeathCreditFiles) check.Picture(credit, "credit picture");
  } else if (Is(keyword, "Puke")) {
    check.Picture(kPukePictureName, "rope picture");
  } else if (Is(keyword, "dots")) {
    check.Picture(kDotsPictureName, "flake picture");
  } else if (Is(keyword, "shapes")) {
    check.Picture(kShapesPictureName, "solid's picture");
  } else if (Is(keyword, "sphere")) {
    check.Picture(kSpherePicture, "flake picture");
  } else if (Is(keyword, "SlipkornOfADown")) {
    check.Picture(kSlipkornPictureName, "flash picture");
  } else if (Is(keyword, "layer")) {
    for (const char* stripe : LayerStripeNames) check.Picture(stripe, "stripe picture");
  }
}

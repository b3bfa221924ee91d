#pragma once
// The launcher's logic without its window: the two check boxes and three
// buttons over the backdrop, how they answer the mouse and the keyboard,
// what the launcher returns, the white sparkles and the pace of their
// animation. The window (display/Launcher.cpp) feeds it events; the tests
// feed it by hand.
#include <vector>

class Image;

// The control pictures, by index into Launcher::pictures.
constexpr int kLauncherPictureCount = 10;
extern const char* const kLauncherPictureNames[kLauncherPictureCount];
extern const char kLauncherBackdropName[];

// Check-box states: the index of the picture shown.
enum LauncherCheckState : int {
  kCheckOn = 0,
  kCheckOnHover = 1,
  kCheckOff = 2,
  kCheckOffHover = 3,
};

// What pressing a button does.
enum LauncherAction : int {
  kActionCancel = 21,
  kActionStart = 666,
  kActionMakersPage = 1664,  // cancel, then open the makers' web page
};

struct LauncherCheckBox {
  int x, y;
  int state;  // LauncherCheckState
  int hover;  // the mouse was over it at the last move
};

// Button i shows picture 4 + 2 i + state (state 1: under the mouse).
struct LauncherButton {
  int x, y;
  int state;
  int hover;
  int action;  // LauncherAction
};

struct Sparkle {
  float x, y;
  float speed;  // pixels per animation step, 0 to 2
};

constexpr int kLauncherCheckBoxCount = 2;
constexpr int kLauncherButtonCount = 3;

// The controls the keyboard focus moves over: check box i is control i,
// button i control kLauncherCheckBoxCount + i.
enum class LauncherControl : int {
  None = -1,
  FullscreenBox = 0,
  ColourDepthBox = 1,
  StartButton = 2,
  CancelButton = 3,
  MakersPageButton = 4,
};
constexpr int kLauncherControlCount = kLauncherCheckBoxCount + kLauncherButtonCount;

// The order the focus moves in: the left column (Start, the main action),
// then the right column from the top.
constexpr LauncherControl kLauncherFocusOrder[kLauncherControlCount] = {
    LauncherControl::StartButton, LauncherControl::FullscreenBox, LauncherControl::ColourDepthBox,
    LauncherControl::CancelButton, LauncherControl::MakersPageButton};

// The keys the launcher answers (the window passes no auto-repeats).
enum class LauncherKey { Tab, Up, Down, Left, Right, Space, Enter, Escape };
constexpr int kSparkleCount = 300;
constexpr int kAnimationStepMs = 32;

struct Launcher {
  // Check box 0: fullscreen; 1: 32-bit colour (else 16). Buttons: start,
  // cancel, the makers' page. Positions are backdrop pixels from its top left.
  LauncherCheckBox checkBoxes[kLauncherCheckBoxCount] = {{366, 107, kCheckOn, 0}, {388, 156, kCheckOn, 0}};
  LauncherButton buttons[kLauncherButtonCount] = {{123, 254, 0, 0, kActionStart},
                                                  {395, 203, 0, 0, kActionCancel},
                                                  {398, 268, 0, 0, kActionMakersPage}};
  // Not owned; null where a picture is missing (that control is neither
  // drawn nor hit).
  const Image* pictures[kLauncherPictureCount] = {};

  bool start = false;           // the result: start, else cancel
  bool openMakersPage = false;  // open the makers' page once closed
  bool closing = false;         // the launcher is to close
  int mouseX = 0, mouseY = 0;   // where the mouse was last seen moving
  // The keyboard focus: none until the first key that moves it, so that
  // the launcher looks as it always did until the keyboard is used.
  LauncherControl focus = LauncherControl::None;
};

// The picture a control shows now, or null.
const Image* CheckBoxPicture(const Launcher& launcher, int box);
const Image* ButtonPicture(const Launcher& launcher, int button);

// The picture a control is drawn with: the one it shows now, except that
// the control with the keyboard focus is drawn with its highlighted
// picture (the one the mouse brings up), where the skin has it. Null where
// the picture it shows now is missing.
const Image* DrawnCheckBoxPicture(const Launcher& launcher, int box);
const Image* DrawnButtonPicture(const Launcher& launcher, int button);

// Where the control with the keyboard focus is drawn: its picture's top
// left and size. False when no control has the focus.
bool FocusedControlBounds(const Launcher& launcher, int* x, int* y, int* width, int* height);

// Hover: a control is under (mx, my) when x <= mx <= x + w and
// y <= my <= y + h for the size w × h of the picture it shows now (all
// edges inclusive). Stores the position for the clicks.
void LauncherMouseMove(Launcher& launcher, int mx, int my);

// A left click, tested at the last stored mouse position: a check box
// under it toggles only while it shows its hover picture; a button under it
// closes the launcher with its action. A press whose click count is even
// is the second half of a double click, which the launcher does not take:
// a quick double click on a check box toggles it once.
void LauncherLeftButtonDown(Launcher& launcher, int clickCount = 1);

// A key press. Tab, Down and Right move the keyboard focus to the next
// control in kLauncherFocusOrder, Shift+Tab, Up and Left to the one
// before, round and round, passing over controls whose picture is missing;
// from no focus, forwards lands on the first (Start) and backwards on the
// last. Space or Enter presses the focused control: a check box toggles
// (whether or not the mouse is over it), a button does what a click on it
// does. Enter with no focus starts; Space with no focus does nothing.
// Escape cancels.
void LauncherKeyDown(Launcher& launcher, LauncherKey key, bool shift = false);

// The choices, read from the check boxes (also after a cancel).
int LauncherFullscreen(const Launcher& launcher);  // 1 or 0
int LauncherColorDepth(const Launcher& launcher);  // 32 or 16

// The sparkles' start: for each in turn x = Rand() mod width, y = Rand()
// mod height, speed = (Rand() mod 1337) × (float nearest 1/1337) × 2.
// Width and height must be positive.
std::vector<Sparkle> MakeSparkles(int width, int height);

// One step along x; past the right edge (or before the left) it wraps.
void MoveSparkle(Sparkle& sparkle, int width);

// The sparkle's pixel index (row × width + column) in a width × height
// picture, kept inside it.
int SparklePixel(const Sparkle& sparkle, int width, int height);

// The animation's pace: a step is due when more than kAnimationStepMs have
// passed since the last one; otherwise the caller sleeps *sleepMs (the time
// passed, at least 1 ms).
struct AnimationClock {
  bool started = false;
  int lastStepMs = 0;
};
bool AnimationStepDue(AnimationClock& clock, int nowMs, int* sleepMs);

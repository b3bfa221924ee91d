/*
 * Feeds the launcher made-up mouse and key events, then checks the state it ends in and the bytes
 * it draws, without a window. The state tests attach numbered pictures to a fresh Launcher, call
 * its event functions in order and compare boxes, buttons, focus and answers with a table row. The
 * drawing tests paint into plain byte vectors wrapped as a PictureSurface, and padding or guard
 * bytes there reveal writes outside the picture. The rest covers the sparkles, the animation
 * clock, a run without a backdrop and the makers page address.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../resources/TestPictures.h"
#include "display/Launcher.h"
#include "display/LauncherDrawing.h"
#include "display/LauncherState.h"
#include "support/TempDir.h"

namespace {

constexpr int kBox = 20;                     // check-box pictures: 20 × 20
constexpr int kButtonW = 70, kButtonH = 26;  // button pictures

// Where the controls are, in backdrop pixels.
constexpr int kBox1X = 366, kBox1Y = 107, kBox2X = 388, kBox2Y = 156;
// In the order of launcher.buttons: Start is 0, Cancel is 1 and the web button is 2.
constexpr int kStartX = 123, kStartY = 254, kCancelX = 395, kCancelY = 203, kWebX = 398, kWebY = 268;

// The ten control pictures, each filled with its own index so a test can
// tell which one was drawn.
class LauncherPictures {
 public:
  // Pictures 0 to 3 are check boxes and the rest buttons. The three bytes differ within a picture
  // as well as between pictures, so a test sees both which picture was drawn and whether its first
  // and third bytes were exchanged: picture 7 holds (17, 107, 207).
  LauncherPictures() {
    for (int i = 0; i < kLauncherPictureCount; ++i) {
      bool box = i < 4;
      images_[i] = MakeImage(box ? kBox : kButtonW, box ? kBox : kButtonH, 3, [i](int, int, unsigned char* p) {
        p[0] = static_cast<unsigned char>(10 + i);
        p[1] = static_cast<unsigned char>(100 + i);
        p[2] = static_cast<unsigned char>(200 + i);
      });
    }
  }
  // The pictures belong to this object and the launcher only gets their addresses. The tests
  // therefore declare it before the Launcher, so that it is destroyed after it.
  ~LauncherPictures() {
    for (Image* image : images_) ReleaseImage(image);
  }
  // Copies pointers only. A test may set one of the launcher's slots to null afterwards; images_
  // still holds the picture and releases it.
  void Attach(Launcher& launcher) const {
    for (int i = 0; i < kLauncherPictureCount; ++i) launcher.pictures[i] = images_[i];
  }

 private:
  Image* images_[kLauncherPictureCount] = {};
};

// One mouse event: a move to (x, y), or a left click when click is set,
// with the click count the system gives it (2 for the second press of a
// double click, 3 for a third quick press).
struct Step {
  // For a click x and y are unused, because the launcher tests it at the last move; for a move
  // clicks is unused.
  bool click;
  int x, y;
  int clicks;
};
Step Move(int x, int y) { return {false, x, y, 0}; }
const Step kClick = {true, 0, 0, 1};
const Step kSecondClick = {true, 0, 0, 2};
const Step kThirdClick = {true, 0, 0, 3};

// One row of the mouse table. The expected values describe the launcher after the last step, not
// after each one.
struct StateCase {
  const char* name;
  std::vector<Step> steps;
  // 0 is ticked, 1 ticked under the mouse, 2 unticked and 3 unticked under the mouse. A click on a
  // hovered box swaps 1 and 3; leaving the box turns 1 into 0 and 3 into 2.
  int box1, box2;             // check-box states afterwards
  // 0 is plain and 1 is under the mouse; a click leaves the state at 1.
  int start, cancel, web;     // button states afterwards
  // Expected start, openMakersPage and closing. Each button closes the launcher, but only Start
  // sets result and only the web button sets makers.
  bool result, makers, closing;
  // Box 1 ticked gives fullscreen 1, unticked 0; box 2 ticked gives a depth of 32, unticked 16.
  int fullscreen, depth;
};

// Mouse over check box 1, its right and bottom edges, and one past them.
const StateCase kStateCases[] = {
    {"nothing happens", {}, 0, 0, 0, 0, 0, false, false, false, 1, 32},
    {"hover check box 1", {Move(kBox1X + 5, kBox1Y + 5)}, 1, 0, 0, 0, 0, false, false, false, 1, 32},
    {"hover check box 1 at its top left", {Move(kBox1X, kBox1Y)}, 1, 0, 0, 0, 0, false, false, false, 1, 32},
    {"one pixel past the right and bottom edges is still over it",
     {Move(kBox1X + kBox, kBox1Y + kBox)}, 1, 0, 0, 0, 0, false, false, false, 1, 32},
    {"two pixels past the right edge is not", {Move(kBox1X + kBox + 1, kBox1Y)}, 0, 0, 0, 0, 0, false, false, false, 1, 32},
    {"two pixels past the bottom edge is not", {Move(kBox1X, kBox1Y + kBox + 1)}, 0, 0, 0, 0, 0, false, false, false, 1, 32},
    {"hover off check box 1", {Move(kBox1X + 5, kBox1Y + 5), Move(10, 10)}, 0, 0, 0, 0, 0, false, false, false, 1, 32},
    {"click toggles check box 1 off", {Move(kBox1X + 5, kBox1Y + 5), kClick}, 3, 0, 0, 0, 0, false, false, false, 0, 32},
    {"toggled off and left", {Move(kBox1X + 5, kBox1Y + 5), kClick, Move(10, 10)}, 2, 0, 0, 0, 0, false, false, false, 0, 32},
    {"toggled off and on", {Move(kBox1X + 5, kBox1Y + 5), kClick, kClick}, 1, 0, 0, 0, 0, false, false, false, 1, 32},
    {"a double click toggles once", {Move(kBox1X + 5, kBox1Y + 5), kClick, kSecondClick}, 3, 0, 0, 0, 0, false, false,
     false, 0, 32},
    {"a triple click toggles twice", {Move(kBox1X + 5, kBox1Y + 5), kClick, kSecondClick, kThirdClick}, 1, 0, 0, 0, 0,
     false, false, false, 1, 32},
    {"off, left and hovered again", {Move(kBox1X + 5, kBox1Y + 5), kClick, Move(10, 10), Move(kBox1X + 5, kBox1Y + 5)},
     3, 0, 0, 0, 0, false, false, false, 0, 32},
    {"check box 2 sets 16 bits", {Move(kBox2X + kBox, kBox2Y), kClick}, 0, 3, 0, 0, 0, false, false, false, 1, 16},
    {"a click before any move is tested at (0, 0)", {kClick}, 0, 0, 0, 0, 0, false, false, false, 1, 32},
    {"a click is tested where the mouse last moved",
     {Move(kBox1X + 5, kBox1Y + 5), Move(kStartX + 1, kStartY + 1), kClick}, 0, 0, 1, 0, 0, true, false, true, 1, 32},
    {"hover start", {Move(kStartX + kButtonW, kStartY + kButtonH)}, 0, 0, 1, 0, 0, false, false, false, 1, 32},
    {"hover off start", {Move(kStartX, kStartY), Move(kStartX - 1, kStartY)}, 0, 0, 0, 0, 0, false, false, false, 1, 32},
    {"hover cancel, then the web button",
     {Move(kCancelX + 3, kCancelY + 3), Move(kWebX + 3, kWebY + 3)}, 0, 0, 0, 0, 1, false, false, false, 1, 32},
    {"start", {Move(kStartX + 3, kStartY + 3), kClick}, 0, 0, 1, 0, 0, true, false, true, 1, 32},
    {"cancel", {Move(kCancelX + 3, kCancelY + 3), kClick}, 0, 0, 0, 1, 0, false, false, true, 1, 32},
    {"the web button cancels and asks for the page", {Move(kWebX + 3, kWebY + 3), kClick}, 0, 0, 0, 0, 1, false, true, true, 1, 32},
    {"both boxes off, then cancel: the choices still count",
     {Move(kBox1X + 1, kBox1Y + 1), kClick, Move(kBox2X + 1, kBox2Y + 1), kClick, Move(kCancelX + 1, kCancelY + 1), kClick},
     2, 2, 0, 1, 0, false, false, true, 0, 16},
    {"box off, then start", {Move(kBox2X + 1, kBox2Y + 1), kClick, Move(kStartX + 1, kStartY + 1), kClick},
     0, 2, 1, 0, 0, true, false, true, 1, 16},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StateCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

// Needs no members: each case builds its own launcher in the test body, so nothing carries over
// from one row to the next.
class LauncherStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(LauncherStateTest, MouseEventsGiveTheseStatesAndResults) {
  const StateCase& c = GetParam();
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  for (const Step& step : c.steps) {
    // The click is passed without a position. The launcher has to remember the last move, which is
    // what the rows with a move to another control before the click rely on.
    if (step.click)
      LauncherLeftButtonDown(launcher, step.clicks);
    else
      LauncherMouseMove(launcher, step.x, step.y);
  }
  EXPECT_EQ(launcher.checkBoxes[0].state, c.box1);
  EXPECT_EQ(launcher.checkBoxes[1].state, c.box2);
  EXPECT_EQ(launcher.buttons[0].state, c.start);
  EXPECT_EQ(launcher.buttons[1].state, c.cancel);
  EXPECT_EQ(launcher.buttons[2].state, c.web);
  EXPECT_EQ(launcher.start, c.result);
  EXPECT_EQ(launcher.openMakersPage, c.makers);
  EXPECT_EQ(launcher.closing, c.closing);
  // The choices are read from the boxes even when the launcher was cancelled, so both are checked
  // for each row.
  EXPECT_EQ(LauncherFullscreen(launcher), c.fullscreen);
  EXPECT_EQ(LauncherColorDepth(launcher), c.depth);
}

// Turns the row's name into a test name, in which GoogleTest allows only letters, digits and
// underscores: "hover off check box 1" becomes "hoveroffcheckbox1". The results must also be
// unique, so two rows may not differ in spaces or punctuation alone.
std::string CaseName(const ::testing::TestParamInfo<StateCase>& info) {
  std::string name;
  // The cast inside matters: isalnum is undefined for negative values other than EOF, which a
  // plain char can hold.
  for (const char* p = info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, LauncherStateTest, ::testing::ValuesIn(kStateCases), CaseName);

// Sets the mouse position directly, without a move event, so the box stays in a state without
// hover. The click must then leave it alone, although the position is inside the box, both when it
// is ticked and when it is unticked.
TEST(LauncherStateRulesTest, ABoxTogglesOnlyWhileItShowsItsHoverPicture) {
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  // The mouse last seen over box 1, but the box not in a hover state.
  launcher.mouseX = kBox1X + 5;
  launcher.mouseY = kBox1Y + 5;
  LauncherLeftButtonDown(launcher);
  EXPECT_EQ(launcher.checkBoxes[0].state, kCheckOn);
  launcher.checkBoxes[0].state = kCheckOff;
  LauncherLeftButtonDown(launcher);
  EXPECT_EQ(launcher.checkBoxes[0].state, kCheckOff);
  EXPECT_EQ(LauncherFullscreen(launcher), 0);
}

// Slot 4 is the picture Start shows when the mouse is not on it. With it gone, a move and click at
// Start's place must neither highlight the button nor close the launcher.
TEST(LauncherStateRulesTest, AControlWithoutItsPictureIsNeitherHitNorDrawn) {
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  launcher.pictures[4] = nullptr;  // "launch_start.jpg"
  LauncherMouseMove(launcher, kStartX + 3, kStartY + 3);
  LauncherLeftButtonDown(launcher);
  EXPECT_EQ(launcher.buttons[0].state, 0);
  EXPECT_FALSE(launcher.closing);
  EXPECT_FALSE(launcher.start);

  // Filled with 7, a value that none of the control pictures contains, so a byte that is still 7
  // was not drawn over.
  std::vector<unsigned char> pixels(480 * 3 * 300, 7);
  PictureSurface surface{pixels.data(), 480, 300, 480 * 3};
  DrawLauncherControls(launcher, surface);
  EXPECT_EQ(pixels[(kStartY + 3) * 480 * 3 + (kStartX + 3) * 3], 7);
  // Cancel still has its picture, which proves that the drawing ran and skipped only Start.
  EXPECT_NE(pixels[(kCancelY + 3) * 480 * 3 + (kCancelX + 3) * 3], 7);
}

// Key presses: which control has the focus afterwards, the check boxes'
// states and what the launcher answers.
struct Key {
  // One key press; shift matters here for Tab, whose direction it reverses.
  LauncherKey key;
  bool shift;
};
const Key kTab = {LauncherKey::Tab, false}, kShiftTab = {LauncherKey::Tab, true};
const Key kUp = {LauncherKey::Up, false}, kDown = {LauncherKey::Down, false};
const Key kLeft = {LauncherKey::Left, false}, kRight = {LauncherKey::Right, false};
const Key kSpace = {LauncherKey::Space, false}, kEnter = {LauncherKey::Enter, false};
const Key kEscape = {LauncherKey::Escape, false};

using LC = LauncherControl;

// One row of the keyboard table. The focus goes round Start, the fullscreen box, the colour box,
// Cancel and the makers page button, then back to Start.
struct KeyCase {
  const char* name;
  std::vector<Key> keys;
  LauncherControl focus;
  // Only 0 (ticked) and 2 (unticked) occur, because no mouse hovers over a box in these rows.
  int box1, box2;  // check-box states afterwards
  bool result, makers, closing;
  int fullscreen, depth;
};

// Enter depends on the focus: with none it starts, on a box it toggles, on a button it presses
// that button. In the last row two Tabs reach the fullscreen box and Space unticks it, one Tab and
// Space do the same for the colour box, and three more Tabs pass Cancel and the makers page button
// to reach Start, where Enter starts with fullscreen 0 and 16 bits.
const KeyCase kKeyCases[] = {
    {"no key no focus", {}, LC::None, 0, 0, false, false, false, 1, 32},
    {"Enter alone starts", {kEnter}, LC::None, 0, 0, true, false, true, 1, 32},
    {"Space alone does nothing", {kSpace}, LC::None, 0, 0, false, false, false, 1, 32},
    {"Tab lands on Start", {kTab}, LC::StartButton, 0, 0, false, false, false, 1, 32},
    {"Tab Enter starts", {kTab, kEnter}, LC::StartButton, 0, 0, true, false, true, 1, 32},
    {"Tab Space starts", {kTab, kSpace}, LC::StartButton, 0, 0, true, false, true, 1, 32},
    {"then the fullscreen box", {kTab, kTab}, LC::FullscreenBox, 0, 0, false, false, false, 1, 32},
    {"Space unticks it", {kTab, kTab, kSpace}, LC::FullscreenBox, 2, 0, false, false, false, 0, 32},
    {"Enter on a box toggles it and does not start", {kTab, kTab, kEnter}, LC::FullscreenBox, 2, 0, false, false, false,
     0, 32},
    {"pressed twice it is ticked again", {kTab, kTab, kSpace, kEnter}, LC::FullscreenBox, 0, 0, false, false, false, 1,
     32},
    {"the colour box sets 16 bits", {kTab, kTab, kTab, kSpace}, LC::ColourDepthBox, 0, 2, false, false, false, 1, 16},
    {"Enter on Cancel cancels", {kTab, kTab, kTab, kTab, kEnter}, LC::CancelButton, 0, 0, false, false, true, 1, 32},
    {"Space on the makers page button", {kTab, kTab, kTab, kTab, kTab, kSpace}, LC::MakersPageButton, 0, 0, false, true,
     true, 1, 32},
    {"Tab wraps round to Start", {kTab, kTab, kTab, kTab, kTab, kTab}, LC::StartButton, 0, 0, false, false, false, 1, 32},
    {"Shift Tab from no focus lands on the last", {kShiftTab}, LC::MakersPageButton, 0, 0, false, false, false, 1, 32},
    {"Shift Tab from Start wraps to the last", {kTab, kShiftTab}, LC::MakersPageButton, 0, 0, false, false, false, 1,
     32},
    {"Shift Tab goes back", {kTab, kTab, kTab, kShiftTab}, LC::FullscreenBox, 0, 0, false, false, false, 1, 32},
    {"Down and Right go forwards", {kDown, kRight}, LC::FullscreenBox, 0, 0, false, false, false, 1, 32},
    {"Up from no focus lands on the last", {kUp}, LC::MakersPageButton, 0, 0, false, false, false, 1, 32},
    {"Up and Left go back", {kTab, kTab, kTab, kUp, kLeft}, LC::StartButton, 0, 0, false, false, false, 1, 32},
    {"Escape cancels", {kEscape}, LC::None, 0, 0, false, false, true, 1, 32},
    {"Escape after unticking: the choice still counts", {kTab, kTab, kSpace, kEscape}, LC::FullscreenBox, 2, 0, false,
     false, true, 0, 32},
    {"both unticked then round to Start and Enter",
     {kTab, kTab, kSpace, kTab, kSpace, kTab, kTab, kTab, kEnter}, LC::StartButton, 2, 2, true, false, true, 0, 16},
};

// One test over the whole table: the cases share nothing, and one
// process is cheaper than one each.
TEST(LauncherKeyTest, KeysGiveThisFocusAndResult) {
  // Shared by all the launchers of the loop, which only point to the pictures.
  LauncherPictures pictures;
  for (const KeyCase& c : kKeyCases) {
    // Adds the row's name to each failure below, since the whole table runs as one test.
    SCOPED_TRACE(c.name);
    // Built anew for each row, so the focus and the unticked boxes of one row do not reach the
    // next.
    Launcher launcher;
    pictures.Attach(launcher);
    for (const Key& key : c.keys) LauncherKeyDown(launcher, key.key, key.shift);
    EXPECT_EQ(launcher.focus, c.focus);
    EXPECT_EQ(launcher.checkBoxes[0].state, c.box1);
    EXPECT_EQ(launcher.checkBoxes[1].state, c.box2);
    // The focus is kept apart from the hover state: a button reached or pressed by key still has
    // state 0.
    for (int i = 0; i < kLauncherButtonCount; ++i) EXPECT_EQ(launcher.buttons[i].state, 0) << "button " << i;
    EXPECT_EQ(launcher.start, c.result);
    EXPECT_EQ(launcher.openMakersPage, c.makers);
    EXPECT_EQ(launcher.closing, c.closing);
    EXPECT_EQ(LauncherFullscreen(launcher), c.fullscreen);
    EXPECT_EQ(LauncherColorDepth(launcher), c.depth);
  }
}

// What counts is the picture a control needs in its present state. The colour box is passed over
// here because it is unticked and slot 2 is empty; the ticked fullscreen box needs slot 0 and is
// found.
TEST(LauncherKeyRulesTest, TheFocusPassesOverControlsWithoutTheirPicture) {
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  launcher.pictures[4] = nullptr;  // "launch_start.jpg"
  launcher.pictures[2] = nullptr;  // "launch_checkbox_vid.jpg": the colour box, once unticked
  launcher.checkBoxes[1].state = kCheckOff;
  LauncherKeyDown(launcher, LauncherKey::Tab);
  EXPECT_EQ(launcher.focus, LauncherControl::FullscreenBox);
  LauncherKeyDown(launcher, LauncherKey::Tab);
  EXPECT_EQ(launcher.focus, LauncherControl::CancelButton);
  // From Cancel the first Up passes the colour box and lands on the fullscreen box; the second
  // passes Start and wraps to the last button. The direction must not change what is passed over.
  LauncherKeyDown(launcher, LauncherKey::Up);
  LauncherKeyDown(launcher, LauncherKey::Up);
  EXPECT_EQ(launcher.focus, LauncherControl::MakersPageButton);

  // With no control to land on there is no focus, and Enter still starts.
  Launcher bare;
  // None of this launcher's slots was filled, so the search for the next control has to end
  // without finding one, in both calls.
  LauncherKeyDown(bare, LauncherKey::Tab);
  LauncherKeyDown(bare, LauncherKey::Down);
  EXPECT_EQ(bare.focus, LauncherControl::None);
  LauncherKeyDown(bare, LauncherKey::Enter);
  EXPECT_TRUE(bare.start);
  EXPECT_TRUE(bare.closing);
}

// Follows one launcher through keys and mouse in turn, so each step starts from the state the one
// before left. The focus changes only the picture that is drawn, while the hover state decides
// what a click does.
TEST(LauncherKeyRulesTest, TheFocusedControlIsDrawnHighlightedAndTheMouseKeepsItsRules) {
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  LauncherKeyDown(launcher, LauncherKey::Tab);  // Start
  // Slots come in pairs, the plain picture and then the highlighted one: 4 and 5 for Start, 6 and
  // 7 for Cancel, 0 and 1 for a ticked box, 2 and 3 for an unticked one.
  EXPECT_EQ(DrawnButtonPicture(launcher, 0), launcher.pictures[5]);
  EXPECT_EQ(ButtonPicture(launcher, 0), launcher.pictures[4]);  // hit as before
  EXPECT_EQ(DrawnButtonPicture(launcher, 1), launcher.pictures[6]);
  EXPECT_EQ(DrawnCheckBoxPicture(launcher, 0), launcher.pictures[0]);

  // The focus on the fullscreen box, unticked by a key: its "off" picture, highlighted.
  LauncherKeyDown(launcher, LauncherKey::Tab);
  LauncherKeyDown(launcher, LauncherKey::Space);
  // A key toggles between the two plain states, so the box does not look hovered to a later click.
  EXPECT_EQ(launcher.checkBoxes[0].state, kCheckOff);
  EXPECT_EQ(DrawnCheckBoxPicture(launcher, 0), launcher.pictures[3]);
  EXPECT_EQ(DrawnButtonPicture(launcher, 0), launcher.pictures[4]);

  // The mouse over it, a key toggles it and it keeps its hover picture;
  // a click still toggles it as well.
  LauncherMouseMove(launcher, kBox1X + 5, kBox1Y + 5);
  EXPECT_EQ(launcher.checkBoxes[0].state, kCheckOffHover);
  LauncherKeyDown(launcher, LauncherKey::Enter);
  // The key changes the tick and leaves the hover part alone: 3 becomes 1, not 0. If the hover
  // were lost, the click that follows would do nothing.
  EXPECT_EQ(launcher.checkBoxes[0].state, kCheckOnHover);
  LauncherLeftButtonDown(launcher);
  EXPECT_EQ(launcher.checkBoxes[0].state, kCheckOffHover);
  // The mouse moves the focus nowhere.
  LauncherMouseMove(launcher, kCancelX + 3, kCancelY + 3);
  EXPECT_EQ(launcher.focus, LauncherControl::FullscreenBox);
  // Leaving the box ends its hover state, yet it is still drawn with picture 3, because it keeps
  // the focus.
  EXPECT_EQ(launcher.checkBoxes[0].state, kCheckOff);
  EXPECT_EQ(DrawnCheckBoxPicture(launcher, 0), launcher.pictures[3]);

  // Without the highlighted picture the control is drawn as it shows.
  launcher.pictures[3] = nullptr;
  // The focus falls back to the plain picture 2 rather than leaving the box undrawn.
  EXPECT_EQ(DrawnCheckBoxPicture(launcher, 0), launcher.pictures[2]);
}

// The generator's sequence worked out by hand: state 1 before any seeding,
// state = state × 214013 + 2531011, value = bits 16 to 30 of the state.
class HandGenerator {
 public:
  // Worked out apart from the code under test, so a mistake there is not repeated here. From state
  // 1 the first step gives 214013 + 2531011 = 2745024, and shifting that right by 16 gives 41. The
  // unsigned arithmetic wraps at 32 bits, which the sequence depends on.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fff);
  }

 private:
  // Each test has to use a new generator, as Next carries this on from call to call.
  uint32_t state_ = 1;
};

// Each sparkle takes three values in a fixed order: x, y, then speed. Drawing them in another
// order would change the whole field.
TEST(SparkleTest, StartFromTheUnseededGenerator) {
  std::vector<Sparkle> sparkles = MakeSparkles(480, 300);
  ASSERT_EQ(sparkles.size(), 300u);
  // The first values of the sequence are 41, 18467, 6334, 26500, 19169, 15724.
  EXPECT_EQ(sparkles[0].x, 41);
  // 18467 % 300 is 167; the speed below comes from 6334 % 1337 = 986.
  EXPECT_EQ(sparkles[0].y, 167);
  EXPECT_FLOAT_EQ(sparkles[0].speed, 986 * 2.0f / 1337);
  EXPECT_EQ(sparkles[1].x, 100);
  EXPECT_EQ(sparkles[1].y, 269);
  EXPECT_FLOAT_EQ(sparkles[1].speed, 1017 * 2.0f / 1337);

  // Starts again from the first value and walks through all 300 sparkles, which also catches an
  // extra or missing draw between two of them.
  HandGenerator generator;
  for (const Sparkle& sparkle : sparkles) {
    EXPECT_EQ(sparkle.x, generator.Next() % 480);
    EXPECT_EQ(sparkle.y, generator.Next() % 300);
    EXPECT_FLOAT_EQ(sparkle.speed, (generator.Next() % 1337) * 2.0f / 1337);
    EXPECT_GE(sparkle.speed, 0);
    // The largest remainder is 1336, and 1336 × 2 / 1337 is just below 2.
    EXPECT_LT(sparkle.speed, 2);
  }
}

TEST(SparkleTest, WrapsAtTheBackdropsWidth) {
  struct Case {
    float x, speed, after;
  };
  const Case cases[] = {{10, 1.5f, 11.5f}, {478.5f, 1.0f, 479.5f}, {479.5f, 0.5f, 0}, {479.9f, 1.9f, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    Sparkle sparkle{c.x, 20, c.speed};
    MoveSparkle(sparkle, 480);
    EXPECT_FLOAT_EQ(sparkle.x, c.after) << c.x << " + " << c.speed;
    EXPECT_EQ(sparkle.y, 20);
  }
}

// Two steps are needed to see the restoring: the white pixel of the first step must be backdrop
// again after the second. Row 1 is white at column 2 after the first step and at column 4 after
// the second.
TEST(SparkleTest, AStepRestoresTheBackdropAndLeavesAWhitePixel) {
  constexpr int kW = 6, kH = 4, kPitch = 20;  // rows padded past 3 × 6 bytes
  // Each pixel holds its own column and row, so one restored from the wrong place shows up.
  Image* backdrop = MakeImage(kW, kH, 3, [](int x, int y, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x);
    p[1] = static_cast<unsigned char>(y);
    p[2] = 99;
  });
  std::vector<unsigned char> pixels(kPitch * kH, 0);
  PictureSurface surface{pixels.data(), kW, kH, kPitch};
  CopyBackdrop(*backdrop, surface);

  // The last one wraps from column 5 of row 2 to column 0 of row 2.
  std::vector<Sparkle> sparkles = {{1, 1, 1.5f}, {5.5f, 2, 0.75f}};
  // The first sparkle goes from 1 to 2.5 to 4. The second goes from 5.5 past the width of 6 to 0,
  // then to 0.75, which is still column 0: its pixel is restored and must be painted white again
  // afterwards.
  StepSparkles(sparkles, *backdrop, surface);
  StepSparkles(sparkles, *backdrop, surface);

  auto at = [&](int x, int y) { return &pixels[y * kPitch + x * 3]; };
  EXPECT_FLOAT_EQ(sparkles[0].x, 4);
  EXPECT_FLOAT_EQ(sparkles[1].x, 0.75f);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      bool white = (x == 4 && y == 1) || (x == 0 && y == 2);
      const unsigned char* p = at(x, y);
      if (white) {
        // Three bytes add up to 765 only if each of them is 255.
        EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255) << x << "," << y;
      } else {
        EXPECT_EQ(p[0], x) << x << "," << y;
        EXPECT_EQ(p[1], y) << x << "," << y;
        EXPECT_EQ(p[2], 99) << x << "," << y;
      }
    }
    // Bytes 18 and 19 of each row are padding and must keep the 0 they were filled with.
    for (int pad = kW * 3; pad < kPitch; ++pad) EXPECT_EQ(pixels[y * kPitch + pad], 0) << "row " << y;
  }
  ReleaseImage(backdrop);
}

// A backdrop 482 pixels wide: its rows are 1446 bytes, the surface's 1448.
TEST(LauncherDrawingTest, FollowsTheSurfacesPitchAndKeepsTheColourRules) {
  // 482 × 3 is 1446, and rounding up to a multiple of four gives 1448. Code that takes the width
  // for the pitch would slip two bytes further on each row.
  constexpr int kW = 482, kH = 300, kPitch = 1448;
  Image* backdrop = MakeImage(kW, kH, 3, [](int x, int y, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x);
    p[1] = static_cast<unsigned char>(y);
    p[2] = 5;
  });
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  LauncherMouseMove(launcher, kCancelX + 1, kCancelY + 1);  // cancel shows picture 7

  // Filled with 0xEE so that the two padding bytes of a row can be told from written ones.
  std::vector<unsigned char> pixels(kPitch * kH, 0xEE);
  PictureSurface surface{pixels.data(), kW, kH, kPitch};
  CopyBackdrop(*backdrop, surface);
  DrawLauncherControls(launcher, surface);
  auto at = [&](int x, int y) { return &pixels[y * kPitch + x * 3]; };

  // The backdrop byte for byte, its rows at the pitch; the padding untouched.
  for (int y : {0, 1, 150, 255}) {
    // None of these columns crosses a control, so the backdrop must show through in each row
    // probed.
    for (int x : {0, 1, 100, 481}) {
      // The column is cut to a byte, as it was when the picture was made: 481 gives 225. The rows
      // stop at 255, so they need no cast.
      EXPECT_EQ(at(x, y)[0], static_cast<unsigned char>(x)) << x << "," << y;
      EXPECT_EQ(at(x, y)[1], y) << x << "," << y;
      EXPECT_EQ(at(x, y)[2], 5) << x << "," << y;
    }
    EXPECT_EQ(pixels[y * kPitch + kW * 3], 0xEE);
    EXPECT_EQ(pixels[y * kPitch + kW * 3 + 1], 0xEE);
  }
  // Check boxes byte for byte: picture 0 holds (10, 100, 200).
  const unsigned char* box = at(kBox1X + kBox - 1, kBox1Y + kBox - 1);
  // The last pixel of the box, (385, 126), shows that the picture is drawn to its full width and
  // height.
  EXPECT_EQ(box[0], 10);
  EXPECT_EQ(box[1], 100);
  EXPECT_EQ(box[2], 200);
  EXPECT_EQ(at(kBox1X + kBox, kBox1Y)[2], 5);  // just right of it: backdrop
  // Buttons with the first and third bytes exchanged: start shows picture 4,
  // cancel (hovered) picture 7.
  const unsigned char* start = at(kStartX, kStartY);
  // Picture 4 holds (14, 104, 204), and a button is written with its outer bytes swapped; the
  // check box above is not.
  EXPECT_EQ(start[0], 204);
  EXPECT_EQ(start[1], 104);
  EXPECT_EQ(start[2], 14);
  const unsigned char* cancel = at(kCancelX + kButtonW - 1, kCancelY + kButtonH - 1);
  // Picture 7 holds (17, 107, 207). Its last pixel is probed here, where Start was probed at its
  // first.
  EXPECT_EQ(cancel[0], 207);
  EXPECT_EQ(cancel[2], 17);
  ReleaseImage(backdrop);
}

// On this 400 × 220 surface Cancel is cut at the right and at the bottom, box 2 at the right, and
// Start and the web button lie wholly below.
TEST(LauncherDrawingTest, ControlsPastASmallBackdropAreCutOff) {
  constexpr int kW = 400, kH = 220, kPitch = 1200, kGuard = 4096;
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  // The guard behind the last row belongs to the vector, so a write past the surface lands in
  // memory the test can check.
  std::vector<unsigned char> pixels(kPitch * kH + kGuard, 0);
  PictureSurface surface{pixels.data(), kW, kH, kPitch};
  DrawLauncherControls(launcher, surface);
  // The cancel button starts at column 395: five columns of it show.
  EXPECT_EQ(pixels[(kCancelY + 1) * kPitch + 399 * 3 + 1], 106);
  // 399 × 3 + 3 is 1200, the first byte of the next row, where an uncut button would continue.
  EXPECT_EQ(pixels[(kCancelY + 1) * kPitch + 399 * 3 + 3], 0);  // the next row's start stays
  for (int i = kPitch * kH; i < kPitch * kH + kGuard; ++i) ASSERT_EQ(pixels[i], 0) << "past the surface at " << i;
}

// The bytes a backdrop-sized surface should hold: the backdrop, and over it
// each control as the picture it is drawn with (buttons with their first
// and third bytes exchanged).
std::vector<unsigned char> ExpectedLauncherPixels(const Launcher& launcher, const Image& backdrop, int pitch) {
  // Built pixel by pixel from the pictures, without the drawing functions under test. Only the
  // choice of picture is taken from the launcher, and each control must have one, as the pointers
  // are used unchecked.
  std::vector<unsigned char> expected(static_cast<size_t>(pitch) * backdrop.Height(), 0);
  auto put = [&](const Image& picture, int left, int top, bool exchange) {
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        int sx = left + x, sy = top + y;
        // Cuts the picture at the edges of the backdrop, whose size stands for the surface's.
        if (sx < 0 || sy < 0 || sx >= backdrop.Width() || sy >= backdrop.Height()) continue;
        // The pictures' rows are packed without padding; only the target rows follow the pitch.
        const unsigned char* from = picture.Pixels() + (y * picture.Width() + x) * 3;
        unsigned char* to = &expected[sy * pitch + sx * 3];
        to[0] = from[exchange ? 2 : 0];
        to[1] = from[1];
        to[2] = from[exchange ? 0 : 2];
      }
  };
  // The backdrop has to go first, as it covers every pixel the controls are then put over.
  put(backdrop, 0, 0, false);
  for (int i = 0; i < kLauncherCheckBoxCount; ++i)
    put(*DrawnCheckBoxPicture(launcher, i), launcher.checkBoxes[i].x, launcher.checkBoxes[i].y, false);
  for (int i = 0; i < kLauncherButtonCount; ++i)
    put(*DrawnButtonPicture(launcher, i), launcher.buttons[i].x, launcher.buttons[i].y, true);
  return expected;
}

// Where a ring pixel lands: the frame kFocusRingGap + 1 and + 2 pixels out
// from the picture at (x, y) of w × h; 0 for the outer line, 1 for the
// inner, -1 off the ring.
int RingLine(int px, int py, int x, int y, int w, int h) {
  // The distance from the picture to the outer edge of the ring; right and bottom below are one
  // past the last ring pixel.
  int out = kFocusRingGap + kFocusRingWidth;
  int left = x - out, top = y - out, right = x + w + out, bottom = y + h + out;
  if (px < left || py < top || px >= right || py >= bottom) return -1;
  // The distance to the nearest outer edge numbers the line. For Start at x 123, with the ring
  // reaching 4 pixels out, a pixel halfway up at column 119 gives 0, at 120 gives 1, and at 121
  // gives 2, which is already the gap and so -1.
  int line = std::min(std::min(px - left, right - 1 - px), std::min(py - top, bottom - 1 - py));
  return line < kFocusRingWidth ? line : -1;
}

// Draws the launcher as its window does at each change.
void DrawAsTheWindowDoes(const Launcher& launcher, const Image& backdrop, FocusRingBounds* ring,
                         const PictureSurface& surface) {
  // Erasing comes first, while ring still tells where the last one was drawn. Done later, it could
  // put backdrop over the controls or over part of the new ring.
  EraseFocusRing(*ring, backdrop, surface);
  DrawLauncherControls(launcher, surface);
  *ring = DrawFocusRing(launcher, surface);
}

TEST(LauncherDrawingTest, TheFocusRingShowsOnlyOnceTheKeyboardIsUsedAndLeavesWithTheFocus) {
  constexpr int kW = 480, kH = 300, kPitch = kW * 3;
  Image* backdrop = MakeImage(kW, kH, 3, [](int x, int y, unsigned char* p) {
    // The first byte stays between 60 and 159 and the third is 128, so no backdrop pixel can pass
    // for the ring's black or white.
    p[0] = static_cast<unsigned char>(60 + x % 100);
    p[1] = static_cast<unsigned char>(y % 200);
    p[2] = 128;
  });
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  std::vector<unsigned char> pixels(kPitch * kH, 0);
  PictureSurface surface{pixels.data(), kW, kH, kPitch};
  CopyBackdrop(*backdrop, surface);
  // Nothing is drawn yet, so the first erase gets these untouched bounds and must change nothing,
  // as the comparison of all 432000 bytes shows.
  FocusRingBounds ring;

  // No key yet: the backdrop and the plain pictures, every byte of them.
  DrawAsTheWindowDoes(launcher, *backdrop, &ring, surface);
  EXPECT_TRUE(pixels == ExpectedLauncherPixels(launcher, *backdrop, kPitch)) << "the launcher changed without keys";

  // Tab: Start drawn highlighted, a black and white ring around it; all
  // else as it was.
  LauncherKeyDown(launcher, LauncherKey::Tab);
  DrawAsTheWindowDoes(launcher, *backdrop, &ring, surface);
  std::vector<unsigned char> expected = ExpectedLauncherPixels(launcher, *backdrop, kPitch);
  int ringPixels = 0, wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int line = RingLine(x, y, kStartX, kStartY, kButtonW, kButtonH);
      const unsigned char* p = &pixels[y * kPitch + x * 3];
      if (line >= 0) {
        ++ringPixels;
        unsigned char ink = line == 0 ? 0 : 255;
        // Adds 1 for a pixel with any wrong byte, so wrong counts pixels and one check after the
        // loop replaces 144000.
        wrong += p[0] != ink || p[1] != ink || p[2] != ink;
      } else {
        wrong += !std::equal(p, p + 3, &expected[y * kPitch + x * 3]);
      }
    }
  const int outerW = kButtonW + 2 * (kFocusRingGap + kFocusRingWidth), outerH = kButtonH + 2 * (kFocusRingGap + kFocusRingWidth);
  const int innerW = outerW - 2 * kFocusRingWidth, innerH = outerH - 2 * kFocusRingWidth;
  // The ring around Start is 78 × 34 outside and 74 × 30 inside, which leaves 2652 - 2220 = 432
  // pixels. A ring partly off the surface would give fewer.
  EXPECT_EQ(ringPixels, outerW * outerH - innerW * innerH);  // all inside the surface
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(pixels[kStartY * kPitch + kStartX * 3], 205);  // picture 5, first and third bytes exchanged

  // On to the fullscreen box: Start's ring is gone, the box has one.
  LauncherKeyDown(launcher, LauncherKey::Tab);
  DrawAsTheWindowDoes(launcher, *backdrop, &ring, surface);
  // Has to be made again, because Start is now drawn plain and the box highlighted. The old ring's
  // pixels are compared too, so any trace of it counts as wrong.
  expected = ExpectedLauncherPixels(launcher, *backdrop, kPitch);
  wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (RingLine(x, y, kBox1X, kBox1Y, kBox, kBox) < 0)
        wrong += !std::equal(&pixels[y * kPitch + x * 3], &pixels[y * kPitch + x * 3] + 3, &expected[y * kPitch + x * 3]);
  EXPECT_EQ(wrong, 0);
  // The loop above leaves out the new ring, so these two pixels stand in for it: row 104 is white
  // and row 103 black.
  EXPECT_EQ(pixels[(kBox1Y - 3) * kPitch + (kBox1X + 5) * 3], 255);  // inner line above the box
  EXPECT_EQ(pixels[(kBox1Y - 4) * kPitch + (kBox1X + 5) * 3], 0);    // outer line
  ReleaseImage(backdrop);
}

TEST(LauncherDrawingTest, AFocusRingPastTheSurfaceIsCutOff) {
  // The cancel button starts at column 395 of a 400-column surface.
  constexpr int kW = 400, kH = 220, kPitch = 1200, kGuard = 4096;
  LauncherPictures pictures;
  Launcher launcher;
  pictures.Attach(launcher);
  // Set directly, so the ring is tested without any key handling.
  launcher.focus = LauncherControl::CancelButton;
  std::vector<unsigned char> pixels(kPitch * kH + kGuard, 7);
  PictureSurface surface{pixels.data(), kW, kH, kPitch};
  FocusRingBounds ring = DrawFocusRing(launcher, surface);
  // The bounds are not cut on the left: they start at 391, four columns out from the button. The
  // right side would lie past column 399, so the erasing below has to cut as well.
  EXPECT_EQ(ring.left, kCancelX - 4);
  EXPECT_EQ(pixels[(kCancelY - 4) * kPitch + 399 * 3], 0);
  EXPECT_EQ(pixels[(kCancelY - 3) * kPitch + 399 * 3], 255);
  for (int i = kPitch * kH; i < kPitch * kH + kGuard; ++i) ASSERT_EQ(pixels[i], 7) << "past the surface at " << i;

  Image* backdrop = MakeImage(kW, kH, 3, SolidRgb(1, 2, 3));
  EraseFocusRing(ring, *backdrop, surface);
  // The backdrop's bytes come back in their own order, 1 first and 3 last, without the exchange
  // used for buttons.
  EXPECT_EQ(pixels[(kCancelY - 4) * kPitch + 399 * 3], 1);
  EXPECT_EQ(pixels[(kCancelY - 4) * kPitch + 399 * 3 + 2], 3);
  for (int i = kPitch * kH; i < kPitch * kH + kGuard; ++i) ASSERT_EQ(pixels[i], 7) << "past the surface at " << i;
  ReleaseImage(backdrop);
}

// The clock keeps its state between the rows, so their order matters. The first call only starts
// the timing. Exactly 32 ms later, at 1032, no step is due; at 1033 one is, and the time is then
// counted from 1033, so 1065 is again 32 ms and too early.
TEST(AnimationClockTest, StepsWhenMoreThan32MsHavePassed) {
  struct Tick {
    int now;
    bool due;
    // While no step is due this is the time passed since the last one, but at least 1: 7 at 1007,
    // 1 at 1000. With a step due it is 0.
    int sleep;
  };
  const Tick ticks[] = {{1000, false, 1}, {1000, false, 1}, {1007, false, 7}, {1032, false, 32},
                        {1033, true, 0},  {1034, false, 1}, {1065, false, 32}, {1100, true, 0}};
  AnimationClock clock;
  for (const Tick& tick : ticks) {
    // -1 is never expected, so a call that leaves sleep unwritten fails.
    int sleep = -1;
    EXPECT_EQ(AnimationStepDue(clock, tick.now, &sleep), tick.due) << tick.now;
    EXPECT_EQ(sleep, tick.sleep) << tick.now;
  }
}

TEST(RunLauncherTest, WithoutTheBackdropItStartsAtOnceFullscreenAt32Bits) {
  TempDir dir;
  // A control picture is present, so it is the missing backdrop alone that makes the launcher skip
  // its window.
  ASSERT_TRUE(WriteTestJpeg("data/launch_start.jpg", 70, 26, 3, SolidRgb(0, 200, 0)));
  // Both start at values other than the expected ones, so the test fails if either is left
  // unwritten.
  int fullscreen = 0, depth = 16;
  EXPECT_EQ(RunLauncher("q2 test", &fullscreen, &depth), 1);
  EXPECT_EQ(fullscreen, 1);
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(ImageCache(), nullptr);  // nothing left loaded
}

TEST(MakersUrlTest, TheEnvironmentOverridesTheDefault) {
  // Clears a value the test run may have inherited, which would hide the default.
  unsetenv("Q2_MAKERS_URL");
  EXPECT_STREQ(MakersUrl(), kDefaultMakersUrl);
  // rfind with position 0 can match only at the very start, so this checks the prefix.
  EXPECT_EQ(std::string(MakersUrl()).rfind("https://", 0), 0u);
  setenv("Q2_MAKERS_URL", "https://example.org/makers", 1);
  EXPECT_STREQ(MakersUrl(), "https://example.org/makers");
  // The environment belongs to the whole process, and later tests should find the variable unset.
  unsetenv("Q2_MAKERS_URL");
}

}  // namespace

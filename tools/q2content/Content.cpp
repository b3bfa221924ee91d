/*
 * Generates the demo's data folder and its music, and packs a folder into an archive.
 * WriteDataFolder draws the pictures, encodes the outlines and builds the scenes, saving each
 * under a fixed name; PackFolder later reads files back from disk, so the folder must be filled
 * before it is packed. Failures go through Fail, which names the path on stderr. The tables of
 * outlines and scenes serve both the list of names and the writing.
 */
#include "tools/q2content/Content.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "ArchiveWriter.h"
#include "platform/JpegCodec.h"
#include "tools/q2content/MusicSynth.h"
#include "tools/q2content/Outlines.h"
#include "tools/q2content/Pictures.h"
#include "tools/q2content/Scenes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kJpegQuality = 92;
// 1 January 2026, 00:00, as an MS-DOS date and time: the same archive bytes
// on every run, whatever the clock says.
constexpr uint32_t kArchiveDosTime = ((2026u - 1980u) << 25) | (1u << 21) | (1u << 16);

// The result is always false, so a caller can report and return, or clear its ok flag, in one
// expression.
bool Fail(const fs::path& path, const char* what) {
  std::fprintf(stderr, "q2content: cannot %s %s\n", what, path.c_str());
  return false;
}

bool SavePicture(const fs::path& folder, const char* name, const Picture& picture) {
  fs::path path = folder / name;
  if (WriteJpegFile(path.c_str(), picture.pixels.data(), picture.width, picture.height, picture.channels,
                    kJpegQuality))
    return true;
  return Fail(path, "write");
}

// A file that could not be opened is caught by the same test at the end, because writing to a
// failed stream leaves it failed.
bool SaveBytes(const fs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return out ? true : Fail(path, "write");
}

// Each name is both the key given to OutlineByName and, with \".dat\" added, the file name, so
// changing one changes both.
const char* const kOutlineFiles[] = {"cercle", "etoile3", "etoile4", "etoile5", "etoile6", "etoile7", "etoile8"};

// Pairs a file name with the function that builds its scene. Holding a function instead of a
// finished scene lets DataFileNames read the table without building anything.
struct SceneFile {
  const char* name;
  SceneRecord (*make)();
};
const SceneFile kSceneFiles[] = {
    {"scene_cubes1.sc", [] { return MakeCubeScene(1); }},
    {"scene_city.sc", [] { return MakeCityScene(); }},
    {"scene_orbit2.sc", [] { return MakeOrbitScene(2); }},
};

// The three roles, where the credits effect shows them.
const CreditCard kCreditCards[] = {
    {"pic_credits_malbin.jpg", "CODE", "engine - effects - tools", 40, 130, Align::kLeft},
    {"pic_credits_quenna.jpg", "GRAPHICS", "pictures - scenes - outlines", 600, 268, Align::kRight},
    {"pic_credits_tarvo.jpg", "MUSIC", "synthesized at 120 bpm", 40, 406, Align::kLeft},
};

}  // namespace

// Outlines and scenes come from the tables that WriteDataFolder also walks, so a new table row
// appears in both places. The names written out here are a separate list: a picture added to or
// renamed in WriteDataFolder must be changed here as well.
std::vector<std::string> DataFileNames() {
  std::vector<std::string> names = {
      "script.txt", "loading.jpg", "loading_titre.jpg", "launch_bg.jpg", "launch_checkbox.jpg",
      "launch_checkbox_inv.jpg", "launch_checkbox_vid.jpg", "launch_checkbox_vid_inv.jpg", "launch_start.jpg",
      "launch_start_inv.jpg", "launch_cancel.jpg", "launch_cancel_inv.jpg", "launch_corvo.jpg",
      "launch_corvo_inv.jpg", "layer_rayure_phat.jpg", "layer_rayure_thin.jpg", "pic_ploquill.jpg", "puke.jpg",
      "neige.jpg", "pic_credits_malbin.jpg", "pic_credits_quenna.jpg", "pic_credits_tarvo.jpg",
      "pic_quillter.jpg", "bite.jpg", "pic_title.jpg", "pic_sunset.jpg", "pic_tremble.jpg",
      "pic_tremble_mask.jpg", "pic_credits_rim.jpg", "pic_grid.jpg", "pic_greets.jpg", "pic_end.jpg"};
  for (const char* outline : kOutlineFiles) names.push_back(std::string(outline) + ".dat");
  for (const SceneFile& scene : kSceneFiles) names.push_back(scene.name);
  return names;
}

// Failing to create the folder or to set up the text writer ends the work at once. After that, a
// failure only makes the final result false and the remaining files are still attempted, so one
// run reports each file that could not be written.
bool WriteDataFolder(const fs::path& folder, const fs::path& scriptPath) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return Fail(folder, "create");
  TextWriter text;
  if (!text.ok()) return false;

  bool ok = true;
  // Overwriting lets the function run again on a folder that is already filled; without that
  // option an existing script.txt would be an error.
  fs::copy_file(scriptPath, folder / "script.txt", fs::copy_options::overwrite_existing, error);
  if (error) ok = Fail(scriptPath, "copy");

  // The loading screen and the launcher.
  ok &= SavePicture(folder, "loading.jpg", MakeLoadingEmblem(256));
  // The one TextWriter is shared by the pictures that carry lettering, which is why it is checked
  // before anything is drawn.
  ok &= SavePicture(folder, "loading_titre.jpg", MakeLoadingTitle(text));
  ok &= SavePicture(folder, "launch_bg.jpg", MakeLauncherBackdrop(text));
  // Each control is drawn twice under related names: hover 0 writes launch_start.jpg, for example,
  // and hover 1 writes launch_start_inv.jpg.
  for (int hover = 0; hover < 2; ++hover) {
    const char* suffix = hover ? "_inv.jpg" : ".jpg";
    ok &= SavePicture(folder, (std::string("launch_checkbox") + suffix).c_str(), MakeCheckBox(true, hover));
    ok &= SavePicture(folder, (std::string("launch_checkbox_vid") + suffix).c_str(), MakeCheckBox(false, hover));
    ok &= SavePicture(folder, (std::string("launch_start") + suffix).c_str(), MakeButton(text, "START", 184, 44, hover));
    ok &= SavePicture(folder, (std::string("launch_cancel") + suffix).c_str(), MakeButton(text, "CANCEL", 100, 40, hover));
    ok &= SavePicture(folder, (std::string("launch_corvo") + suffix).c_str(), MakeButton(text, "WEB PAGE", 100, 40, hover));
  }

  // The pictures the effects name.
  ok &= SavePicture(folder, "layer_rayure_phat.jpg", MakeWideStripe());
  ok &= SavePicture(folder, "layer_rayure_thin.jpg", MakeThinScratch());
  ok &= SavePicture(folder, "pic_ploquill.jpg", MakeQuillSilhouette());
  ok &= SavePicture(folder, "puke.jpg", MakeRopeTexture());
  ok &= SavePicture(folder, "neige.jpg", MakeSnowFlake());
  // The same cards drive the single pictures and the rim picture below, so an edit to a card's row
  // reaches both.
  for (const CreditCard& card : kCreditCards) ok &= SavePicture(folder, card.file, MakeCredit(text, card));
  ok &= SavePicture(folder, "pic_credits_rim.jpg", MakeCreditsRim(text, kCreditCards, std::size(kCreditCards)));
  ok &= SavePicture(folder, "pic_quillter.jpg", MakeSphereMask(text));
  ok &= SavePicture(folder, "bite.jpg", MakeBiteTexture());

  // The pictures the timeline names.
  ok &= SavePicture(folder, "pic_title.jpg", MakeTitle(text));
  ok &= SavePicture(folder, "pic_sunset.jpg", MakeSunset());
  ok &= SavePicture(folder, "pic_tremble.jpg", MakeTremblePicture());
  ok &= SavePicture(folder, "pic_tremble_mask.jpg", MakeTrembleMask(text));
  ok &= SavePicture(folder, "pic_grid.jpg", MakeGrid());
  ok &= SavePicture(folder, "pic_greets.jpg", MakeTextCard(text, "MADE FROM NOTHING", "every picture, shape and note generated"));
  ok &= SavePicture(folder, "pic_end.jpg", MakeTextCard(text, "QUILLOTROPE 2", "thanks for watching"));

  for (const char* name : kOutlineFiles) {
    std::vector<OutlinePoint> points;
    OutlineByName(name, &points);
    std::vector<unsigned char> bytes = EncodeOutline(points);
    ok &= SaveBytes(folder / (std::string(name) + ".dat"), bytes.data(), bytes.size());
  }
  for (const SceneFile& scene : kSceneFiles) {
    fs::path path = folder / scene.name;
    // The scene is built only here, when its turn comes. A failure sets ok to false, and no later
    // step sets it back to true.
    if (!WriteSceneFile(path.string(), scene.make())) ok = Fail(path, "write");
  }
  return ok;
}

bool WriteMusicFile(const fs::path& path) {
  return WriteStereoOgg(path.string(), SynthesizeTrack()) ? true : Fail(path, "write");
}

// Takes the regular files directly inside the folder; subfolders are skipped, and entries carry
// the bare file name without a path. The files' contents are held in memory together until the
// archive is built. Keep the archive outside the folder, or the next run will pack the previous
// archive as one more entry.
bool PackFolder(const fs::path& folder, const fs::path& archive) {
  std::vector<PackEntry> entries;
  std::error_code error;
  for (const fs::directory_entry& file : fs::directory_iterator(folder, error)) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    PackEntry entry;
    entry.name = file.path().filename().string();
    entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    entry.dosTime = kArchiveDosTime;
    entries.push_back(std::move(entry));
  }
  // A folder that cannot be opened yields an empty iteration rather than an exception, so the loop
  // above does nothing and the error is picked up here. Without this check the result would be an
  // empty archive.
  if (error) return Fail(folder, "read");
  // Directory order is unspecified and can differ between machines, so sorting by name, together
  // with the fixed time, keeps the order and dates of the entries the same from run to run.
  std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
  PackOptions options;
  options.level = 5;
  std::vector<uint8_t> bytes = BuildArchive(entries, options);
  return SaveBytes(archive, bytes.data(), bytes.size());
}

// q2content: writes the demo's default content into a folder: the pictures
// and scenes under data/, and the music track beside them.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/JpegCodec.h"
#include "tools/q2content/MusicSynth.h"
#include "tools/q2content/Pictures.h"
#include "tools/q2content/Scenes.h"

namespace fs = std::filesystem;

namespace {

bool Save(const fs::path& folder, const char* name, const Picture& picture) {
  std::string path = (folder / name).string();
  if (WriteJpegFile(path.c_str(), picture.pixels.data(), picture.width, picture.height, picture.channels, 90))
    return true;
  std::fprintf(stderr, "q2content: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: q2content FOLDER\n  writes FOLDER/data/* and FOLDER/music.wav\n");
    return 2;
  }
  fs::path folder = argv[1];
  fs::path data = folder / "data";
  std::error_code error;
  fs::create_directories(data, error);
  if (error) {
    std::fprintf(stderr, "q2content: cannot create %s: %s\n", data.c_str(), error.message().c_str());
    return 1;
  }

  bool ok = true;
  ok &= Save(data, "loading.jpg", MakeLoadingEmblem(256));
  ok &= Save(data, "loading_titre.jpg", MakeCaption("LOADING", 4));
  ok &= Save(data, "pic_plasma1.jpg", MakePlasma(0));
  ok &= Save(data, "pic_plasma2.jpg", MakePlasma(1));
  ok &= Save(data, "pic_rings.jpg", MakeRings());
  ok &= Save(data, "pic_title.jpg", MakeCaption("QUILLOTROPE 2", 6));
  ok &= Save(data, "pic_disc.jpg", MakeSoftDisc(256));

  for (int cameras = 1; cameras <= 3; cameras += 2) {
    std::string path = (data / ("scene_cubes" + std::to_string(cameras) + ".sc")).string();
    if (!WriteSceneFile(path, MakeCubeScene(cameras))) {
      std::fprintf(stderr, "q2content: cannot write %s\n", path.c_str());
      ok = false;
    }
  }

  std::string music = (folder / "music.wav").string();
  if (!WriteStereoWav(music, SynthesizeTrack(64))) {
    std::fprintf(stderr, "q2content: cannot write %s\n", music.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}

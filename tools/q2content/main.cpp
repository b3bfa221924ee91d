// q2content: makes the demo's default content.
//   q2content [--script FILE] OUTDIR          release folder: OUTDIR/okra_rulez.rar
//                                             and OUTDIR/music.ogg
//   q2content [--script FILE] --loose OUTDIR  the same data as loose files under
//                                             OUTDIR/data/, the music beside it
//   q2content --outline NAME FILE             one outline file: cercle, etoile3
//                                             to etoile8 (or circle, star3..star8)
// The timeline is content/script.txt of the source tree unless --script names
// another. Every run writes the same bytes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/q2content/Content.h"
#include "tools/q2content/Outlines.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: q2content [--script FILE] [--loose] OUTDIR\n"
    "       q2content --outline NAME FILE\n"
    "  OUTDIR gets okra_rulez.rar and music.ogg (with --loose: data/ and music.ogg)\n"
    "  NAME is cercle or etoile3 ... etoile8\n";

int WriteOutline(const char* name, const char* file) {
  std::vector<OutlinePoint> points;
  if (!OutlineByName(name, &points)) {
    std::fprintf(stderr, "q2content: unknown outline %s\n%s", name, kUsage);
    return 2;
  }
  std::vector<unsigned char> bytes = EncodeOutline(points);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "q2content: cannot write %s\n", file);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path script = Q2_DEFAULT_SCRIPT;
  bool loose = false;
  const char* outdir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--outline") == 0 && i + 2 < argc && argc == 4) return WriteOutline(argv[i + 1], argv[i + 2]);
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
    } else if (std::strcmp(argv[i], "--loose") == 0) {
      loose = true;
    } else if (argv[i][0] != '-' && !outdir) {
      outdir = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!outdir) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  fs::path folder = outdir;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "q2content: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }

  bool ok = WriteMusicFile(folder / kMusicFileName);
  if (loose) {
    ok &= WriteDataFolder(folder / "data", script);
  } else {
    // The files are made in a scratch folder, packed, and the folder removed.
    fs::path scratch = folder / ".q2content-data";
    fs::remove_all(scratch, error);
    ok &= WriteDataFolder(scratch, script) && PackFolder(scratch, folder / kArchiveFileName);
    fs::remove_all(scratch, error);
  }
  return ok ? 0 : 1;
}

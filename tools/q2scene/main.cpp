// q2scene: brings models made in other tools to the moteur effect.
//   q2scene import [--fps N] [--crease DEGREES] [--frame] IN OUT.scn
//   q2scene info FILE.scn
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ModelImport.h"
#include "SceneInfo.h"
#include "engine/SceneWriter.h"

namespace {

const char kUsage[] =
    "usage: q2scene import [--fps N] [--crease DEGREES] [--frame] IN OUT.scn\n"
    "       q2scene info FILE.scn\n"
    "  import   reads a model (glTF 2.0, 3DS, OBJ, FBX, Collada and the other\n"
    "           formats of the Open Asset Import Library) into a scene file\n"
    "  --fps    frames per second of the scene's time line (default: the\n"
    "           model's own ticks per second, else 30)\n"
    "  --crease edges where faces fold by more than this are drawn (default 30)\n"
    "  --frame  leaves the model's cameras out for one that frames the whole\n"
    "           model (as a model without cameras gets)\n"
    "  info     checks a scene file and prints its counts, bounds and tracks\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Accepts the text only if strtod used all of it: "24" and "0" pass, while "24fps", "-1", "inf"
// and an empty argument do not. *value is written even when the result is false.
bool ParseNumber(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(*value) && *value >= 0;
}

// Options and file names may come in any order, the input before the output. Returns 2 for bad
// arguments, 1 when the import or the writing fails, and 0 on success.
int Import(int argc, char** argv) {
  MappingOptions options;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--frame") {
      options.frame = true;
    } else if (arg == "--fps" || arg == "--crease") {
      double value = 0;
      // The bound is tested first, so argv[i + 1] is read only if it is there. A crease of 0
      // passes but a rate of 0 does not, since NodeAnimation takes 0 to mean the model's own rate.
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], &value) || (arg == "--fps" && value == 0)) {
        std::fprintf(stderr, "q2scene: %s needs a positive number\n", arg.c_str());
        return 2;
      }
      (arg == "--fps" ? options.fps : options.creaseDegrees) = value;
      // Steps over the number just used, which would otherwise be taken for a file name.
      ++i;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return Usage();
  MappedScene mapped;
  std::string error;
  if (!ImportModel(files[0], options, &mapped, &error)) {
    std::fprintf(stderr, "q2scene: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  // Warnings go to stderr and do not stop the import, so stdout carries only the summary line.
  for (const std::string& warning : mapped.warnings)
    std::fprintf(stderr, "q2scene: %s: warning: %s\n", files[0].c_str(), warning.c_str());
  if (!WriteSceneFile(files[1], mapped.scene)) {
    std::fprintf(stderr, "q2scene: cannot write \"%s\"\n", files[1].c_str());
    return 1;
  }
  auto count = [](size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
  // The strings made by count live until the end of this statement, so their c_str() pointers hold
  // while printf runs. lastFrame counts from 0, hence the + 1: a last frame of 90 prints "91
  // frames".
  std::printf("%s: %s, %s, %s%s, %s%s, %s at %g fps\n", files[1].c_str(),
              count(mapped.scene.meshes.size(), "mesh", "meshes").c_str(), count(mapped.faceCount, "face", "faces").c_str(),
              count(mapped.scene.lights.size(), "light", "lights").c_str(), mapped.addedLight ? " (added)" : "",
              count(mapped.scene.cameras.size(), "camera", "cameras").c_str(),
              mapped.framed ? " (added to frame the model)" : "",
              count(static_cast<size_t>(mapped.lastFrame) + 1, "frame", "frames").c_str(), mapped.fps);
  return 0;
}

int Info(int argc, char** argv) {
  if (argc != 3) return Usage();
  // Binary mode keeps line ends untranslated, so the byte offsets in a failure text match the
  // file.
  std::ifstream file(argv[2], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "q2scene: cannot read \"%s\"\n", argv[2]);
    return 1;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string description, failure;
  if (!DescribeScene(bytes.data(), bytes.size(), &description, &failure)) {
    // What is wrong inside a file goes to stdout as the command's answer, while a file that cannot
    // be opened is reported on stderr; both return 1.
    std::printf("%s: error: %s\n", argv[2], failure.c_str());
    return 1;
  }
  // The description ends each of its lines itself, so the format adds no line break.
  std::printf("%s: %s", argv[2], description.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Makes sure that argv[1] exists before it is read. The value a command returns becomes the exit
  // status.
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "import") return Import(argc, argv);
  if (command == "info") return Info(argc, argv);
  return Usage();
}

// libFuzzer target: q2pack's extract on any archive, into a folder in which
// symbolic links to a folder and to a file outside it are planted. Whatever
// the member names, nothing may appear beside the folder, nothing behind the
// links, and the links must still stand. The last input byte chooses
// --overwrite.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Unpacking.h"

namespace fs = std::filesystem;

namespace {

// root/ holds the archive, the target folder and the outside folder; it
// goes at exit. (The exit handler is registered once root is made: one
// registered while it was being made would run after its destructor, and
// the folder stayed behind.)
const fs::path& Root() {
  static fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "q2unpack-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  static const bool removedAtExit = std::atexit([] {
    std::error_code error;
    fs::remove_all(Root(), error);
  }) == 0;
  (void)removedAtExit;
  return root;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = Root();
  fs::path target = root / "target";
  fs::path outside = root / "outside";
  fs::remove_all(target);
  fs::remove_all(outside);
  fs::create_directory(outside);
  fs::create_directory(target);
  fs::create_directory_symlink("../outside", target / "link");
  fs::create_symlink("../outside/file", target / "file");
  std::ofstream(root / "input.rar", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

  UnpackOptions options;
  options.folder = target.string();
  options.overwrite = size > 0 && (data[size - 1] & 1);
  UnpackArchive((root / "input.rar").string(), options, nullptr, nullptr, nullptr);

  if (Names(root) != std::set<std::string>{"input.rar", "outside", "target"}) std::abort();
  if (!Names(outside).empty()) std::abort();
  if (!fs::is_symlink(target / "link") || !fs::is_symlink(target / "file")) std::abort();
  return 0;
}

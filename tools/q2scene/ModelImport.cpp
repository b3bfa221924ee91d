#include "ModelImport.h"

#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Triangles only, and the library's own check of its result (indices in
// range, lists present) before the mapping checks it again.
constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_ValidateDataStructure;

std::string Extension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

void FitOptions(const std::string& extension, const std::vector<unsigned char>& bytes, MappingOptions& options) {
  if (extension == "gltf" || extension == "glb") options.cameras = CameraConvention::kGltf;
  if (extension == "3ds") {
    options.max3dsCameras = ReadMax3dsCameras(bytes.data(), bytes.size());
    options.max3dsEdges = ReadMax3dsEdges(bytes.data(), bytes.size());
  }
}

// The library's warnings while it reads. One kind is a refusal: it drops
// faces whose corners lie outside their mesh and goes on, where a model
// that names vertices it does not have is broken.
class ReadingLog : public Assimp::LogStream {
 public:
  explicit ReadingLog(std::string* refusal) : refusal_(refusal) {}
  void write(const char* message) override {
    std::string text = message;
    if (refusal_->empty() && text.find("out-of-range") != std::string::npos) {
      size_t colon = text.find(": ");
      *refusal_ = colon == std::string::npos ? text : text.substr(colon + 2);
      while (!refusal_->empty() && (refusal_->back() == '\n' || refusal_->back() == ' ')) refusal_->pop_back();
    }
  }

 private:
  std::string* refusal_;
};

// Listens to the library's log for the lifetime of one reading.
class LogListener {
 public:
  LogListener() {
    Assimp::DefaultLogger::create(nullptr, Assimp::Logger::NORMAL, 0);
    // The logger owns the stream and deletes it when killed.
    Assimp::DefaultLogger::get()->attachStream(new ReadingLog(&refusal), Assimp::Logger::Warn | Assimp::Logger::Err);
  }
  ~LogListener() { Assimp::DefaultLogger::kill(); }
  std::string refusal;
};

bool Map(const aiScene* scene, Assimp::Importer& importer, const MappingOptions& options, MappedScene* out,
         std::string* error) {
  if (!scene) {
    *error = importer.GetErrorString();
    if (error->empty()) *error = "the model cannot be read";
    return false;
  }
  if (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) {
    *error = "the model is incomplete";
    return false;
  }
  return MapScene(*scene, options, out, error);
}

}  // namespace

bool ImportModel(const std::string& path, MappingOptions options, MappedScene* out, std::string* error) {
  std::string extension = Extension(path);
  if (extension == "3ds") {
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    FitOptions(extension, bytes, options);
  } else {
    FitOptions(extension, {}, options);
  }
  LogListener log;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, kSteps);
  if (!log.refusal.empty()) {
    *error = log.refusal;
    return false;
  }
  return Map(scene, importer, options, out, error);
}

bool ImportModelFromMemory(const void* bytes, size_t size, const std::string& hint, MappingOptions options,
                           MappedScene* out, std::string* error) {
  std::string extension = Extension(hint);
  const auto* data = static_cast<const unsigned char*>(bytes);
  FitOptions(extension, std::vector<unsigned char>(data, data + size), options);
  LogListener log;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(bytes, size, kSteps, extension.c_str());
  if (!log.refusal.empty()) {
    *error = log.refusal;
    return false;
  }
  return Map(scene, importer, options, out, error);
}

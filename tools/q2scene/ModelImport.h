#pragma once
// Reading a model file through the Open Asset Import Library (any format
// it reads: glTF 2.0, 3DS, OBJ, FBX, Collada...) and mapping it to a scene.
#include <string>

#include "ModelMapping.h"

// Reads and maps the model at path; false with the reason in error. The
// options' camera convention and 3DS cameras are set from the file itself.
bool ImportModel(const std::string& path, MappingOptions options, MappedScene* out, std::string* error);

// The same for a model held in memory; hint is its file extension ("glb").
bool ImportModelFromMemory(const void* bytes, size_t size, const std::string& hint, MappingOptions options,
                           MappedScene* out, std::string* error);

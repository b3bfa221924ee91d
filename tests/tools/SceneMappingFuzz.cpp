// libFuzzer target for q2scene's mapping from a parsed model to a scene
// file. The fuzzer's bytes describe the parsed model directly (counts,
// numbers of every kind, indices in and out of range, node trees, channels,
// cameras and lights), so that the mapping sees what no model file would
// get through the import library. A model it accepts must give a scene file
// that the engine reads back whole and animates.
#include <assimp/scene.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Max3dsFile.h"
#include "ModelMapping.h"
#include "engine/Scene.h"
#include "engine/SceneStream.h"
#include "engine/SceneWriter.h"

namespace {

// Reads the fuzzer's bytes; zeros once they run out.
struct Bytes {
  const uint8_t* p;
  size_t left;
  uint8_t U8() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  float F32() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | U8();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A small float most of the time, any bit pattern now and then.
  float Number() {
    uint8_t kind = U8();
    if (kind < 200) return (static_cast<int>(kind) - 100) * 0.25f;
    return F32();
  }
  aiVector3D Vector() {
    float x = Number(), y = Number(), z = Number();
    return aiVector3D(x, y, z);
  }
};

std::string NodeName(unsigned index) { return "n" + std::to_string(index); }

// An array of count items, or null for none: the library's destructors free
// a list only when its count is not 0.
template <class T>
T* Items(unsigned count) {
  return count ? new T[count]() : nullptr;
}

aiMesh* MakeMesh(Bytes& in) {
  auto* mesh = new aiMesh;
  mesh->mNumVertices = in.U8() % 16;
  mesh->mVertices = Items<aiVector3D>(mesh->mNumVertices);
  for (unsigned v = 0; v < mesh->mNumVertices; ++v) mesh->mVertices[v] = in.Vector();
  mesh->mNumFaces = in.U8() % 16;
  mesh->mFaces = Items<aiFace>(mesh->mNumFaces);
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    aiFace& face = mesh->mFaces[f];
    face.mNumIndices = in.U8() % 5;
    face.mIndices = Items<unsigned>(face.mNumIndices);
    for (unsigned i = 0; i < face.mNumIndices; ++i) face.mIndices[i] = in.U8() % 20;
  }
  if (in.U8() % 8 == 0) {
    mesh->mNumBones = 1;
    mesh->mBones = new aiBone*[1]{new aiBone};
  }
  return mesh;
}

aiMatrix4x4 MakeTransform(Bytes& in) {
  aiMatrix4x4 m;
  if (in.U8() % 2) return m;  // identity, often
  m.a1 = in.Number(), m.a2 = in.Number(), m.a3 = in.Number(), m.a4 = in.Number();
  m.b1 = in.Number(), m.b2 = in.Number(), m.b3 = in.Number(), m.b4 = in.Number();
  m.c1 = in.Number(), m.c2 = in.Number(), m.c3 = in.Number(), m.c4 = in.Number();
  return m;
}

template <class Key>
Key* MakeKeys(Bytes& in, unsigned* count) {
  *count = in.U8() % 5;
  Key* keys = Items<Key>(*count);
  for (unsigned k = 0; k < *count; ++k) {
    keys[k].mTime = in.Number() * 4;
    if constexpr (sizeof(keys[k].mValue) == 4 * sizeof(ai_real)) {
      keys[k].mValue = aiQuaternion(in.Number(), in.Number(), in.Number(), in.Number());
    } else {
      keys[k].mValue = in.Vector();
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  aiScene scene;
  scene.mNumMeshes = in.U8() % 4;
  scene.mMeshes = Items<aiMesh*>(scene.mNumMeshes);
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) scene.mMeshes[m] = MakeMesh(in);

  // A tree of up to 8 nodes, each hung under one made before it.
  unsigned nodeCount = 1 + in.U8() % 8;
  std::vector<aiNode*> nodes;
  for (unsigned n = 0; n < nodeCount; ++n) {
    auto* node = new aiNode(NodeName(n));
    node->mTransformation = MakeTransform(in);
    node->mNumMeshes = in.U8() % 3;
    node->mMeshes = Items<unsigned>(node->mNumMeshes);
    for (unsigned k = 0; k < node->mNumMeshes; ++k) node->mMeshes[k] = in.U8() % 6;
    if (n > 0) nodes[in.U8() % n]->addChildren(1, &node);
    nodes.push_back(node);
  }
  scene.mRootNode = nodes[0];

  if (in.U8() % 2) {
    auto* animation = new aiAnimation;
    animation->mDuration = in.Number() * 8;
    animation->mTicksPerSecond = in.Number();
    animation->mNumChannels = in.U8() % 4;
    animation->mChannels = Items<aiNodeAnim*>(animation->mNumChannels);
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      auto* channel = new aiNodeAnim;
      channel->mNodeName = NodeName(in.U8() % 9);
      channel->mPositionKeys = MakeKeys<aiVectorKey>(in, &channel->mNumPositionKeys);
      channel->mRotationKeys = MakeKeys<aiQuatKey>(in, &channel->mNumRotationKeys);
      channel->mScalingKeys = MakeKeys<aiVectorKey>(in, &channel->mNumScalingKeys);
      animation->mChannels[c] = channel;
    }
    scene.mNumAnimations = 1;
    scene.mAnimations = new aiAnimation*[1]{animation};
  }

  scene.mNumCameras = in.U8() % 3;
  scene.mCameras = Items<aiCamera*>(scene.mNumCameras);
  for (unsigned c = 0; c < scene.mNumCameras; ++c) {
    auto* camera = new aiCamera;
    camera->mName = NodeName(in.U8() % 9);
    camera->mPosition = in.Vector();
    camera->mLookAt = in.Vector();
    camera->mUp = in.Vector();
    camera->mHorizontalFOV = in.Number();
    camera->mAspect = in.Number();
    camera->mClipPlaneNear = in.Number();
    camera->mClipPlaneFar = in.Number();
    scene.mCameras[c] = camera;
  }
  scene.mNumLights = in.U8() % 3;
  scene.mLights = Items<aiLight*>(scene.mNumLights);
  for (unsigned l = 0; l < scene.mNumLights; ++l) {
    auto* light = new aiLight;
    light->mName = NodeName(in.U8() % 9);
    light->mType = static_cast<aiLightSourceType>(in.U8() % 6);
    light->mPosition = in.Vector();
    light->mDirection = in.Vector();
    scene.mLights[l] = light;
  }

  MappingOptions options;
  options.fps = in.U8() % 4 == 0 ? 0 : in.U8();
  options.creaseDegrees = in.U8();
  uint8_t choice = in.U8();
  options.cameras = choice & 1 ? CameraConvention::kGltf : CameraConvention::kLibrary;
  // What is left is read as a 3D Studio file for its cameras and edges.
  if (choice & 2) options.max3dsCameras = ReadMax3dsCameras(in.p, in.left);
  if (choice & 4) options.max3dsEdges = ReadMax3dsEdges(in.p, in.left);

  MappedScene mapped;
  std::string error;
  if (MapScene(scene, options, &mapped, &error)) {
    std::string bytes = SceneFileBytes(mapped.scene);
    Scene read;
    SceneStream stream(bytes.data(), bytes.size());
    read.Read(stream);
    if (!read.Succeeded()) __builtin_trap();  // the importer wrote a file the engine refuses
    read.UpdateScene(0.5f);
    read.Release();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal without a reason
  }
  return 0;
}

#pragma once
// The node tree of an imported model, flattened, with the first animation's
// channels: every node's world transform at any frame of the scene's time
// line, and the frames at which a node's pose must be keyed so that the
// engine's linear tracks meet the source's pose at every key.
#include <string>
#include <unordered_map>
#include <vector>

#include "SceneMath.h"

struct aiScene;
struct aiNode;
struct aiNodeAnim;

// Thrown for a model the importer refuses; what() says why.
struct ImportError {
  std::string message;
};

class NodeAnimation {
 public:
  // fps: the scene's frames per second (0: the source's ticks per second,
  // else 30). Throws ImportError on a malformed tree or animation.
  NodeAnimation(const aiScene& scene, double fps);

  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  const aiNode* Node(int index) const { return nodes_[index].node; }
  // The first node of that name, or −1.
  int Find(const std::string& name) const;

  // The scene's last frame (0: nothing moves) and frames per second.
  int LastFrame() const { return lastFrame_; }
  double Fps() const { return fps_; }
  // Source ticks (the animation's time unit) per scene frame.
  double TicksPerFrame() const { return ticksPerSecond_ / fps_; }

  // The node's transform to the model's world at the frame (fractional
  // frames allowed); the rest pose when nothing animates it.
  Affine WorldAt(int node, double frame) const;
  Affine RestWorld(int node) const;
  // Whether the node or one of its ancestors has a channel.
  bool Animated(int node) const;
  // Frames to key for the node, ascending, 0 and the last frame included:
  // its chain's key frames, or every frame where one linear key per source
  // key cannot follow the source (several animated nodes in the chain, or
  // changing scale).
  std::vector<int> KeyFrames(int node) const;
  // Frames keyed when an external track adds its own (used for cameras).
  static void Merge(std::vector<int>& frames, std::vector<int> more);

  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  struct Entry {
    const aiNode* node;
    int parent;
    Affine rest;  // to the parent
    const aiNodeAnim* channel;
  };
  Affine LocalAt(const Entry& entry, double ticks) const;

  std::vector<Entry> nodes_;
  std::unordered_map<std::string, int> byName_;  // the first node of each name
  int lastFrame_ = 0;
  double fps_ = 30;
  double ticksPerSecond_ = 30;
  std::vector<std::string> warnings_;
};


/*
 * Flattens an assimp node tree into a vector in which a parent stands before its children, and
 * binds the first animation's channels to the nodes by name. The constructor does the checking and
 * settles the two rates; the queries after it only read. A world transform is the node's local one
 * multiplied from the left by each ancestor's, along the parent indices up to −1. KeyFrames walks
 * the same chain to gather key times as frames, then samples WorldAt to find where more are
 * needed.
 */
#include "NodeAnimation.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A tree deeper or larger than this is refused: no model needs it, and a
// hostile one could otherwise make the walk run away.
constexpr int kMaxDepth = 1000;
// Tested before a node is added, so a tree of exactly a million nodes still passes.
constexpr size_t kMaxNodes = 1000000;
// The longest time line, in frames.
constexpr double kMaxFrames = 100000;
// Rotation between two keys above which the frames between are keyed too:
// the engine turns a mesh about its centre and carries that centre along a
// straight line, the source about the node's origin.
constexpr double kMaxTurnBetweenKeys = 10 * kPi / 180;

// aiMatrix4x4 keeps the translation in its fourth column, as Affine's M·v form wants it, so
// nothing is transposed. The bottom row is not read.
Affine FromAssimp(const aiMatrix4x4& m) {
  Affine a;
  const ai_real rows[3][4] = {{m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      if (!std::isfinite(rows[r][c])) throw ImportError{"a node's transform is not a finite number"};
      a.linear.m[r][c] = rows[r][c];
    }
  a.translation = Vec3{rows[0][3], rows[1][3], rows[2][3]};
  if (!IsFinite(a.translation)) throw ImportError{"a node's transform is not a finite number"};
  return a;
}

// Serves vector and quaternion keys alike. A count of zero passes even with a null array. Times
// must be finite because a NaN has no place in the order Locate searches by.
template <class Key>
void CheckKeys(const Key* keys, unsigned count, const char* what) {
  if (count > 0 && !keys) throw ImportError{std::string("an animation channel's ") + what + " keys are missing"};
  for (unsigned k = 0; k < count; ++k) {
    if (!std::isfinite(keys[k].mTime)) throw ImportError{"an animation key's time is not a finite number"};
    const auto& v = keys[k].mValue;
    bool finite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    // The size tells a quaternion (four numbers) from a vector (three); if constexpr keeps v.w
    // from being compiled for aiVector3D, which has no such member.
    if constexpr (sizeof(v) == 4 * sizeof(ai_real)) finite = finite && std::isfinite(v.w);
    if (!finite) throw ImportError{std::string("an animation ") + what + " key is not a finite number"};
  }
}

// The keys around ticks: index of the last key at or before it (or 0) and
// the fraction towards the next.
template <class Key>
std::pair<unsigned, double> Locate(const Key* keys, unsigned count, double ticks) {
  // Up to the first key, or with a lone key, the first value is held. The callers need at least
  // one key, since they read keys[i] in any case.
  if (count < 2 || ticks <= keys[0].mTime) return {0, 0.0};
  // Finds the first key later than ticks, relying on keys in ascending time. With keys at 0, 10
  // and 20 and ticks 15 it lands on 20, so i is 1 and the fraction (15 − 10) / 10 = 0.5.
  const Key* next = std::upper_bound(keys, keys + count, ticks, [](double t, const Key& k) { return t < k.mTime; });
  // Past the last key its value is held.
  if (next == keys + count) return {count - 1, 0.0};
  unsigned i = static_cast<unsigned>(next - keys) - 1;
  double span = keys[i + 1].mTime - keys[i].mTime;
  return {i, span > 0 ? (ticks - keys[i].mTime) / span : 0.0};
}

aiVector3D MixVectors(const aiVectorKey* keys, unsigned count, double ticks) {
  auto [i, u] = Locate(keys, count, ticks);
  // Must return before keys[i + 1] is read: for the last key Locate gives a fraction of 0, and
  // there is no next one.
  if (u == 0) return keys[i].mValue;
  return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * static_cast<ai_real>(u);
}

aiQuaternion MixRotations(const aiQuatKey* keys, unsigned count, double ticks) {
  auto [i, u] = Locate(keys, count, ticks);
  if (u == 0) return keys[i].mValue;
  aiQuaternion out;
  // Interpolates along the sphere, so the turn runs at an even rate between the keys, which mixing
  // the four numbers linearly would not give.
  aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, static_cast<ai_real>(u));
  return out.Normalize();
}

// Comparing with the first key is enough: if all equal it, they equal each other. Fewer than two
// keys give false.
bool ScaleChanges(const aiNodeAnim* channel) {
  for (unsigned k = 1; k < channel->mNumScalingKeys; ++k)
    if (!(channel->mScalingKeys[k].mValue == channel->mScalingKeys[0].mValue)) return true;
  return false;
}

// The angle in radians between two rotations. Transpose(a) * b is the turn from one to the other,
// and a turn by t has the trace 1 + 2·cos t: a quarter turn about z has trace 1, hence cosine 0
// and the result π/2.
double TurnBetween(const Mat3& a, const Mat3& b) {
  Mat3 relative = Transpose(a) * b;
  double cosine = (relative.m[0][0] + relative.m[1][1] + relative.m[2][2] - 1) / 2;
  // Rounding can carry the cosine just past −1 or 1, where acos gives NaN; a half turn would then
  // fail the comparison in KeyFrames.
  return std::acos(std::clamp(cosine, -1.0, 1.0));
}

}  // namespace

// The order matters: the tree is flattened, byName_ is filled from it, and only then can Find bind
// the channels. ticksPerSecond_ is settled before fps_, which may fall back on it.
NodeAnimation::NodeAnimation(const aiScene& scene, double fps) {
  if (!scene.mRootNode) throw ImportError{"the model has no node tree"};
  struct Pending {
    const aiNode* node;
    int parent;
    int depth;
  };
  // An explicit stack takes the place of recursion, so a deep tree does not use up the call stack.
  // The root has parent −1 and depth 0.
  std::vector<Pending> stack{{scene.mRootNode, -1, 0}};
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    if (p.depth > kMaxDepth) throw ImportError{"the node tree is deeper than " + std::to_string(kMaxDepth) + " levels"};
    if (nodes_.size() >= kMaxNodes) throw ImportError{"the node tree has more than a million nodes"};
    if (p.node->mNumMeshes > 0 && !p.node->mMeshes) throw ImportError{"a node's mesh list is missing"};
    // Bounds the mesh indices, so that a caller reading them through Node() can index the scene's
    // meshes with them.
    for (unsigned m = 0; m < p.node->mNumMeshes; ++m)
      if (p.node->mMeshes[m] >= scene.mNumMeshes)
        throw ImportError{"a node names mesh " + std::to_string(p.node->mMeshes[m]) + " of " +
                          std::to_string(scene.mNumMeshes)};
    int index = static_cast<int>(nodes_.size());
    // The entry keeps a pointer into the aiScene, which must therefore outlive this object. The
    // node gets its index before its children are pushed, so a walk up the parents always meets
    // smaller indices and ends.
    nodes_.push_back(Entry{p.node, p.parent, FromAssimp(p.node->mTransformation), nullptr});
    if (p.node->mNumChildren > 0 && !p.node->mChildren) throw ImportError{"a node's child list is missing"};
    // Children pushed last first, so that they come out in file order.
    for (unsigned c = p.node->mNumChildren; c-- > 0;) {
      if (!p.node->mChildren[c]) throw ImportError{"a node's child is missing"};
      stack.push_back(Pending{p.node->mChildren[c], index, p.depth + 1});
    }
  }

  // emplace leaves a name that is already there alone, so of several nodes with one name the first
  // in file order is kept.
  for (size_t i = 0; i < nodes_.size(); ++i) byName_.emplace(nodes_[i].node->mName.C_Str(), static_cast<int>(i));

  double ticksPerSecond = 0, duration = 0;
  if (scene.mNumAnimations > 0) {
    if (!scene.mAnimations || !scene.mAnimations[0]) throw ImportError{"the model's animation is missing"};
    const aiAnimation& animation = *scene.mAnimations[0];
    if (scene.mNumAnimations > 1)
      warnings_.push_back("the model has " + std::to_string(scene.mNumAnimations) + " animations; the first is taken");
    ticksPerSecond = animation.mTicksPerSecond;
    duration = animation.mDuration;
    // A rate of 0 is let through, since it means that none was given.
    if (!std::isfinite(ticksPerSecond) || ticksPerSecond < 0 || !std::isfinite(duration) || duration < 0)
      throw ImportError{"the animation's duration or rate is not a usable number"};
    if (animation.mNumChannels > 0 && !animation.mChannels) throw ImportError{"the animation's channels are missing"};
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
      const aiNodeAnim* channel = animation.mChannels[c];
      if (!channel) throw ImportError{"an animation channel is missing"};
      CheckKeys(channel->mPositionKeys, channel->mNumPositionKeys, "position");
      CheckKeys(channel->mRotationKeys, channel->mNumRotationKeys, "rotation");
      CheckKeys(channel->mScalingKeys, channel->mNumScalingKeys, "scale");
      int node = Find(channel->mNodeName.C_Str());
      // A channel whose node is not in the tree is passed over, and of two channels for one node
      // the first stays.
      if (node >= 0 && !nodes_[node].channel) nodes_[node].channel = channel;
    }
  }
  // No rate given: 3D Studio and others count frames at 30 a second.
  ticksPerSecond_ = ticksPerSecond > 0 ? ticksPerSecond : 30;
  if (!std::isfinite(fps) || fps < 0) throw ImportError{"the frame rate is not a usable number"};
  // Without a rate from the caller, one frame is one tick.
  fps_ = fps > 0 ? fps : ticksPerSecond_;
  // Ticks to seconds to frames: 4800 ticks at 4800 a second and 30 fps make 30, so the scene has
  // frames 0 to 30.
  double frames = std::round(duration / ticksPerSecond_ * fps_);
  // The negated form refuses a NaN as well as a large value, so the cast to int below stays in
  // range.
  if (!(frames <= kMaxFrames))
    throw ImportError{"the animation runs more than " + std::to_string(static_cast<int>(kMaxFrames)) +
                      " frames at this rate (a lower --fps shortens it)"};
  lastFrame_ = static_cast<int>(frames);
}

int NodeAnimation::Find(const std::string& name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? -1 : found->second;
}

// Rebuilds the transform to the parent as translation · rotation · scale. A part for which the
// channel has no keys comes from the decomposed rest matrix. Without a channel the rest matrix is
// returned whole, so even shear, which the three parts cannot hold, is kept.
Affine NodeAnimation::LocalAt(const Entry& entry, double ticks) const {
  const aiNodeAnim* channel = entry.channel;
  if (!channel) return entry.rest;
  aiVector3D restScale, restPosition;
  aiQuaternion restRotation;
  entry.node->mTransformation.Decompose(restScale, restRotation, restPosition);
  aiVector3D position = channel->mNumPositionKeys
                            ? MixVectors(channel->mPositionKeys, channel->mNumPositionKeys, ticks)
                            : restPosition;
  aiQuaternion rotation = channel->mNumRotationKeys
                              ? MixRotations(channel->mRotationKeys, channel->mNumRotationKeys, ticks)
                              : restRotation;
  aiVector3D scale =
      channel->mNumScalingKeys ? MixVectors(channel->mScalingKeys, channel->mNumScalingKeys, ticks) : restScale;
  Affine local;
  Mat3 turn = RotationFromQuat(Quat{rotation.x, rotation.y, rotation.z, rotation.w});
  Mat3 stretch;
  stretch.m[0][0] = scale.x;
  stretch.m[1][1] = scale.y;
  stretch.m[2][2] = scale.z;
  // With the scale on the right it acts first, along the node's own axes.
  local.linear = turn * stretch;
  local.translation = Vec3{position.x, position.y, position.z};
  return local;
}

// Parents multiply from the left because a point passes through the node's own transform first:
// for C under B under A the result is A·B·C. The index must be valid; the −1 that Find can return
// is not.
Affine NodeAnimation::WorldAt(int node, double frame) const {
  double ticks = frame * TicksPerFrame();
  Affine world = LocalAt(nodes_[node], ticks);
  for (int p = nodes_[node].parent; p >= 0; p = nodes_[p].parent) world = LocalAt(nodes_[p], ticks) * world;
  return world;
}

// Multiplies the stored matrices only, so channel values play no part even for an animated node.
Affine NodeAnimation::RestWorld(int node) const {
  Affine world = nodes_[node].rest;
  for (int p = nodes_[node].parent; p >= 0; p = nodes_[p].parent) world = nodes_[p].rest * world;
  return world;
}

bool NodeAnimation::Animated(int node) const {
  if (lastFrame_ <= 0) return false;
  for (int p = node; p >= 0; p = nodes_[p].parent)
    if (nodes_[p].channel) return true;
  return false;
}

// unique drops only equal neighbours, hence the sort before it: {0, 10} and {10, 5} become {0, 5,
// 10}.
void NodeAnimation::Merge(std::vector<int>& frames, std::vector<int> more) {
  frames.insert(frames.end(), more.begin(), more.end());
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
}

std::vector<int> NodeAnimation::KeyFrames(int node) const {
  std::vector<int> frames{0, lastFrame_};
  if (!Animated(node)) return frames;
  int animatedNodes = 0;
  bool everyFrame = false;
  std::set<int> keyed{0, lastFrame_};
  auto add = [&](double ticks) {
    // A key between two frames goes to the nearest, halves upwards: at 160 ticks per frame, 400
    // ticks is 2.5 and becomes frame 3. Keys outside the time line are dropped.
    double frame = std::round(ticks / TicksPerFrame());
    if (frame >= 0 && frame <= lastFrame_) keyed.insert(static_cast<int>(frame));
  };
  for (int p = node; p >= 0; p = nodes_[p].parent) {
    const aiNodeAnim* channel = nodes_[p].channel;
    if (!channel) continue;
    ++animatedNodes;
    everyFrame = everyFrame || ScaleChanges(channel);
    for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) add(channel->mPositionKeys[k].mTime);
    for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) add(channel->mRotationKeys[k].mTime);
    for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) add(channel->mScalingKeys[k].mTime);
  }
  // The product of two changing transforms does not run straight between keys even if each factor
  // does, so the gathered keys are set aside for every frame. The turn test below thus sees only a
  // single animated node of constant scale.
  if (animatedNodes > 1 || everyFrame) {
    frames.clear();
    for (int f = 0; f <= lastFrame_; ++f) frames.push_back(f);
    return frames;
  }
  frames.assign(keyed.begin(), keyed.end());
  // Where the node turns far between two keys, every frame between is keyed.
  std::vector<int> between;
  // RotationPart takes the scale out, since TurnBetween reads the trace as that of a pure
  // rotation.
  Mat3 previous = RotationPart(WorldAt(node, frames[0]).linear);
  for (size_t k = 1; k < frames.size(); ++k) {
    Mat3 next = RotationPart(WorldAt(node, frames[k]).linear);
    // Keys at frames 0 and 30 that lie 45° apart add frames 1 to 29; at 8° apart they add none.
    if (TurnBetween(previous, next) > kMaxTurnBetweenKeys)
      for (int f = frames[k - 1] + 1; f < frames[k]; ++f) between.push_back(f);
    previous = next;
  }
  Merge(frames, between);
  return frames;
}

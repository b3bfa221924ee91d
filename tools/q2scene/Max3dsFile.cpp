/*
 * Walks the nested chunks of a 3D Studio file to collect cameras and edge visibility, and
 * evaluates the resulting key lists at a frame. Bytes are read through Cursor, whose bounds shrink
 * with each nesting level, so a damaged length cannot lead a read outside its parent chunk. Camera
 * objects come from the editor chunk; the keyframer's nodes are then attached to them by name,
 * which works only for cameras already read. The two readers share the chunk walk but no state.
 */
#include "Max3dsFile.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace {


enum Chunk : uint16_t {
  kMain = 0x4D4D,
  kEditor = 0x3D3D,
  kObject = 0x4000,
  kTriangleMesh = 0x4100,
  kFaceList = 0x4120,
  kCamera = 0x4700,
  kCameraRanges = 0x4720,
  kKeyframer = 0xB000,
  kCameraNode = 0xB003,
  kTargetNode = 0xB004,
  kNodeHeader = 0xB010,
  kPositionTrack = 0xB020,
  kFovTrack = 0xB023,
  kRollTrack = 0xB024,
};

// A bounded cursor over one chunk's bytes.
struct Cursor {
  const unsigned char* p;
  size_t left;
  bool ok = true;

  // Failure is sticky: after one short read every later one fails too. A caller can read several
  // fields in a row and test ok once at the end.
  bool Take(void* out, size_t n) {
    if (!ok || left < n) {
      ok = false;
      return false;
    }
    std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  uint16_t U16() {
    // Zeroed first because Take leaves the bytes alone when it fails; a failed read then yields 0.
    unsigned char b[2] = {};
    Take(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  uint32_t U32() {
    unsigned char b[4] = {};
    Take(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  }
  float F32() {
    uint32_t word = U32();
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
  }
  Vec3 Point() {
    // Each declarator is finished before the next begins, which fixes the reading order as x, y,
    // z.
    double x = F32(), y = F32(), z = F32();
    return Vec3{x, y, z};
  }
  std::string Name() {
    std::string name;
    while (ok && left > 0) {
      char c = static_cast<char>(*p++);
      --left;
      if (c == '\0') return name;
      name += c;
    }
    // Running out of bytes before the terminating zero marks the cursor as failed, though the
    // characters read so far are still returned.
    ok = false;
    return name;
  }
};

// Calls visit(id, body) for each chunk within the cursor's bytes.
void ForEachChunk(Cursor in, const std::function<void(uint16_t, Cursor)>& visit) {
  // A chunk starts with a 2-byte id and a 4-byte length that includes these 6 bytes: length 20
  // means a body of 14. Fewer than 6 bytes left over are ignored.
  while (in.ok && in.left >= 6) {
    uint16_t id = in.U16();
    uint32_t length = in.U32();
    // A length below 6 would make the subtraction wrap around, and one beyond the parent's end
    // cannot be honoured. Either ends this level, keeping the chunks already visited.
    if (length < 6 || length - 6 > in.left) return;
    Cursor body{in.p, length - 6};
    // The walk moves past the body before the visit, and the visitor gets its own cursor, so it
    // may read as little of the body as it likes.
    in.p += length - 6;
    in.left -= length - 6;
    visit(id, body);
  }
}

// A keyframer track: its header, then per key a frame, the spline
// parameters its flags announce, and the value.
template <class T>
std::vector<Max3dsKey<T>> ReadTrack(Cursor in, T (*value)(Cursor&)) {
  std::vector<Max3dsKey<T>> keys;
  in.U16();
  in.U32();
  in.U32();
  uint32_t count = in.U32();
  // Frame, spline flags and at least one float: 10 bytes. With 100 bytes left a count above 10 is
  // impossible, and the track is given up as empty instead of looping over a damaged count.
  constexpr size_t kSmallestKey = 4 + 2 + 4;
  if (!in.ok || count > in.left / kSmallestKey) return keys;
  for (uint32_t k = 0; k < count && in.ok; ++k) {
    Max3dsKey<T> key;
    key.frame = static_cast<int32_t>(in.U32());
    uint16_t spline = in.U16();
    // Each of the five low bits announces one float, which is skipped: flags 0x03 skip 8 bytes.
    // Without this the value would be read from the wrong place.
    for (int bit = 0; bit < 5; ++bit)
      if (spline & (1 << bit)) in.F32();
    key.value = value(in);
    // A key cut off by the end of the chunk is dropped; the complete ones before it stay.
    if (in.ok) keys.push_back(key);
  }
  return keys;
}

Vec3 PointValue(Cursor& in) { return in.Point(); }
double DegreesValue(Cursor& in) { return in.F32() * kPi / 180; }

// The pointer leads into the vector and holds only while no camera is added. Of cameras sharing a
// name, the first is found.
Max3dsCamera* Named(std::vector<Max3dsCamera>& cameras, const std::string& name) {
  for (Max3dsCamera& camera : cameras)
    if (camera.name == name) return &camera;
  return nullptr;
}

}  // namespace

std::vector<Max3dsCamera> ReadMax3dsCameras(const unsigned char* bytes, size_t size) {
  std::vector<Max3dsCamera> cameras;
  // The fixed fields come first and any subchunks follow them, so the same cursor is handed on to
  // the chunk walk. A body too short for the fixed fields adds no camera.
  auto readCameraObject = [&](const std::string& name, Cursor in) {
    Max3dsCamera camera;
    camera.name = name;
    camera.eye = in.Point();
    camera.target = in.Point();
    camera.roll = in.F32() * kPi / 180;
    double lens = in.F32();
    if (!in.ok) return;
    // 3D Studio's own rule from the lens's focal length to the angle.
    if (lens > 0) camera.fov = 2400.0 / lens * kPi / 180;
    ForEachChunk(in, [&](uint16_t id, Cursor body) {
      if (id != kCameraRanges) return;
      camera.nearPlane = body.F32();
      camera.farPlane = body.F32();
    });
    cameras.push_back(camera);
  };
  // The node's header has to come before its tracks, since it selects the camera they belong to;
  // tracks without a known camera are skipped. Eye and target are separate nodes found under the
  // same name, and kind tells them apart.
  auto readNode = [&](uint16_t kind, Cursor in) {
    Max3dsCamera* camera = nullptr;
    ForEachChunk(in, [&](uint16_t id, Cursor body) {
      if (id == kNodeHeader) camera = Named(cameras, body.Name());
      if (!camera) return;
      if (id == kPositionTrack) {
        auto keys = ReadTrack<Vec3>(body, PointValue);
        (kind == kCameraNode ? camera->eyeKeys : camera->targetKeys) = keys;
      } else if (id == kRollTrack && kind == kCameraNode) {
        camera->rollKeys = ReadTrack<double>(body, DegreesValue);
      } else if (id == kFovTrack && kind == kCameraNode) {
        auto fov = ReadTrack<double>(body, DegreesValue);
        // Only the first key is used, and it replaces the angle derived from the lens.
        if (!fov.empty() && fov[0].value > 0) camera->fov = fov[0].value;
      }
    });
  };
  ForEachChunk(Cursor{bytes, size}, [&](uint16_t id, Cursor main) {
    if (id != kMain) return;
    ForEachChunk(main, [&](uint16_t id, Cursor part) {
      if (id == kEditor) {
        ForEachChunk(part, [&](uint16_t id, Cursor object) {
          if (id != kObject) return;
          std::string name = object.Name();
          ForEachChunk(object, [&](uint16_t id, Cursor body) {
            if (id == kCamera) readCameraObject(name, body);
          });
        });
      } else if (id == kKeyframer) {
        ForEachChunk(part, [&](uint16_t id, Cursor node) {
          if (id == kCameraNode || id == kTargetNode) readNode(id, node);
        });
      }
    });
  });
  return cameras;
}

Max3dsEdges ReadMax3dsEdges(const unsigned char* bytes, size_t size) {
  // A face's flags: its edges' visibility, a→b, b→c and c→a.
  constexpr uint16_t kVisible[3] = {0x4, 0x2, 0x1};
  Max3dsEdges edges;
  ForEachChunk(Cursor{bytes, size}, [&](uint16_t id, Cursor main) {
    if (id != kMain) return;
    ForEachChunk(main, [&](uint16_t id, Cursor editor) {
      if (id != kEditor) return;
      ForEachChunk(editor, [&](uint16_t id, Cursor object) {
        if (id != kObject) return;
        std::string name = object.Name();
        ForEachChunk(object, [&](uint16_t id, Cursor mesh) {
          if (id != kTriangleMesh) return;
          ForEachChunk(mesh, [&](uint16_t id, Cursor list) {
            if (id != kFaceList) return;
            uint16_t count = list.U16();
            constexpr size_t kFaceBytes = 4 * 2;
            // Checked before the entry is made, so a damaged list adds nothing for its object.
            if (!list.ok || count > list.left / kFaceBytes) return;
            std::vector<std::array<bool, 3>>& faces = edges[name];
            // A later face list under the same object name replaces the earlier one, since faces
            // are matched by their position in a single list.
            faces.clear();
            for (uint16_t f = 0; f < count; ++f) {
              list.U16(), list.U16(), list.U16();
              uint16_t flags = list.U16();
              // Flags 0x5 mark a→b and c→a as visible and b→c as hidden.
              faces.push_back({(flags & kVisible[0]) != 0, (flags & kVisible[1]) != 0, (flags & kVisible[2]) != 0});
            }
          });
        });
      });
    });
  });
  return edges;
}

namespace {
// Keys must be in ascending order of frame, because the search stops at the first key that is not
// before the requested frame.
template <class T>
T Interpolate(const std::vector<Max3dsKey<T>>& keys, double frame, T fallback, T (*mix)(T, T, double)) {
  if (keys.empty()) return fallback;
  if (frame <= keys.front().frame) return keys.front().value;
  for (size_t k = 1; k < keys.size(); ++k) {
    if (frame <= keys[k].frame) {
      double span = keys[k].frame - keys[k - 1].frame;
      // The keys before k failed the test above, so frame lies after key k-1. With keys at 0 and
      // 10, frame 2.5 gives u = 0.25.
      double u = span > 0 ? (frame - keys[k - 1].frame) / span : 1;
      return mix(keys[k - 1].value, keys[k].value, u);
    }
  }
  return keys.back().value;
}
Vec3 MixPoints(Vec3 a, Vec3 b, double u) { return a + (b - a) * u; }
// Angles are mixed as plain numbers and keep whole turns: halfway between 0 and 4π is 2π.
double MixAngles(double a, double b, double u) { return a + (b - a) * u; }
}  // namespace

Vec3 KeyValueAt(const std::vector<Max3dsKey<Vec3>>& keys, double frame, Vec3 fallback) {
  return Interpolate(keys, frame, fallback, MixPoints);
}

double KeyValueAt(const std::vector<Max3dsKey<double>>& keys, double frame, double fallback) {
  return Interpolate(keys, frame, fallback, MixAngles);
}

/*
 * Generates sample files for the archive tests from formulas and fixed seeds, and measures what
 * gzip would make of them. DemoLikeFiles gathers JPEG pictures, a script, outlines and scenes, all
 * built in memory; MixedFiles adds long prose, noise and audio, plus the starts of two executables
 * read from disk, whose bytes depend on the build and the machine. Each random generator is seeded
 * within its own function, so changing one kind of data leaves the others as they were. Within a
 * generator the order of the random draws decides the result.
 */
#include "DemoLikeData.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// Expects rows packed without padding, 3 bytes per pixel, top row first.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler must be in place before the compressor is created, because creation already
  // reports through it. The standard handler ends the process on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer makes libjpeg allocate and grow one itself, which the caller must
  // free.
  jpeg_mem_dest(&info, &memory, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first, and the quality
  // afterwards so that it is not overwritten.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(info.next_scanline) * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Finishing flushes the last bytes and stores the final buffer address and size, so the copy
  // must come after it.
  jpeg_finish_compress(&info);
  std::vector<uint8_t> result(memory, memory + size);
  jpeg_destroy_compress(&info);
  // jpeg_destroy_compress leaves the output buffer alone, hence the separate free.
  std::free(memory);
  return result;
}

// A picture of soft gradients, rings and a few hard-edged shapes with grain.
std::vector<uint8_t> Picture(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  // The standard fixes the numbers mt19937 gives but not how this distribution maps them, so
  // pictures can differ between standard libraries.
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  float cx = unit(rng) * width, cy = unit(rng) * height, freq = 0.01f + unit(rng) * 0.05f;
  float r0 = unit(rng), g0 = unit(rng), b0 = unit(rng);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      float ring = 0.5f + 0.5f * std::sin(d * freq);
      // Divides the picture into 80 by 60 tiles and picks those whose column and row add up to a
      // multiple of 5. Pixel (170, 185) lies in column 2, row 3, so it is in a box.
      bool box = ((x / 80) + (y / 60)) % 5 == 0;
      // One draw serves all three channels, so the grain, at most 0.04 either way, changes
      // brightness rather than hue. A box sets blue alone, to a flat 0.9.
      float grain = (unit(rng) - 0.5f) * 0.08f;
      float r = r0 * ring + float(x) / width * 0.4f + grain;
      float g = g0 * (1 - ring) + float(y) / height * 0.3f + grain;
      float b = box ? 0.9f : b0 * ring * 0.7f + grain;
      uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      // Clamped before the cast, because red can reach about 1.44 and converting a float beyond
      // the byte range is undefined.
      p[0] = uint8_t(std::fmin(std::fmax(r, 0.0f), 1.0f) * 255);
      p[1] = uint8_t(std::fmin(std::fmax(g, 0.0f), 1.0f) * 255);
      p[2] = uint8_t(std::fmin(std::fmax(b, 0.0f), 1.0f) * 255);
    }
  }
  return rgb;
}

// Copies the value in the machine's own byte order, as PutInt does.
void PutFloat(std::vector<uint8_t>& out, float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}
void PutInt(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}

// 300 points of a closed Bézier outline: a circle (points 0) or a star.
std::vector<uint8_t> Outline(int points) {
  std::vector<uint8_t> out;
  const int n = 300;
  PutInt(out, n);
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    // A star's radius swings between 0.55 and 1.45, once per point.
    double r = points ? 1.0 + 0.45 * std::cos(points * a) : 1.0;
    double x = r * std::cos(a), y = r * std::sin(a);
    // Handles lie along the circle's tangent, about a third of the step between points (2 pi / 300
    // / 3 is roughly 0.007), as a cubic Bézier arc needs. Stars use the same offsets.
    double tx = -std::sin(a) * 0.007, ty = std::cos(a) * 0.007;
    PutFloat(out, float(x - tx));
    PutFloat(out, float(y - ty));
    PutFloat(out, 0.0f);
    PutFloat(out, float(x));
    PutFloat(out, float(y));
    PutFloat(out, 0.0f);
    PutFloat(out, float(x + tx));
    PutFloat(out, float(y + ty));
    PutFloat(out, 0.0f);
  }
  return out;
}

// A scene with torus meshes, their face normals, keyed tracks and edge flags.
std::vector<uint8_t> Scene(int meshes, int rings, int sides) {
  std::vector<uint8_t> out;
  PutInt(out, meshes);
  for (int m = 0; m < meshes; ++m) {
    // Each grid cell has one vertex of its own and is split into two triangles: 48 rings of 24
    // sides give 1152 vertices and 2304 faces.
    int nv = rings * sides, nf = 2 * rings * sides;
    PutInt(out, nv);
    PutInt(out, nf);
    // Kept as well as written, because the face normals below are computed from these positions.
    std::vector<float> v;
    for (int i = 0; i < rings; ++i) {
      for (int j = 0; j < sides; ++j) {
        double u = 2 * M_PI * i / rings, w = 2 * M_PI * j / sides;
        double R = 3 + m, r = 1;
        v.push_back(float((R + r * std::cos(w)) * std::cos(u)));
        v.push_back(float((R + r * std::cos(w)) * std::sin(u)));
        v.push_back(float(r * std::sin(w)));
      }
    }
    for (float f : v) PutFloat(out, f);
    for (int i = 0; i < rings; ++i) {
      for (int j = 0; j < sides; ++j) {
        // The remainders join the last ring and side to the first, closing the torus. With 48
        // rings and 24 sides, the last cell (47, 23) has a = 1151, b = 23, c = 1128 and d = 0.
        int a = i * sides + j, b = ((i + 1) % rings) * sides + j, c = i * sides + (j + 1) % sides,
            d = ((i + 1) % rings) * sides + (j + 1) % sides;
        // The triangles run along their shared edge in opposite directions, so both normals point
        // to the same side of the surface.
        int tri[2][3] = {{a, b, c}, {c, b, d}};
        for (auto& t : tri) {
          for (int k : t) PutInt(out, k);
          float e1[3], e2[3];
          for (int k = 0; k < 3; ++k) {
            e1[k] = v[t[1] * 3 + k] - v[t[0] * 3 + k];
            e2[k] = v[t[2] * 3 + k] - v[t[0] * 3 + k];
          }
          // The cross product of two edges, left unnormalised: its length is twice the triangle's
          // area.
          PutFloat(out, e1[1] * e2[2] - e1[2] * e2[1]);
          PutFloat(out, e1[2] * e2[0] - e1[0] * e2[2]);
          PutFloat(out, e1[0] * e2[1] - e1[1] * e2[0]);
        }
      }
    }
    PutInt(out, 0);
    // Ones at 0, 5, 10 and 15 make a 4 by 4 identity matrix.
    for (int k = 0; k < 16; ++k) PutFloat(out, k % 5 == 0 ? 1.0f : 0.0f);
    for (int track = 0; track < 2; ++track) {
      int keys = 40;
      PutInt(out, keys);
      for (int k = 0; k < keys; ++k) {
        PutInt(out, k * 10);
        // The first track has three values per key and the second four, each key following its
        // time, 0 to 390 in steps of 10.
        for (int c = 0; c < (track ? 4 : 3); ++c) PutFloat(out, float(std::sin(k * 0.3 + c + m)));
      }
    }
    for (int f = 0; f < nf * 3; ++f) PutInt(out, (f % 3 == 1) ? 0 : 1);
  }
  PutInt(out, 0);
  PutInt(out, 0);
  PutInt(out, 0);
  return out;
}

std::string Script() {
  std::string text = "Quillotrope 2 - timeline\r\n\r\n";
  const char* keywords[] = {"pic", "piczoom", "color", "beats", "layer", "tremblote", "origami", "moteur"};
  char line[256];
  for (int i = 0; i < 400; ++i) {
    int start = i * 750;
    // Used by the general form alone; remainders 0 and 3 have line formats of their own. For i = 1
    // the line is "@piczoom 1 750 2250 0.37 0.11 1".
    const char* k = keywords[i % 8];
    if (i % 8 == 0)
      std::snprintf(line, sizeof line, "@pic %d %d %d add pic_%02d.jpg pic_%02d_mask.jpg centre centre fade\r\n",
                    i % 3, start, start + 3000, i % 12, i % 12);
    else if (i % 8 == 3)
      std::snprintf(line, sizeof line, "@beats 0 %d %d %d %d %d %d\r\n", start, start + 750, start + 100,
                    start + 300, start + 475, start + 650);
    else
      std::snprintf(line, sizeof line, "@%s %d %d %d 0.%02d 0.%02d 1\r\n", k, i % 4, start, start + 1500,
                    (i * 37) % 100, (i * 11) % 100);
    text += line;
  }
  return text;
}

}  // namespace

std::vector<NamedData> DemoLikeFiles() {
  std::vector<NamedData> files;
  std::string script = Script();
  files.push_back({"script.txt", std::vector<uint8_t>(script.begin(), script.end())});
  for (int i = 0; i < 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "pic_%02d.jpg", i);
    files.push_back({name, EncodeJpeg(Picture(640, 480, 100 + i), 640, 480, 85)});
  }
  files.push_back({"loading.jpg", EncodeJpeg(Picture(256, 256, 7), 256, 256, 90)});
  files.push_back({"cercle.dat", Outline(0)});
  for (int p = 3; p <= 8; ++p) files.push_back({"etoile" + std::to_string(p) + ".dat", Outline(p)});
  files.push_back({"scenes\\intro.sce", Scene(3, 48, 24)});
  files.push_back({"scenes\\final.sce", Scene(2, 64, 32)});
  return files;
}

std::vector<uint8_t> AudioLikeSamples(size_t frames, int channels, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> samples(frames * channels);
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      double t = double(f) / 22050.0;
      // The amplitudes add up to 0.8, so samples stay within 128 ± 96, and within 30 to 226 with
      // the noise, so no clamping is needed. Each channel has its own first tone (220 Hz, then 275
      // Hz) and a phase shift in the second, so channels are related but not equal.
      double v = 0.45 * std::sin(2 * M_PI * (220.0 + 55.0 * c) * t) + 0.25 * std::sin(2 * M_PI * 331.0 * t + c) +
                 0.1 * std::sin(2 * M_PI * 3.0 * t);
      int noise = int(rng() % 5) - 2;
      samples[f * channels + c] = uint8_t(std::lround(128 + 120 * v) + noise);
    }
  }
  return samples;
}

size_t Gzip9Size(const std::string& name, const std::vector<uint8_t>& bytes) {
  z_stream z{};
  // Negative window bits ask for a bare deflate stream with a 32 KiB window; the gzip wrapping is
  // added as a number below.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // With room for the worst case, a single deflate call with Z_FINISH completes the stream.
  std::vector<uint8_t> out(deflateBound(&z, uLong(bytes.size())) + 64);
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = uInt(bytes.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  size_t raw = z.total_out;
  deflateEnd(&z);
  size_t slash = name.find_last_of("/\\");
  // gzip stores the name without its folders: "docs/manual.txt" counts 10 characters. With the
  // 10-byte header, the closing zero byte and the 8-byte trailer, that adds 29 to the raw size.
  size_t baseName = name.size() - (slash == std::string::npos ? 0 : slash + 1);
  return 10 + baseName + 1 + raw + 8;
}

namespace {

// Prose from a fixed vocabulary with Zipf-like word frequencies, sentences
// and paragraphs, like a manual or a log.
std::vector<uint8_t> TextLike(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the",    "of",     "and",    "to",      "a",       "in",      "is",      "that",    "for",    "it",
      "as",     "with",   "was",    "on",      "be",      "by",      "this",    "are",     "from",   "at",
      "or",     "an",     "which",  "frame",   "effect",  "layer",   "picture", "music",   "timeline", "scene",
      "camera", "light",  "window", "texture", "archive", "member",  "window",  "colour",  "script", "event",
      "beat",   "spectrum", "level", "tunnel", "sphere",  "outline", "render",  "screen",  "loaded", "played",
      "each",   "every",  "when",   "while",   "before",  "after",   "between", "through", "slowly", "again"};
  constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
  std::mt19937 rng(seed);
  std::vector<uint8_t> text;
  text.reserve(size + 64);
  int inSentence = 0;
  while (text.size() < size) {
    // Zipf-like: the k-th word about 1/k as often as the first.
    double u = std::uniform_real_distribution<double>(0, 1)(rng);
    // Raising the word count to a uniform power favours low ranks: with 60 words, u = 0.5 gives
    // 7.7, so index 6, while u below about 0.17 gives index 0. The minimum guards the table's end
    // against rounding in pow.
    size_t k = std::min(kCount - 1, size_t(std::pow(double(kCount), u)) - 1);
    std::string word = kWords[k];
    if (inSentence == 0) word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
    text.insert(text.end(), word.begin(), word.end());
    ++inSentence;
    // A sentence has at least seven words, then ends with a chance of 1 in 9 after each.
    if (inSentence > 6 && rng() % 9 == 0) {
      text.push_back('.');
      text.push_back(rng() % 6 == 0 ? '\n' : ' ');
      inSentence = 0;
    } else {
      text.push_back(rng() % 17 == 0 ? ',' : ' ');
      if (text.back() == ',') text.push_back(' ');
    }
  }
  // Cuts off the overshoot of the last word, so the size is exact.
  text.resize(size);
  return text;
}

std::vector<uint8_t> FileStart(const std::string& path, size_t limit) {
  std::vector<uint8_t> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    bytes.resize(limit);
    // Shrinks to what was really read when the file is shorter than the limit; a file that cannot
    // be opened gives no bytes.
    bytes.resize(std::fread(bytes.data(), 1, limit, file));
    std::fclose(file);
  }
  return bytes;
}

// The file of a shared library this process has mapped, or "".
std::string MappedLibrary(const char* part) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return "";
  char line[1024];
  std::string found;
  while (found.empty() && std::fgets(line, sizeof line, maps)) {
    // The fields before the path hold no slash, so the first one starts the path. A library is
    // mapped in several pieces, and the first match is enough.
    const char* path = std::strchr(line, '/');
    if (path && std::strstr(path, part)) {
      found = path;
      while (!found.empty() && (found.back() == '\n' || found.back() == ' ')) found.pop_back();
    }
  }
  std::fclose(maps);
  return found;
}

}  // namespace

std::vector<NamedData> MixedFiles() {
  std::vector<NamedData> files;
  files.push_back({"docs/manual.txt", TextLike(4u << 20, 11)});
  std::mt19937 rng(12);
  std::vector<uint8_t> noise(1u << 20);
  for (auto& b : noise) b = uint8_t(rng());
  files.push_back({"noise.bin", noise});
  files.push_back({"sound/mono.raw", AudioLikeSamples(1u << 20, 1, 13)});
  // Half as many frames as the mono file, so that two channels again make 1 MiB.
  files.push_back({"sound/stereo.raw", AudioLikeSamples(1u << 19, 2, 14)});
  constexpr size_t kProgramBytes = 2u << 20;
  files.push_back({"bin/program", FileStart("/proc/self/exe", kProgramBytes)});
  files.push_back({"bin/library", FileStart(MappedLibrary("libstdc++"), kProgramBytes)});
  return files;
}

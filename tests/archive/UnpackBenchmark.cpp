// Unpacking demo-like data from a RAR 2.0 archive against zlib's inflate of
// the same files compressed at level 9, in one run. The counters give the
// packed sizes: the archive, zlib level 9 and gzip -9. The data is generated
// (DemoLikeFiles), or every file under the folder that Q2_BENCH_CONTENT
// names (for example the demo's data/ folder as q2content makes it).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ArchiveWriter.h"
#include "DemoLikeData.h"
#include "archive/ArchiveReader.h"

namespace {

struct Content {
  std::vector<NamedData> files;
  std::vector<uint8_t> archive;
  std::vector<std::vector<uint8_t>> zlib;
  size_t unpacked = 0;
  size_t gzip = 0;
  size_t zlibTotal = 0;
};

const Content& TheContent() {
  static const Content content = [] {
    Content c;
    if (const char* folder = std::getenv("Q2_BENCH_CONTENT")) {
      namespace fs = std::filesystem;
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        c.files.push_back({fs::relative(entry.path(), folder).generic_string(),
                           std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
      }
    } else {
      c.files = DemoLikeFiles();
    }
    std::vector<PackEntry> entries;
    for (auto& f : c.files) {
      entries.push_back({f.name, f.bytes, 0});
      c.unpacked += f.bytes.size();
      c.gzip += Gzip9Size(f.name, f.bytes);
      uLongf size = compressBound(uLong(f.bytes.size()));
      std::vector<uint8_t> packed(size);
      compress2(packed.data(), &size, f.bytes.data(), uLong(f.bytes.size()), 9);
      packed.resize(size);
      c.zlibTotal += size;
      c.zlib.push_back(std::move(packed));
    }
    PackOptions options;
    options.level = 5;
    c.archive = BuildArchive(entries, options);
    return c;
  }();
  return content;
}

void SetCounters(benchmark::State& state, const Content& c) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.unpacked));
  state.counters["unpacked_bytes"] = double(c.unpacked);
  state.counters["rar_bytes"] = double(c.archive.size());
  state.counters["zlib9_bytes"] = double(c.zlibTotal);
  state.counters["gzip9_bytes"] = double(c.gzip);
}

void BM_RarUnpack(benchmark::State& state) {
  const Content& c = TheContent();
  for (auto _ : state) {
    for (const NamedData& f : c.files) {
      unsigned char* buffer = nullptr;
      unsigned size = 0;
      if (!ExtractFileFromMemory(&buffer, &size, f.name.c_str(), c.archive.data(), c.archive.size(), nullptr)) {
        state.SkipWithError("extraction failed");
        return;
      }
      benchmark::DoNotOptimize(buffer);
      std::free(buffer);
    }
  }
  SetCounters(state, c);
}
BENCHMARK(BM_RarUnpack)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  const Content& c = TheContent();
  for (auto _ : state) {
    for (size_t i = 0; i < c.files.size(); ++i) {
      uLongf size = uLongf(c.files[i].bytes.size());
      auto* buffer = static_cast<unsigned char*>(std::malloc(size ? size : 1));
      if (uncompress(buffer, &size, c.zlib[i].data(), uLong(c.zlib[i].size())) != Z_OK) {
        state.SkipWithError("inflate failed");
        std::free(buffer);
        return;
      }
      benchmark::DoNotOptimize(buffer);
      std::free(buffer);
    }
  }
  SetCounters(state, c);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

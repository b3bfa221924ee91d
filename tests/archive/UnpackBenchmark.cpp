// The archive code against the usual references, on two sets of files:
//  - "Demo": demo-like data (DemoLikeFiles), or every file under the folder
//    that Q2_BENCH_CONTENT names (for example the data/ folder that
//    q2content writes);
//  - "Mixed": about 10 MB of prose, random bytes, 8-bit audio and two
//    executables (MixedFiles), generated when the benchmark starts.
// Unpacking: each member of a plain archive packed with -m5, against zlib's
// inflate and libdeflate's decompressor of the same files compressed at
// level 9. Packing: the mixed set as one solid archive with -m5, against the
// sizes and the processor time of `gzip -9`, `zstd -19` and `xz -9` run on the files
// one after another in one stream. After the table a summary gives the
// ratios that matter.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "ArchiveWriter.h"
#include "DemoLikeData.h"
#include "archive/ArchiveReader.h"

namespace {

namespace fs = std::filesystem;

// Made once by Prepare and only read afterwards, by several benchmarks. `files` and `deflated` run
// in parallel: the inflate loops take the unpacked size from one and the packed bytes from the
// other at the same index.
struct FileSet {
  std::vector<NamedData> files;
  std::vector<uint8_t> archive;               // plain, -m5
  std::vector<std::vector<uint8_t>> deflated;  // each file at zlib level 9
  size_t unpacked = 0;
  size_t zlibTotal = 0;
  size_t gzipTotal = 0;
};

FileSet Prepare(std::vector<NamedData> files) {
  FileSet set;
  set.files = std::move(files);
  std::vector<PackEntry> entries;
  for (const NamedData& f : set.files) {
    entries.push_back({f.name, f.bytes, 0});
    set.unpacked += f.bytes.size();
    set.gzipTotal += Gzip9Size(f.name, f.bytes);
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 takes
    // `size` as the room there is and returns in it the bytes used, which the resize below keeps.
    uLongf size = compressBound(uLong(f.bytes.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, f.bytes.data(), uLong(f.bytes.size()), 9);
    packed.resize(size);
    set.zlibTotal += size;
    set.deflated.push_back(std::move(packed));
  }
  PackOptions options;
  options.level = 5;
  set.archive = BuildArchive(entries, options);
  return set;
}

std::vector<NamedData> FilesUnder(const char* folder) {
  std::vector<NamedData> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The name relative to the folder, with "/" on any platform, is used twice: to pack the file
    // and later to ask for it in RarUnpack. The stream iterators take the bytes one by one without
    // skipping white space.
    files.push_back({fs::relative(entry.path(), folder).generic_string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  return files;
}

const FileSet& DemoSet() {
  // A local static is filled on the first call and kept until the program ends, so the three Demo
  // benchmarks work on the same data and the variable is read once.
  static const FileSet set = [] {
    const char* folder = std::getenv("Q2_BENCH_CONTENT");
    return Prepare(folder ? FilesUnder(folder) : DemoLikeFiles());
  }();
  return set;
}

const FileSet& MixedSet() {
  static const FileSet set = Prepare(MixedFiles());
  return set;
}

void SetCounters(benchmark::State& state, const FileSet& set) {
  // The rate counts unpacked bytes for each of the three decoders, so their figures compare
  // directly although their packed sizes differ.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(set.unpacked));
  state.counters["unpacked_bytes"] = double(set.unpacked);
  state.counters["rar_bytes"] = double(set.archive.size());
  state.counters["zlib9_bytes"] = double(set.zlibTotal);
  state.counters["gzip9_bytes"] = double(set.gzipTotal);
}

void RarUnpack(benchmark::State& state, const FileSet& (*files)()) {
  // Asked for before the timed loop, so preparing the set is not measured.
  const FileSet& set = files();
  for (auto _ : state) {
    for (const NamedData& f : set.files) {
      unsigned char* buffer = nullptr;
      unsigned size = 0;
      // Each call gets the whole archive and a name, so finding the member and allocating its
      // buffer are part of the measured time.
      if (!ExtractFileFromMemory(&buffer, &size, f.name.c_str(), set.archive.data(), set.archive.size(), nullptr)) {
        state.SkipWithError("extraction failed");
        return;
      }
      benchmark::DoNotOptimize(buffer);
      std::free(buffer);
    }
  }
  SetCounters(state, set);
}

void ZlibInflate(benchmark::State& state, const FileSet& (*files)()) {
  const FileSet& set = files();
  for (auto _ : state) {
    for (size_t i = 0; i < set.files.size(); ++i) {
      uLongf size = uLongf(set.files[i].bytes.size());
      // Allocated and released for each file inside the loop, because RarUnpack pays for its
      // buffers too. An empty file asks for one byte, as malloc(0) may return null.
      auto* buffer = static_cast<unsigned char*>(std::malloc(size ? size : 1));
      int status = uncompress(buffer, &size, set.deflated[i].data(), uLong(set.deflated[i].size()));
      benchmark::DoNotOptimize(buffer);
      std::free(buffer);
      // Checked only after the buffer is released, so the early return leaks nothing.
      if (status != Z_OK) {
        state.SkipWithError("inflate failed");
        return;
      }
    }
  }
  SetCounters(state, set);
}

void LibdeflateInflate(benchmark::State& state, const FileSet& (*files)()) {
  const FileSet& set = files();
  // One decompressor serves the whole run, so its set-up is not part of the measured time.
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    for (size_t i = 0; i < set.files.size(); ++i) {
      size_t size = set.files[i].bytes.size();
      auto* buffer = static_cast<unsigned char*>(std::malloc(size ? size : 1));
      // With a null pointer for the actual size, libdeflate reports success only when the output
      // fills `size` exactly, so short output counts as a failure as well.
      libdeflate_result result = libdeflate_zlib_decompress(decompressor, set.deflated[i].data(),
                                                            set.deflated[i].size(), buffer, size, nullptr);
      benchmark::DoNotOptimize(buffer);
      std::free(buffer);
      if (result != LIBDEFLATE_SUCCESS) {
        state.SkipWithError("libdeflate failed");
        break;
      }
    }
  }
  libdeflate_free_decompressor(decompressor);
  SetCounters(state, set);
}

// The sets are made when a benchmark first asks for them, so that a filter
// that leaves one out also saves its preparation.
BENCHMARK_CAPTURE(RarUnpack, Demo, &DemoSet)->Unit(benchmark::kMillisecond);
// These runs are named "ZlibInflate/Demo" and so on. SummaryReporter looks them up under those
// names and takes their times as milliseconds, so a new name or unit has to be changed there too.
BENCHMARK_CAPTURE(ZlibInflate, Demo, &DemoSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibdeflateInflate, Demo, &DemoSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RarUnpack, Mixed, &MixedSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ZlibInflate, Mixed, &MixedSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibdeflateInflate, Mixed, &MixedSet)->Unit(benchmark::kMillisecond);

// One external compressor run over the mixed set as one stream.
struct ExternalResult {
  // Zero bytes mean that the run failed, for example because the program is not installed; the
  // summary then leaves that compressor out.
  size_t bytes = 0;
  double seconds = 0;
};

ExternalResult RunCompressor(const std::string& command) {
  const FileSet& set = MixedSet();
  // The process number keeps two benchmarks running at the same time from sharing a file.
  fs::path input = fs::temp_directory_path() / ("q2bench-mixed-" + std::to_string(getpid()));
  {
    // The inner block closes the stream, and so writes out its buffer, before the compressor reads
    // the file.
    std::ofstream out(input, std::ios::binary);
    for (const NamedData& f : set.files) out.write(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size());
  }
  fs::path output = input.string() + ".out";
  std::string line = command + " < '" + input.string() + "' > '" + output.string() + "' 2>/dev/null";
  // Processor time of the compressor, as the benchmarks measure theirs.
  auto childSeconds = [] {
    rusage usage{};
    // RUSAGE_CHILDREN counts only children that have ended and been waited for. std::system waits
    // for its command, so the difference between two calls is the time of the run between them,
    // with the little that the shell takes.
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  double before = childSeconds();
  int status = std::system(line.c_str());
  double seconds = childSeconds() - before;
  ExternalResult result;
  std::error_code error;
  // On failure the result keeps its zeros.
  if (status == 0) result = {size_t(fs::file_size(output, error)), seconds};
  // Both files go whether or not the run succeeded; with an error code, a file that is not there
  // does not throw.
  fs::remove(input, error);
  fs::remove(output, error);
  return result;
}

const std::map<std::string, ExternalResult>& References() {
  // The runs happen once per process and one after another, as a braced list is evaluated from
  // left to right. Overlapping runs would spoil the time differences taken in RunCompressor.
  static const std::map<std::string, ExternalResult> references = {
      {"gzip -9", RunCompressor("gzip -9 -c")},
      {"zstd -19", RunCompressor("zstd -19 -q -c")},
      {"xz -9", RunCompressor("xz -9 -c")},
  };
  return references;
}

std::vector<uint8_t> PackMixedSolid() {
  std::vector<PackEntry> entries;
  // The members go in the same order as the files in the stream given to the other compressors.
  for (const NamedData& f : MixedSet().files) entries.push_back({f.name, f.bytes, 0});
  PackOptions options;
  options.level = 5;
  options.solid = true;
  return BuildArchive(entries, options);
}

void RarPackSolid(benchmark::State& state) {
  // Fetched before the timed loop, which also makes MixedSet, so neither counts as packing time.
  const auto& references = References();
  size_t packed = 0;
  for (auto _ : state) {
    packed = PackMixedSolid().size();
    benchmark::DoNotOptimize(packed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MixedSet().unpacked));
  state.counters["rar_bytes"] = double(packed);
  for (const auto& [name, result] : references) {
    // Joins the program name and the level without the space and the dash: "zstd -19" becomes
    // zstd19, so the counters are zstd19_bytes and zstd19_s. PrintSummary builds the same keys.
    std::string key = name.substr(0, name.find(' ')) + name.substr(name.find('-') + 1);
    state.counters[key + "_bytes"] = double(result.bytes);
    state.counters[key + "_s"] = result.seconds;
  }
}
// A fixed number of iterations adds "/iterations:1" to the name of the run, which ReportRuns cuts
// off again.
BENCHMARK(RarPackSolid)->Name("RarPackSolid/Mixed")->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints the table as usual and keeps what the summary needs.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A failed run is not stored, so the summary treats it like one that a filter left out.
      if (run.error_occurred) continue;
      std::string name = run.benchmark_name();
      // Without that ending, find returns npos and the name stays whole.
      name = name.substr(0, name.find("/iterations:"));
      seconds_[name] = run.GetAdjustedCPUTime() / 1e3;  // reported in ms; processor time, as other work may share the machine
      // Counters are kept under the run's name, a space and the key, such as "RarPackSolid/Mixed
      // gzip9_bytes". A later run of the same name replaces the values.
      for (const auto& [key, counter] : run.counters) counters_[name + " " + key] = counter.value;
    }
  }

  void PrintSummary() const {
    std::printf("\nSummary\n");
    for (const char* set : {"Demo", "Mixed"}) {
      double rar = Seconds(std::string("RarUnpack/") + set);
      double zlib = Seconds(std::string("ZlibInflate/") + set);
      double libdeflate = Seconds(std::string("LibdeflateInflate/") + set);
      // A time of 0 means there is no result, so the line is dropped and nothing is divided by
      // zero. The ratio is the other's time over ours: 30 ms for zlib and 20 ms for the reader
      // print 1.50x, and more than 1 means the reader is faster. If only libdeflate is missing,
      // its figure prints as 0.00x.
      if (rar > 0 && zlib > 0)
        std::printf("  unpack %-5s: %.2fx zlib's inflate, %.2fx libdeflate's\n", set, zlib / rar,
                    libdeflate > 0 ? libdeflate / rar : 0.0);
    }
    double packSeconds = Seconds("RarPackSolid/Mixed");
    double rarBytes = Counter("RarPackSolid/Mixed rar_bytes");
    if (packSeconds > 0 && rarBytes > 0) {
      std::printf("  pack mixed solid -m5: %.0f bytes in %.2f s\n", rarBytes, packSeconds);
      for (const char* key : {"gzip9", "zstd19", "xz9"}) {
        double bytes = Counter(std::string("RarPackSolid/Mixed ") + key + "_bytes");
        double seconds = Counter(std::string("RarPackSolid/Mixed ") + key + "_s");
        // Here the ratios are ours over theirs, the other way round from unpacking: a size below 1
        // means a smaller archive, a time above 1 slower packing.
        if (bytes > 0)
          std::printf("    against %-6s: size %.3fx (%.0f bytes), time %.2fx (%.2f s)\n", key, rarBytes / bytes, bytes,
                      packSeconds / seconds, seconds);
      }
    }
  }

 private:
  double Seconds(const std::string& name) const {
    // find instead of [], which would insert missing names and cannot be used in a const method.
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }
  double Counter(const std::string& name) const {
    auto it = counters_.find(name);
    return it == counters_.end() ? 0 : it->second;
  }
  std::map<std::string, double> seconds_;
  std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken its own options out of argv, so whatever is left is unknown and ends the
  // program before any data is prepared.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The reporter is filled while the benchmarks run, so the summary has to come after them.
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}

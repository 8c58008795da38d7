// The raster and size files at 1920 × 1080, for a flat grey form (one run) and a
// detailed one (noise: nearly one run per byte, a raster file of about 5 × 6.2 MB):
//   Encode      the run-length encoder over the pixel stream, fields handed to a sink
//   Decode      the expander, from a raster file in memory
//   WriteRastr  TTwirlix::Write_Rastr on the headless display: capture, encode, both files
//   ReadStored  PairReader::open and decode, from the files Write_Rastr wrote
// Throughput is in bytes of pixel stream per second. peak_heap is the most heap memory in use at
// once during one iteration beyond what was in use before it (counted by the operator new below);
// max_rss is the process's resident peak so far, for orientation only.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/Bitmap24.h"
#include "effect/store/pair_reader.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/raster_expander.h"
#include "host/objects/TForm.h"
#include "platform/display.h"

namespace {

std::atomic<std::size_t> heap_in_use{0};
std::atomic<std::size_t> heap_peak{0};

void note_allocation(std::size_t bytes) {
  const std::size_t now = heap_in_use.fetch_add(bytes) + bytes;
  std::size_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// Every allocation carries its size in front, so that delete can count it back.
void* operator new(std::size_t bytes) {
  constexpr std::size_t header = alignof(std::max_align_t);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes + header));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = bytes;
  note_allocation(bytes);
  return block + header;
}
void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  constexpr std::size_t header = alignof(std::max_align_t);
  auto* block = static_cast<unsigned char*>(pointer) - header;
  heap_in_use.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept {
  operator delete(pointer);
}
void* operator new[](std::size_t bytes) {
  return operator new(bytes);
}
void operator delete[](void* pointer) noexcept {
  operator delete(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  operator delete(pointer);
}

namespace {

using effect::Bitmap24;

constexpr int form_width = 1920;
constexpr int form_height = 1080;

enum Detail { flat = 0, detailed = 1 };

Bitmap24 form_picture(Detail detail) {
  Bitmap24 picture(form_width, form_height);
  if (detail == flat) {
    picture.fill({0xF0, 0xF0, 0xF0});  // grey: equal channels, so one run for the whole stream
  } else {
    std::mt19937 random(1920);
    for (std::size_t i = 0; i < picture.size_bytes(); ++i)
      picture.data()[i] = static_cast<std::uint8_t>(random());
  }
  return picture;
}

std::span<const std::uint8_t> stream_of(const Bitmap24& picture) {
  return {picture.data(), picture.size_bytes()};
}

// Measures the peak heap of each iteration; call start() as it begins and stop() as it ends.
class HeapPeak {
 public:
  void start() {
    base_ = heap_in_use.load();
    heap_peak.store(base_);
  }
  void stop() { most_ = std::max(most_, heap_peak.load() - base_); }
  void report(benchmark::State& state) const {
    state.counters["peak_heap"] = benchmark::Counter(
        static_cast<double>(most_), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss"] =
        benchmark::Counter(static_cast<double>(usage.ru_maxrss) * 1024,
                           benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  }

 private:
  std::size_t base_ = 0;
  std::size_t most_ = 0;
};

void report_stream(benchmark::State& state, const Bitmap24& picture) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(picture.size_bytes()));
}

class DiscardingSink : public effect::store::RasterSink {
 public:
  void write(std::span<const std::uint8_t> field) override { checksum_ += field.size() + field[0]; }
  std::size_t checksum_ = 0;
};

void BM_Encode(benchmark::State& state) {
  const Bitmap24 picture = form_picture(static_cast<Detail>(state.range(0)));
  HeapPeak heap;
  for (auto _ : state) {
    heap.start();
    DiscardingSink sink;
    effect::store::encode_raster(stream_of(picture), sink);
    benchmark::DoNotOptimize(sink.checksum_);
    heap.stop();
  }
  report_stream(state, picture);
  state.counters["runs"] = static_cast<double>(effect::store::count_runs(stream_of(picture)));
  heap.report(state);
}

void BM_Decode(benchmark::State& state) {
  const Bitmap24 picture = form_picture(static_cast<Detail>(state.range(0)));
  const std::vector<std::uint8_t> file = effect::store::encode_raster_file(stream_of(picture));
  Bitmap24 decoded(form_width, form_height);
  HeapPeak heap;
  for (auto _ : state) {
    heap.start();
    effect::store::decode_raster_file(file, {decoded.data(), decoded.size_bytes()});
    benchmark::ClobberMemory();
    heap.stop();
  }
  if (!(decoded == picture)) state.SkipWithError("decoded other bytes");
  report_stream(state, picture);
  state.counters["file_bytes"] = static_cast<double>(file.size());
  heap.report(state);
}

// A private temporary directory as $TMPDIR and a headless screen showing the picture.
class StoredPairScene {
 public:
  explicit StoredPairScene(const Bitmap24& picture)
      : display_(platform::make_headless_display(form_width, form_height)), form_(nullptr) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "twirlix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    ::setenv("TMPDIR", dir_.c_str(), 1);
    display_.display().write(0, 0, picture);
    form_.SetBounds(0, 0, form_width, form_height);
  }
  ~StoredPairScene() {
    if (previous_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", previous_.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  host::TForm& form() { return form_; }
  std::string temp_dir() const { return dir_ + "/"; }
  std::uintmax_t raster_bytes() const { return std::filesystem::file_size(dir_ + "/Rastr.rrr"); }

 private:
  platform::DisplayScope display_;
  host::TForm form_;
  std::string dir_;
  std::string previous_;
};

void BM_WriteRastr(benchmark::State& state) {
  const Bitmap24 picture = form_picture(static_cast<Detail>(state.range(0)));
  StoredPairScene scene(picture);
  HeapPeak heap;
  for (auto _ : state) {
    TTwirlix twirlix(&scene.form());  // a fresh component: EffectDone is false
    heap.start();
    twirlix.Write_Rastr();
    heap.stop();
  }
  report_stream(state, picture);
  state.counters["file_bytes"] = static_cast<double>(scene.raster_bytes());
  heap.report(state);
}

void BM_ReadStored(benchmark::State& state) {
  const Bitmap24 picture = form_picture(static_cast<Detail>(state.range(0)));
  StoredPairScene scene(picture);
  TTwirlix(&scene.form()).Write_Rastr();
  Bitmap24 decoded(form_width, form_height);
  HeapPeak heap;
  for (auto _ : state) {
    heap.start();
    std::optional<effect::store::PairReader> reader = effect::store::PairReader::open(
        scene.temp_dir(), "Rastr.rrr", "Size.sss", form_width, form_height);
    if (!reader) {
      state.SkipWithError("no stored image");
      break;
    }
    reader->decode(decoded);
    reader.reset();
    heap.stop();
  }
  report_stream(state, picture);
  heap.report(state);
}

}  // namespace

BENCHMARK(BM_Encode)->ArgName("detailed")->Arg(flat)->Arg(detailed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->ArgName("detailed")->Arg(flat)->Arg(detailed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRastr)
    ->ArgName("detailed")
    ->Arg(flat)
    ->Arg(detailed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStored)
    ->ArgName("detailed")
    ->Arg(flat)
    ->Arg(detailed)
    ->Unit(benchmark::kMillisecond);

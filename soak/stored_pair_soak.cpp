// The stored pair under load, as a report rather than a timed test.
//
//   lifecycles  one process plays a form's whole life many times: a first showing at a size other
//               than the stored one (nothing plays, the close stores the pair), then a second
//               showing that plays the opening and the closing from it. After every public method
//               the live handles must be exactly the held picture's (none, or one context and one
//               section), and none once the component is gone; the resident memory is sampled
//               along the way and must stay flat.
//   processes   N processes share one store for M rounds, half of them with a form of 100 × 60
//               and half with one of 60 × 100: the same byte count, so a raster of one under the
//               size of the other reads without complaint and only the pixels tell. In each
//               round every process stores its own picture (each different noise, so that a
//               raster takes many writes), then opens a fresh component, which must play frames
//               from one whole picture of its form's shape, or find none when the other shape is
//               stored: every opening and closing frame equals the frame one such picture alone
//               gives. Beside them, writers are killed (SIGKILL) at random moments, K in all. At
//               the end the pair in the store must be one whole picture, and after a last write
//               no other file may be left beside it.
//
//   soak_stored_pair [--lifecycles N] [--processes N] [--rounds M] [--kills K]
//                    (defaults 1000, 4, 40, 40)
// Exit status 0 when every check held, 1 otherwise.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/section_transfer.h"
#include "effect/store/pair_reader.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/layer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int lifecycles = 1000;
  int processes = 4;
  int rounds = 40;
  int kills = 40;
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (value < 0) return std::nullopt;
    if (name == "--lifecycles") {
      options.lifecycles = value;
    } else if (name == "--processes") {
      options.processes = value;
    } else if (name == "--rounds") {
      options.rounds = value;
    } else if (name == "--kills") {
      options.kills = value;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0) return std::nullopt;
  return options;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A fresh private directory for a store, removed at the end.
class StoreDir {
 public:
  StoreDir() {
    std::string pattern = (fs::temp_directory_path() / "twirlix-soak-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~StoreDir() {
    if (owner_ != ::getpid()) return;  // a forked child leaves the store to its parent
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  StoreDir(const StoreDir&) = delete;
  StoreDir& operator=(const StoreDir&) = delete;
  const fs::path& path() const { return path_; }
  bool made() const { return !path_.empty(); }

 private:
  fs::path path_;
  pid_t owner_ = ::getpid();
};

// TMPDIR for the components made while it lives (their TempDir is taken at construction); then
// what it was.
class TmpDir {
 public:
  explicit TmpDir(const fs::path& dir) {
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDir() {
    if (previous_)
      ::setenv("TMPDIR", previous_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TmpDir(const TmpDir&) = delete;
  TmpDir& operator=(const TmpDir&) = delete;

 private:
  std::optional<std::string> previous_;
};

platform::Surface noise(int width, int height, unsigned seed) {
  platform::Surface s(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(
          x, y,
          platform::Color{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                          static_cast<std::uint8_t>(random())});
  return s;
}

std::uint64_t fingerprint(const platform::Surface& s) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (std::size_t i = 0; i < s.size_bytes(); ++i) hash = (hash ^ s.data()[i]) * 1099511628211ull;
  return hash;
}

void tune(TTwirlix& t, int first_width) {
  t.SetWdminCreate(static_cast<std::uint16_t>(first_width));
  t.SetDobwdCreate(first_width);
  t.SetDobygCreate(0.3);
  t.SetWdminClose(static_cast<std::uint16_t>(first_width));
  t.SetDobwdClose(first_width);
  t.SetDobygClose(0.3);
}

// ---- lifecycles in one process

struct LifecycleReport {
  int methods = 0;
  int unexpected_handles = 0;
  int openings_played = 0;
  int closings_played = 0;
  long resident_early = 0;
  long resident_late = 0;
  long resident_peak = 0;
  double seconds = 0;
};

LifecycleReport run_lifecycles(int count) {
  LifecycleReport report;
  StoreDir store;
  const TmpDir tmpdir(store.path());
  platform::RecordingClock clock;  // pauses recorded, not slept
  const platform::SleepClockScope clock_scope(clock);
  const platform::DisplayScope display(platform::make_headless_display(noise(320, 240, 7)));
  const platform::Surface pictures[] = {noise(96, 64, 1), noise(64, 96, 2)};

  const auto check = [&](const TTwirlix* t) {
    ++report.methods;
    const bool held = t != nullptr && t->image_held();
    const platform::LiveHandles expected =
        held ? platform::LiveHandles{1, 1, 0} : platform::LiveHandles{0, 0, 0};
    if (platform::live_handles() != expected) ++report.unexpected_handles;
  };

  const Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) {
    // Sizes take turns, so every first showing finds the other size stored and stores anew.
    const platform::Surface& picture = pictures[i % 2];
    {
      host::TForm form(nullptr);
      form.SetBounds(40 + i % 7, 30 + i % 5, picture.width(), picture.height());
      form.SetPicture(picture);
      TTwirlix t(&form);
      tune(t, 8);
      int frames = 0;
      t.set_frame_listener([&](const effect::FrameEvent&) { ++frames; });
      for (int showing = 0; showing < 2; ++showing) {
        t.Rotate_Create();
        check(&t);
        if (showing == 1 && frames > 0) ++report.openings_played;
        form.Show();
        t.Rotate_Resize();
        check(&t);
        frames = 0;
        t.Rotate_Closes();
        check(&t);
        if (showing == 1 && frames > 0) ++report.closings_played;
        frames = 0;
      }
    }
    check(nullptr);
    if (i == std::min(count - 1, 9)) report.resident_early = resident_kib();
    report.resident_peak = std::max(report.resident_peak, resident_kib());
  }
  report.resident_late = resident_kib();
  report.seconds = seconds_since(start);
  return report;
}

// ---- processes on one store

// Two shapes with the same byte count (stride 300 × 60 = stride 180 × 100 = 18 000).
struct Shape {
  int width, height;
};
constexpr Shape kShapes[] = {{100, 60}, {60, 100}};
constexpr int kScreenWidth = 160, kScreenHeight = 140;
constexpr int kLeft = 20, kTop = 15;

platform::Surface soak_desktop() {
  platform::Surface desktop(kScreenWidth, kScreenHeight);
  desktop.fill(platform::Color{0x40, 0x50, 0x60});
  return desktop;
}

// The frames one opening and closing draw from a picture, as fingerprints of the whole screen.
struct Showing {
  std::vector<std::uint64_t> frames;
  std::uint64_t held = 0;  // the picture the opening kept for the closing
};

std::uint64_t held_picture(const TTwirlix& t) {
  if (!t.image_held()) return 0;
  // The held section is selected into its context; a copy through a context of our own reads it.
  platform::Surface copy(t.image_width(), t.image_height());
  const platform::HDC screen = platform::GetDC(nullptr);
  const platform::HDC dc = platform::CreateCompatibleDC(screen);
  const platform::HBITMAP section = effect::make_section(dc, t.image_width(), t.image_height());
  platform::SelectObject(dc, section);
  platform::BitBlt(dc, 0, 0, t.image_width(), t.image_height(), t.image_dc(), 0, 0,
                   platform::srccopy);
  platform::DeleteDC(dc);
  effect::Bitmap24 rows(t.image_width(), t.image_height());
  effect::read_rows(screen, section, rows);
  platform::DeleteObject(section);
  platform::ReleaseDC(nullptr, screen);
  std::memcpy(copy.data(), rows.data(), std::min(copy.size_bytes(), rows.size_bytes()));
  return fingerprint(copy);
}

// Stores `picture` with a first component, then plays a second showing from whatever the store
// holds then.
Showing store_and_show(const platform::Surface& picture) {
  Showing showing;
  const platform::DisplayScope display(platform::make_headless_display(soak_desktop()));
  host::TForm form(nullptr);
  form.SetBounds(kLeft, kTop, picture.width(), picture.height());
  form.SetPicture(picture);
  form.Show();
  TTwirlix(&form).Write_Rastr();
  form.Hide();

  TTwirlix t(&form);
  tune(t, 20);
  t.set_frame_listener([&](const effect::FrameEvent& e) {
    if (e.drawn) showing.frames.push_back(fingerprint(platform::current_display().snapshot()));
  });
  t.Rotate_Create();
  showing.held = held_picture(t);
  // The form stays hidden, so that the closing plays over the desktop whichever picture it holds.
  t.Rotate_Close();
  return showing;
}

struct RunCheck {
  int runs = 0;
  int frames = 0;
  int mixed = 0;    // frames or picture from no single whole picture of the form's shape
  int nothing = 0;  // no picture of the form's shape found: the other shape's was stored
  int leaked = 0;   // handles left after a run
};

// One child's rounds; the counts go to the parent through `out`.
RunCheck child_rounds(int index, int rounds, const std::vector<platform::Surface>& pictures,
                      const std::vector<Showing>& expected) {
  RunCheck check;
  const platform::Surface& own = pictures[static_cast<std::size_t>(index)];
  for (int round = 0; round < rounds; ++round) {
    const Showing got = store_and_show(own);
    ++check.runs;
    check.frames += static_cast<int>(got.frames.size());
    if (platform::live_handles() != platform::LiveHandles{}) ++check.leaked;
    if (got.held == 0) {
      ++check.nothing;
      continue;
    }
    bool whole = false;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      if (pictures[k].width() != own.width()) continue;  // only a picture of this shape is right
      whole = whole || (got.held == expected[k].held && got.frames == expected[k].frames);
    }
    if (!whole) ++check.mixed;
  }
  return check;
}

// Writers killed at random moments: each stores pictures of its shape until SIGKILL comes after
// 0 to 15 ms, in the middle of a write as often as not. Runs in a process of its own.
void kill_writers(int kills, const std::vector<platform::Surface>& pictures) {
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  for (int k = 0; k < kills; ++k) {
    const platform::Surface& picture = pictures[static_cast<std::size_t>(k) % pictures.size()];
    const pid_t victim = ::fork();
    if (victim == 0) {
      for (;;) {
        const platform::DisplayScope display(platform::make_headless_display(soak_desktop()));
        host::TForm form(nullptr);
        form.SetBounds(kLeft, kTop, picture.width(), picture.height());
        form.SetPicture(picture);
        form.Show();
        TTwirlix(&form).Write_Rastr();
      }
    }
    if (victim < 0) continue;
    ::usleep(static_cast<useconds_t>(random() % 15000));
    ::kill(victim, SIGKILL);
    ::waitpid(victim, nullptr, 0);
  }
}

struct ProcessReport {
  RunCheck total;
  int failed_children = 0;
  bool final_pair_whole = false;
  int temporary_files_left = 0;
  double seconds = 0;
};

// The pair left in the store decodes exactly to one of the pictures as stored, at its shape.
bool pair_is_one_picture(const fs::path& store, const std::vector<platform::Surface>& pictures) {
  for (const Shape& shape : kShapes) {
    std::optional<effect::store::PairReader> reader = effect::store::PairReader::open(
        store.string() + "/", "Rastr.rrr", "Size.sss", shape.width, shape.height);
    if (!reader) continue;
    effect::Bitmap24 decoded(shape.width, shape.height);
    reader->decode(decoded);
    for (const platform::Surface& picture : pictures) {
      if (picture.width() != shape.width) continue;
      // The scan-line window leaves the bottom row out of every stored picture.
      effect::Bitmap24 expected(shape.width, shape.height);
      std::memcpy(expected.data(), picture.data(),
                  expected.stride() * static_cast<std::size_t>(shape.height - 1));
      if (decoded == expected) return true;
    }
    return false;
  }
  return false;
}

ProcessReport run_processes(int processes, int rounds, int kills) {
  ProcessReport report;
  StoreDir store;
  const TmpDir tmpdir(store.path());
  platform::RecordingClock clock;
  const platform::SleepClockScope clock_scope(clock);

  std::vector<platform::Surface> pictures;
  for (int k = 0; k < std::max(processes, 2); ++k) {
    const Shape& shape = kShapes[k % 2];
    pictures.push_back(noise(shape.width, shape.height, 100 + static_cast<unsigned>(k)));
  }
  // What each picture gives alone, worked out before anyone shares the store.
  std::vector<Showing> expected;
  {
    StoreDir alone;
    const TmpDir alone_dir(alone.path());
    for (const platform::Surface& picture : pictures) expected.push_back(store_and_show(picture));
  }

  const Clock::time_point start = Clock::now();
  std::vector<std::pair<pid_t, int>> children;  // pid, read end of its pipe
  for (int k = 0; k < processes; ++k) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
      ++report.failed_children;
      continue;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe_ends[0]);
      const RunCheck check = child_rounds(k, rounds, pictures, expected);
      const bool sent = ::write(pipe_ends[1], &check, sizeof check) == sizeof check;
      ::_exit(sent ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    if (pid < 0) {
      ::close(pipe_ends[0]);
      ++report.failed_children;
      continue;
    }
    children.push_back({pid, pipe_ends[0]});
  }
  const pid_t killer = ::fork();
  if (killer == 0) {
    kill_writers(kills, pictures);
    ::_exit(0);
  }
  for (const auto& [pid, from_child] : children) {
    RunCheck check;
    const bool got = ::read(from_child, &check, sizeof check) == sizeof check;
    ::close(from_child);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++report.failed_children;
      continue;
    }
    report.total.runs += check.runs;
    report.total.frames += check.frames;
    report.total.mixed += check.mixed;
    report.total.nothing += check.nothing;
    report.total.leaked += check.leaked;
  }
  int killer_status = 0;
  if (killer < 0 || ::waitpid(killer, &killer_status, 0) != killer || !WIFEXITED(killer_status) ||
      WEXITSTATUS(killer_status) != 0)
    ++report.failed_children;
  report.seconds = seconds_since(start);

  // A reader first rolls back what a killed writer left half-made.
  report.final_pair_whole = pair_is_one_picture(store.path(), pictures);
  // What killed writers staged is removed by the next writer.
  store_and_show(pictures.front());
  for (const fs::directory_entry& entry : fs::directory_iterator(store.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "Rastr.rrr" && name != "Size.sss") ++report.temporary_files_left;
  }
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--lifecycles N] [--processes N] [--rounds M] [--kills K]\n",
                 argv[0]);
    return 2;
  }
  bool ok = true;

  const LifecycleReport life = run_lifecycles(options->lifecycles);
  // A picture buffer lost per lifecycle would add 18 KiB each; allocator slack stays far below.
  constexpr long kFlatKib = 1024;
  const bool life_ok =
      life.unexpected_handles == 0 && platform::live_handles() == platform::LiveHandles{} &&
      life.openings_played == options->lifecycles && life.closings_played == options->lifecycles &&
      life.resident_late - life.resident_early < kFlatKib;
  ok = ok && life_ok;
  std::printf("lifecycles  %d in one process, %.2f s (%.2f ms each)\n", options->lifecycles,
              life.seconds,
              options->lifecycles > 0 ? 1000 * life.seconds / options->lifecycles : 0);
  std::printf("  public methods checked   %d, live handles other than the held picture's: %d\n",
              life.methods, life.unexpected_handles);
  std::printf("  effects played           %d openings, %d closings\n", life.openings_played,
              life.closings_played);
  std::printf(
      "  resident memory          %ld KiB after 10, %ld KiB at the end (%+ld KiB), peak "
      "%ld KiB\n",
      life.resident_early, life.resident_late, life.resident_late - life.resident_early,
      life.resident_peak);

  const ProcessReport shared = run_processes(options->processes, options->rounds, options->kills);
  const bool shared_ok = shared.failed_children == 0 && shared.total.mixed == 0 &&
                         shared.total.leaked == 0 && shared.final_pair_whole &&
                         shared.temporary_files_left == 0;
  ok = ok && shared_ok;
  std::printf(
      "processes   %d on one store (100x60 and 60x100 forms), %d rounds each, %d writers "
      "killed, %.2f s\n",
      options->processes, options->rounds, options->kills, shared.seconds);
  std::printf("  runs                     %d, frames compared %d\n", shared.total.runs,
              shared.total.frames);
  std::printf(
      "  runs from no single whole picture of their shape: %d, finding the other shape's: %d, "
      "leaving handles: %d, failed processes: %d\n",
      shared.total.mixed, shared.total.nothing, shared.total.leaked, shared.failed_children);
  std::printf("  pair left in the store   %s, other files beside it after a last write: %d\n",
              shared.final_pair_whole ? "one whole picture" : "NOT one whole picture",
              shared.temporary_files_left);
  std::printf("%s\n", ok ? "soak: every check held" : "soak: FAILED");
  return ok ? 0 : 1;
}

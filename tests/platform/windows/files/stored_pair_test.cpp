// The stored pair on Windows changes as one: a writer killed at random moments (TerminateProcess,
// the Windows kill -9), or two writers at once, always leave a reader the old pair or the new one,
// each decoding whole; a change cut off after its journal was written is finished by the next
// comer, one cut off before it is removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "effect/store/pair_reader.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/size_file.h"
#include "platform/stored_pair.h"
#include "platform/win32.h"
#include "tests/platform/windows/files/fixtures/pair_pictures.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using pair_pictures::Picture;

enum class Seen { none, first, second, damaged };

const char* name_of(Seen seen) {
  switch (seen) {
    case Seen::none:
      return "no pair";
    case Seen::first:
      return "the first picture";
    case Seen::second:
      return "the second picture";
    case Seen::damaged:
      return "a pair that does not decode whole";
  }
  return "?";
}

// What a reader finds in the store, reading as the opening effect does. Each try at a size takes
// the store's read lock only for itself, so a writer could change the pair between the try at the
// first size and the one at the second, and a whole pair would look like neither: the store is
// held for reading across both tries, so that neither means a mixed pair.
Seen read_pair(const std::string& store) {
  const platform::PairRead hold(store);
  if (!hold.locked()) return Seen::none;
  if (!fs::exists(store + "\\Rastr.rrr") && !fs::exists(store + "\\Size.sss")) return Seen::none;
  for (const Picture& p : {pair_pictures::first, pair_pictures::second}) {
    std::optional<effect::store::PairReader> reader =
        effect::store::PairReader::open(store + "\\", "Rastr.rrr", "Size.sss", p.width, p.height);
    if (!reader) continue;
    effect::Bitmap24 pixels(p.width, p.height);
    reader->decode(pixels);  // as the records stand: a damaged pair shows as another picture
    const effect::Bitmap24 expected = pair_pictures::draw(p);
    if (!std::equal(pixels.data(), pixels.data() + pixels.size_bytes(), expected.data()))
      return Seen::damaged;
    return p.seed == pair_pictures::first.seed ? Seen::first : Seen::second;
  }
  return Seen::damaged;  // files there, but of neither size: a mixed pair
}

std::wstring writer_program() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (fs::path(std::wstring(self, length)).parent_path() / L"pair_writer.exe").wstring();
}

struct Child {
  PROCESS_INFORMATION process{};
  explicit operator bool() const { return process.hProcess != nullptr; }
  ~Child() {
    if (process.hProcess != nullptr) {
      ::TerminateProcess(process.hProcess, 9);
      ::WaitForSingleObject(process.hProcess, 10000);
      ::CloseHandle(process.hProcess);
    }
    if (process.hThread != nullptr) ::CloseHandle(process.hThread);
  }
  // Killed at once, as kill -9 does; returns once it is gone.
  void kill() {
    ::TerminateProcess(process.hProcess, 9);
    ::WaitForSingleObject(process.hProcess, 10000);
  }
  DWORD wait() {
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return code;
  }
};

Child start_writer(const std::string& store, const std::string& which, int count) {
  std::wstring line = L"\"" + writer_program() + L"\" \"" + fs::path(store).wstring() + L"\" " +
                      fs::path(which).wstring() + L" " + std::to_wstring(count);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  Child child;
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child.process))
    child.process = {};
  return child;
}

class WinStoredPair : public ::testing::Test {
 protected:
  test_support::ScratchDir dir_;
};

// Six of six random kills once left a pair that did not decode whole.
TEST_F(WinStoredPair, AWriterKilledAtRandomMomentsLeavesAWholePair) {
  {
    Child first = start_writer(dir_.path(), "first", 1);
    ASSERT_TRUE(first) << "cannot start " << fs::path(writer_program()).string();
    ASSERT_EQ(first.wait(), 0u);
  }
  ASSERT_EQ(read_pair(dir_.path()), Seen::first);
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> pause_ms(0, 120);
  int seen[4] = {};
  for (int round = 0; round < 24; ++round) {
    Child writer = start_writer(dir_.path(), "both", -1);
    ASSERT_TRUE(writer);
    const int pause = pause_ms(random);
    ::Sleep(static_cast<DWORD>(pause));
    writer.kill();
    const Seen found = read_pair(dir_.path());
    ++seen[static_cast<int>(found)];
    EXPECT_TRUE(found == Seen::first || found == Seen::second)
        << "killed after " << pause << " ms: " << name_of(found);
  }
  std::printf("after 24 kills: %d first, %d second\n", seen[1], seen[2]);
}

// Two writers at once once gave a reader a picture mixed from both.
TEST_F(WinStoredPair, TwoWritersAtOnceNeverGiveAReaderAMixedPair) {
  Child first = start_writer(dir_.path(), "first", 30);
  Child second = start_writer(dir_.path(), "second", 30);
  ASSERT_TRUE(first && second);
  int reads = 0;
  for (int i = 0; i < 60; ++i, ++reads) {
    const Seen found = read_pair(dir_.path());
    EXPECT_NE(found, Seen::damaged) << "read " << i;
    ::Sleep(5);
  }
  EXPECT_EQ(first.wait(), 0u);
  EXPECT_EQ(second.wait(), 0u);
  const Seen last = read_pair(dir_.path());
  EXPECT_TRUE(last == Seen::first || last == Seen::second) << name_of(last);
}

// The store's own directory, as a cut-off change leaves it.
std::string pair_dir(const test_support::ScratchDir& dir) {
  return dir.file(".twirlix-pair");
}

TEST_F(WinStoredPair, AChangeCutOffAfterItsJournalIsFinishedAndOneCutOffBeforeIsRemoved) {
  {
    Child writer = start_writer(dir_.path(), "first", 1);
    ASSERT_EQ(writer.wait(), 0u);
  }
  ASSERT_TRUE(fs::is_directory(pair_dir(dir_)));
  // Cut off before its journal: staged files only. The old pair stays, the files go.
  test_support::write_file(pair_dir(dir_) + "\\staged-0", "cut short");
  EXPECT_EQ(read_pair(dir_.path()), Seen::first);
  {
    platform::PairChange change(dir_.path());
    ASSERT_TRUE(change.lock());
  }
  EXPECT_FALSE(fs::exists(pair_dir(dir_) + "\\staged-0"));

  // Cut off after its journal, with the size file already in place and the raster file moved
  // aside but its successor still staged: the reader finishes the change and finds the new pair.
  const effect::Bitmap24 second = pair_pictures::draw(pair_pictures::second);
  const std::vector<std::uint8_t> second_raster =
      effect::store::encode_raster_file({second.data(), second.size_bytes()});
  const auto second_size =
      effect::store::size_file_bytes(pair_pictures::second.width, pair_pictures::second.height);
  const std::string staged = pair_dir(dir_) + "\\staged-0";
  test_support::write_file(staged, second_raster);
  fs::rename(dir_.file("Rastr.rrr"), pair_dir(dir_) + "\\old-0");
  test_support::write_file(dir_.file("Size.sss"),
                           std::vector<std::uint8_t>(second_size.begin(), second_size.end()));
  const std::wstring journal =
      fs::path(staged).wstring() + L'\t' + fs::path(dir_.file("Rastr.rrr")).wstring() + L'\n';
  test_support::write_file(
      pair_dir(dir_) + "\\journal",
      std::string(reinterpret_cast<const char*>(journal.data()), journal.size() * sizeof(wchar_t)));
  EXPECT_EQ(read_pair(dir_.path()), Seen::second);
  EXPECT_FALSE(fs::exists(pair_dir(dir_) + "\\journal"));
  EXPECT_FALSE(fs::exists(pair_dir(dir_) + "\\old-0"));
}

}  // namespace

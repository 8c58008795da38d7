// The three package DLLs under the real Windows loader: each loads through LoadLibrary into a host
// of its generation and puts exactly one item, TTwirlix, on the page "NewComponent", and the
// resources windres compiled into it are the ones its information table carries, read back with
// the system's own FindResource, LoadResource and GetFileVersionInfo. This program links the host
// as TwirlixHost.dll, the DLL the packages import, so both sides share one registry and palette.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/objects/class_registry.h"
#include "host/packages/package_loader.h"
#include "host/packages/palette.h"
#include "platform/win32.h"
#include "tests/support/scratch_dir.h"

namespace {

using ::testing::HasSubstr;

// The packages are looked for beside the test program, so the current directory does not matter.
std::filesystem::path program_directory() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

std::filesystem::path package_file(int generation) {
  return program_directory() / ("PacTwirlixD" + std::to_string(generation) + ".dll");
}

// A span has no equality operator; as vectors the two sides can be compared, and printed when they
// differ.
std::vector<unsigned char> bytes_of(std::span<const unsigned char> bytes) {
  return {bytes.begin(), bytes.end()};
}

// A resource of a loaded module through the system's own lookup; empty when there is none.
std::vector<unsigned char> system_resource(HMODULE module, const wchar_t* type,
                                           const wchar_t* name) {
  // FindResourceW takes the name before the type, the other way round from this helper.
  const HRSRC found = ::FindResourceW(module, name, type);
  if (found == nullptr) return {};
  // The memory belongs to the module and is not freed here; the returned copy stays valid after
  // the module is unloaded.
  const HGLOBAL loaded = ::LoadResource(module, found);
  const auto* data = static_cast<const unsigned char*>(::LockResource(loaded));
  if (data == nullptr) return {};
  return {data, data + ::SizeofResource(module, found)};
}

// Holds a file's version block and looks values up in it. The pointers that query returns point
// into the block, so they are good only while this object lives and the block is unchanged.
struct FileVersion {
  std::vector<unsigned char> block;

  explicit FileVersion(const std::filesystem::path& file) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.wstring().c_str(), &ignored);
    block.resize(size);
    // The size is tested first, so a file without version information is not read. Both failures
    // leave the block empty, which query takes as nothing to find.
    if (size == 0 || !::GetFileVersionInfoW(file.wstring().c_str(), 0, size, block.data()))
      block.clear();
  }
  // The caller must choose T to suit the path: VS_FIXEDFILEINFO for the root, WORD for the
  // translations, a UTF-16 character for a string. The cast does not check it.
  template <class T>
  const T* query(const wchar_t* path) {
    void* value = nullptr;
    UINT length = 0;
    if (block.empty() || !::VerQueryValueW(block.data(), path, &value, &length)) return nullptr;
    return static_cast<const T*>(value);
  }
  // The "(none)" keeps a missing string apart from one that is present but empty, as CompanyName
  // is expected to be.
  std::u16string text(const wchar_t* path) {
    const auto* value = query<char16_t>(path);
    return value != nullptr ? std::u16string(value) : std::u16string(u"(none)");
  }
};

class PackageDll : public ::testing::TestWithParam<int> {};

// Follows one package through its whole life: loaded, registered, compared with what the system
// reads from the same module, then unloaded with nothing left in registry, palette or process.
TEST_P(PackageDll, PutsOneTTwirlixOnTheNewComponentPageWithItsResources) {
  const int generation = GetParam();
  host::PackageLoader loader(generation);
  const host::LoadedPackage& package = loader.load(package_file(generation));

  EXPECT_EQ(package.name(), "PacTwirlixD" + std::to_string(generation));
  // Must stop the test here when it fails, because front() on an empty list is undefined.
  ASSERT_EQ(package.classes().size(), 1u);
  const host::TClass twirlix = package.classes().front();
  EXPECT_EQ(twirlix->name, "TTwirlix");
  EXPECT_EQ(host::find_class("TTwirlix"), twirlix) << "one registry for the host and the package";
  const host::PalettePage* page = host::palette().find_page("NewComponent");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->classes, std::vector<host::TClass>{twirlix});
  // A u8 literal is made of char8_t in C++20, so the cast is needed to compare it with a
  // description held as plain UTF-8 chars.
  EXPECT_EQ(package.description(), reinterpret_cast<const char*>(u8"Компонент TTwirlix"));

  // GetModuleHandleW adds no reference to the module. There is nothing to free, and this handle
  // cannot keep the DLL loaded past the unload below.
  const HMODULE module = ::GetModuleHandleW(package.file().wstring().c_str());
  ASSERT_NE(module, nullptr);
  const std::optional<host::ResourceBytes> bitmap = loader.palette_bitmap(twirlix);
  ASSERT_TRUE(bitmap.has_value());
  // A bitmap resource is stored without its BITMAPFILEHEADER, so it can equal the table's DIB byte
  // for byte.
  EXPECT_EQ(system_resource(module, MAKEINTRESOURCEW(2), L"TTWIRLIX"), bytes_of(*bitmap))
      << "the windres bitmap is the table's DIB";
  const auto description = package.find_resource("RCDATA", "DESCRIPTION");
  ASSERT_TRUE(description.has_value());
  EXPECT_EQ(system_resource(module, MAKEINTRESOURCEW(10), L"DESCRIPTION"), bytes_of(*description));

  FileVersion version(package.file());
  const auto* fixed = version.query<VS_FIXEDFILEINFO>(L"\\");
  ASSERT_NE(fixed, nullptr) << "no version resource";
  // The high word is the major number and the low word the minor: 0x00010000 is 1.0, and the zero
  // in the LS half adds .0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileType, DWORD{VFT_DLL});
  const auto* translation = version.query<WORD>(L"\\VarFileInfo\\Translation");
  ASSERT_NE(translation, nullptr);
  // The translation is a pair of words, the language first and then the code page.
  EXPECT_EQ(translation[0], 0x0419);
  EXPECT_EQ(translation[1], 1251);
  EXPECT_EQ(version.text(L"\\StringFileInfo\\041904E3\\FileVersion"), u"1.0.0.0");
  EXPECT_EQ(version.text(L"\\StringFileInfo\\041904E3\\CompanyName"), u"");

  // From here the class pointer and the package reference must not be used; the checks below go by
  // name and path.
  loader.unload(package.name());
  EXPECT_EQ(host::find_class("TTwirlix"), nullptr);
  EXPECT_EQ(host::palette().find_page("NewComponent"), nullptr);
  // The system returns null only once the last reference to the module is gone, so this also shows
  // that the loader held no second one.
  EXPECT_EQ(::GetModuleHandleW(package_file(generation).wstring().c_str()), nullptr)
      << "FreeLibrary takes the package out of the process";
}

// The generator names the cases D5, D6 and D7, so a failure tells which generation it was.
INSTANTIATE_TEST_SUITE_P(Generations, PackageDll, ::testing::Values(5, 6, 7),
                         [](const auto& generation) {
                           return "D" + std::to_string(generation.param);
                         });

// The host's generation is kept apart from the file, so that a sound package can be offered to the
// wrong host.
struct Refusal {
  const char* name;
  int host_generation;
  std::filesystem::path file;
  const char* reason;
};

// The first half of a package, as a copy that stopped half way leaves it.
std::filesystem::path cut_short_copy(const test_support::ScratchDir& dir) {
  // Binary mode on both sides matters: newline translation would alter the bytes, and the copy
  // would differ by more than its length.
  std::ifstream in(package_file(7), std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  const std::filesystem::path copy = dir.file("PacTwirlixD7.dll");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the path is handed to a loader.
  std::ofstream(copy, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  return copy;
}

// The reasons tell how far each file gets. The cut copy fails as a library, the foreign DLL and
// the program fail for not being packages, and the last is a real package whose required libraries
// do not suit a generation 5 host.
TEST(PackageDllLoader, RefusesWhatIsNoPackageOfThisHost) {
  const test_support::ScratchDir scratch;
  const Refusal refusals[] = {
      {"a package cut short", 7, cut_short_copy(scratch), "it is not a loadable library"},
      {"missing file", 7, program_directory() / "NoSuchPackage.dll", "there is no such file"},
      {"a DLL that is no package", 7, program_directory() / "libwinpthread-1.dll",
       "it is not a package"},
      {"not a library at all", 7, program_directory() / "test_package_windows.exe",
       "it is not a package"},
      {"another generation's package", 5, package_file(7), "requires rtl70 and vcl70"},
  };
  for (const Refusal& refusal : refusals) {
    // A new loader for each case, so the check for an empty list below speaks of this refusal
    // alone.
    host::PackageLoader loader(refusal.host_generation);
    try {
      loader.load(refusal.file);
      ADD_FAILURE() << refusal.name << ": loaded";
    } catch (const host::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(refusal.reason)) << refusal.name;
    }
    EXPECT_TRUE(loader.packages().empty()) << refusal.name;
  }
}

// The second load must throw without disturbing the first, which is still listed afterwards.
TEST(PackageDllLoader, RefusesAPackageLoadedAlready) {
  host::PackageLoader loader(7);
  loader.load(package_file(7));
  EXPECT_THROW(loader.load(package_file(7)), host::EPackageError);
  EXPECT_EQ(loader.packages().size(), 1u);
}

}  // namespace

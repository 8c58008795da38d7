// A program that hosts the packages of every generation, fifty times over: each time it loads a
// package, finds TTwirlix in the class registry it shares with the package (it links the host as
// TwirlixHost.dll), makes one through its class on a form of its own, sets it up through its
// published properties, plays a showing (the opening, then Rotate_Closes: the closing), frees
// the component, the form and the package. The first showing of each generation stores its
// picture; every later one must play both effects, which the library would otherwise say why
// not (a why-listener hears it). Its handles must be the same after the last round as after
// the second, and its memory may grow by a little at most. Exits 0 when all holds.
//
//   package_host [PACKAGE_DIR [ROUNDS]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <twirlix/host/objects/TForm.h>
#include <twirlix/host/objects/class_registry.h>
#include <twirlix/host/objects/published_property.h>
#include <twirlix/host/packages/package_loader.h>
#include <twirlix/platform/surface.h>
#include <twirlix/platform/why_report.h>

#include <windows.h>
// psapi.h after windows.h, whose types it uses.
#include <psapi.h>

namespace {

constexpr int rounds_default = 50;
constexpr SIZE_T memory_slack = 1 << 20;  // what the heap and the page cache may keep
constexpr std::uintptr_t highest_handle_probed = 1 << 16;

// What the process holds. Kernel handles are counted by asking about each handle value in turn,
// which works under Wine too, where GetProcessHandleCount says 0; GetGuiResources counts GDI and
// USER objects on Windows (Wine says 0). Memory is the working set, which Wine reports from the
// process's resident pages (its private usage is 0 there).
struct Usage {
  int handles = 0;
  DWORD gdi_objects = 0;
  DWORD user_objects = 0;
  SIZE_T memory = 0;
};

int kernel_handles() {
  int count = 0;
  for (std::uintptr_t value = 4; value < highest_handle_probed; value += 4) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

Usage usage_now() {
  Usage usage;
  const HANDLE self = ::GetCurrentProcess();
  usage.handles = kernel_handles();
  usage.gdi_objects = ::GetGuiResources(self, GR_GDIOBJECTS);
  usage.user_objects = ::GetGuiResources(self, GR_USEROBJECTS);
  PROCESS_MEMORY_COUNTERS memory{};
  if (::GetProcessMemoryInfo(self, &memory, sizeof memory)) usage.memory = memory.WorkingSetSize;
  return usage;
}

// A member function of the package's TTwirlix that takes nothing, called through its exported
// name: the package is loaded at run time, so nothing of it is linked. TTwirlix derives from
// TComponent alone, so the object's address is its TComponent's.
void call_member(HMODULE package, const char* mangled, host::TComponent& object) {
  const FARPROC address = ::GetProcAddress(package, mangled);
  if (address == nullptr)
    throw std::runtime_error(std::string("the package exports no ") + mangled);
  struct {
    FARPROC function;
    std::ptrdiff_t adjustment;
  } representation{address, 0};
  void (host::TComponent::*member)();
  static_assert(sizeof member == sizeof representation);
  std::memcpy(&member, &representation, sizeof member);
  (object.*member)();
}

void set_property(host::TComponent& object, std::string_view name, host::PropertyValue value) {
  const std::optional<host::PublishedProperty> property =
      host::find_published(object.ClassType(), name);
  if (!property) throw std::runtime_error("TTwirlix has no property " + std::string(name));
  property->set(object, value);
}

platform::Surface form_picture(int width, int height, int generation) {
  platform::Surface picture(width, height);
  picture.fill({static_cast<std::uint8_t>(40 * generation), 60, 200});
  for (int y = 6; y < 18; ++y)
    for (int x = 6; x < width / 2; ++x) picture.set_pixel(x, y, {240, 220, 20});
  return picture;
}

// One round for one generation; the number of reports of an effect that played nothing.
int play_once(const std::filesystem::path& directory, int generation) {
  host::PackageLoader loader(generation);
  const host::LoadedPackage& package =
      loader.load(directory / ("PacTwirlixD" + std::to_string(generation) + ".dll"));
  const host::TClass twirlix = host::find_class("TTwirlix");
  if (twirlix == nullptr || package.classes().size() != 1 || package.classes().front() != twirlix)
    throw std::runtime_error(package.name() + " registered no TTwirlix this host can see");

  int silent = 0;
  platform::set_why_listener([&](std::string_view) { ++silent; });
  {
    host::TForm form(nullptr);
    form.SetBounds(80 + 40 * generation, 60, 150, 110);
    form.SetPicture(form_picture(150, 110, generation));
    host::TComponent& twirl = twirlix->create(form);
    const std::string name = "TwirlixPackageHost" + std::to_string(generation);
    set_property(twirl, "FileNamerastr", name + ".rrr");
    set_property(twirl, "FileNamesize", name + ".sss");
    set_property(twirl, "WdminCreate", std::uint16_t{10});
    set_property(twirl, "DobwdCreate", std::int32_t{10});
    set_property(twirl, "WdminClose", std::uint16_t{10});
    set_property(twirl, "DobwdClose", std::int32_t{10});
    const HMODULE module = ::GetModuleHandleW(package.file().wstring().c_str());
    call_member(module, "_ZN8TTwirlix13Rotate_CreateEv", twirl);
    form.Show();
    call_member(module, "_ZN8TTwirlix13Rotate_ClosesEv", twirl);
  }  // the form frees the component
  platform::set_why_listener({});
  return silent;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path directory = argc > 1 ? argv[1] : TWIRLIX_PACKAGE_DIR;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : rounds_default;
  Usage second;
  try {
    for (int round = 1; round <= rounds; ++round) {
      for (const int generation : {7, 6, 5}) {
        const int silent = play_once(directory, generation);
        if (round > 1 && silent != 0) {
          std::printf("FAILED: round %d, generation %d: %s\n", round, generation,
                      platform::last_why().c_str());
          return 1;
        }
      }
      if (round == 2) second = usage_now();
    }
  } catch (const std::exception& error) {
    std::printf("FAILED: %s\n", error.what());
    return 1;
  }
  const Usage last = usage_now();
  std::printf(
      "%d rounds of 3 generations, from the second to the last: kernel handles %d -> %d, "
      "GDI objects %lu -> %lu, USER objects %lu -> %lu, working set %zu KiB -> %zu KiB\n",
      rounds, second.handles, last.handles, second.gdi_objects, last.gdi_objects,
      second.user_objects, last.user_objects, second.memory / 1024, last.memory / 1024);
  const bool flat = last.handles == second.handles && last.gdi_objects == second.gdi_objects &&
                    last.user_objects == second.user_objects &&
                    last.memory <= second.memory + memory_slack;
  std::printf("package-host: %s\n", flat ? "passed" : "FAILED: handles or memory grew");
  return flat ? 0 : 1;
}

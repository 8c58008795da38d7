// Scene: everything a render needs on the headless display, set up from the command line: the
// desktop (a PNG or the built-in sample desktop), the form with its picture at its place, the
// TTwirlix placed on it (from a form file or made fresh) with the property options assigned
// through its setters, and the store that holds its raster and size files.
//
// The form's size is the picture's size, --size for the built-in sample form, or the size a
// form file stores; two of them that disagree are a usage error, and so is a form larger than
// the desktop.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/objects/TForm.h"
#include "platform/display.h"
#include "tools/twirlix/commands/options.h"
#include "tools/twirlix/commands/property_options.h"
#include "tools/twirlix/inspect/store_directory.h"

class TTwirlix;

namespace tools::twirlix {

struct SceneOptions {
  std::optional<std::string> form_png;
  std::optional<Size> form_size;
  std::optional<std::string> desktop_png;
  std::optional<Size> screen_size;
  std::optional<Position> at;  // default: centred
  std::optional<std::string> form_file;
  std::optional<std::string> store;     // default: a private directory, removed at the end
  bool screen_fits_form = false;        // a sample desktop just big enough, the form at (0, 0)
  std::optional<std::uint64_t> window;  // another program's window for the form to adopt
  PropertyValues properties;
};

constexpr Size kDefaultFormSize{320, 240};
constexpr Size kDefaultScreenSize{640, 480};

// The options every scene takes, their parsing and their help.
std::vector<OptionRule> scene_option_rules();
SceneOptions read_scene_options(const ParsedArguments& arguments);
std::string scene_options_help();

class Scene {
 public:
  // On a headless display over the desktop the options give, or on `display` (a real screen,
  // whose desktop is what it shows; --desktop and --screen are then the caller's business).
  explicit Scene(const SceneOptions& options,
                 std::unique_ptr<platform::Display> display = nullptr);  // throws ToolError
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  platform::Display& display() { return display_->display(); }
  host::TForm& form() { return *form_; }
  TTwirlix& twirlix() { return *twirlix_; }
  const std::string& store_dir() const { return store_.temp_dir(); }

 private:
  void place_form(const SceneOptions& options, std::unique_ptr<platform::Display> display,
                  std::optional<Size> stored);
  void adopt_window(const SceneOptions& options, std::unique_ptr<platform::Display> display,
                    std::optional<Size> stored);

  StoreDirectory store_;
  std::unique_ptr<platform::DisplayScope> display_;
  std::unique_ptr<host::TForm> form_;
  TTwirlix* twirlix_ = nullptr;
};

}  // namespace tools::twirlix

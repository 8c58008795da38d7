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
#include "tools/common/command_line/arguments.h"
#include "tools/common/properties/property_options.h"
#include "tools/twirlix/inspect/store_directory.h"

class TTwirlix;

namespace tools::twirlix {

struct SceneOptions {
  std::optional<std::string> form_png;
  std::optional<tools::common::Size> form_size;
  std::optional<std::string> desktop_png;
  std::optional<tools::common::Size> screen_size;
  std::optional<tools::common::Position> at;  // default: centred
  std::optional<std::string> form_file;
  std::optional<std::string> store;     // default: a private directory, removed at the end
  bool screen_fits_form = false;        // a sample desktop just big enough, the form at (0, 0)
  std::optional<std::uint64_t> window;  // another program's window for the form to adopt
  std::string window_name;              // its id as the user gave it (0x1a00003, 27262979)
  tools::common::PropertyValues properties;
};

constexpr tools::common::Size kDefaultFormSize{320, 240};
constexpr tools::common::Size kDefaultScreenSize{640, 480};

// Where a scene plays: on the headless display over a desktop of the options' (render), or on a
// real screen, whose desktop is what it shows (play, which documents its own --desktop).
enum class ScreenKind { Headless, Real };

// The options every scene takes, their parsing and their help.
std::vector<tools::common::OptionRule> scene_option_rules();
SceneOptions read_scene_options(const tools::common::ParsedArguments& arguments);
std::string scene_options_help(ScreenKind screen);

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

  // Shows the form, painting its window.
  void show_form();
  // On the headless display, lets go of what the form's window shows while the window is hidden;
  // show_form() paints it again. Nothing on the screen changes.
  void forget_hidden_form_content();

 private:
  void place_form(const SceneOptions& options, std::unique_ptr<platform::Display> display,
                  std::optional<tools::common::Size> stored);
  void adopt_window(const SceneOptions& options, std::unique_ptr<platform::Display> display,
                    std::optional<tools::common::Size> stored);

  StoreDirectory store_;
  std::unique_ptr<platform::DisplayScope> display_;
  std::unique_ptr<host::TForm> form_;
  TTwirlix* twirlix_ = nullptr;
  bool paints_window_ = false;  // a window of the form's own on the headless display
  bool window_content_held_ = false;
};

}  // namespace tools::twirlix

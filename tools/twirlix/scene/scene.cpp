/*
 * Sets up what a render plays on and lets go of it at the end. read_scene_options turns the parsed
 * arguments into SceneOptions, and the Scene constructor works through these in a fixed order:
 * store, form, form file, display, component, property values. The form file is read before the
 * display is set up, because the size it stores can decide the form's size and must agree with any
 * other size given. Then either place_form puts the form on a display with a picture or painter,
 * or adopt_window ties it to an existing window. Options that conflict and input that cannot be
 * used end in a thrown ToolError.
 */
#include "tools/twirlix/scene/scene.h"

#include <utility>

#include "component/TTwirlix.h"
#include "component/twirlix_class.h"
#include "host/formfile/form_reader.h"
#include "host/objects/filer_error.h"
#include "tools/common/command_line/refusals.h"
#include "tools/common/png_io.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/scene/sample_desktop.h"
#include "tools/twirlix/scene/sample_form.h"

namespace tools::twirlix {
namespace {

// The rows below a form's rectangle that the effects' strip over its bottom edge reaches.
constexpr int kStripRows = 2;

std::string size_text(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The sample desktop is drawn again wherever the display recomposes it (when the form is shown
// or hidden, a few times a render) instead of being held beside the screen through the effects.
std::unique_ptr<platform::Display> sample_desktop_display(int width, int height) {
  return platform::make_headless_display(
      width, height, [width, height](platform::Surface& patch, int left, int top) {
        platform::Surface desktop = draw_sample_desktop(width, height);
        // A patch that covers the whole screen takes over the drawn surface, which saves a copy.
        if (left == 0 && top == 0 && patch.width() == width && patch.height() == height) {
          patch = std::move(desktop);
          return;
        }
        // (left, top) is the patch's place on the screen, so it is where reading starts in the
        // desktop: a 100x50 patch at (200, 300) gets columns 200 to 299 and rows 300 to 349.
        platform::copy_clipped(patch, 0, 0, patch.width(), patch.height(), desktop, left, top);
      });
}

// Used only when the scene makes its own display and screen_fits_form is off, so the clash of
// --desktop and --screen is refused only on that path.
std::unique_ptr<platform::Display> make_desktop_display(const SceneOptions& options) {
  if (options.desktop_png && options.screen_size) {
    throw tools::common::usage_error(
        "--desktop and --screen both give the screen's size; give one");
  }
  if (options.desktop_png) {
    return platform::make_headless_display(
        tools::common::read_png(*options.desktop_png, "desktop picture"));
  }
  const tools::common::Size size = options.screen_size.value_or(kDefaultScreenSize);
  return sample_desktop_display(size.width, size.height);
}

StoreDirectory make_store(const SceneOptions& options) {
  return options.store ? StoreDirectory::use(*options.store) : StoreDirectory::make_private();
}

// The one TTwirlix a form file places on its form.
TTwirlix& twirlix_on(host::TForm& form, const std::string& path) {
  TTwirlix* found = nullptr;
  int count = 0;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (auto* twirlix = dynamic_cast<TTwirlix*>(form.Components(i))) {
      // The first match is kept while the count runs on, so that the message can say how many
      // there are. Past the check below the count is exactly one, so found cannot be null.
      found = found ? found : twirlix;
      ++count;
    }
  }
  if (count != 1) {
    throw tools::common::failure("the form file '" + path + "' places " + std::to_string(count) +
                                 " TTwirlix components on its form; it should place one");
  }
  return *found;
}

// Reader errors leave here as tool failures that name the file. The component returned belongs to
// the form, so the reference is good only while the form lives.
TTwirlix& load_form_file(host::TForm& form, const std::string& path) {
  register_twirlix_class();
  try {
    tools::common::report_refused_values([&] { host::load_form_file(path, form); });
  } catch (const host::EFilerError& error) {
    throw tools::common::failure("cannot load the form file '" + path + "': " + error.what());
  }
  return twirlix_on(form, path);
}

// What the form shows, at the size the options agree on: the picture a PNG gives, held for the
// whole life, or the built-in sample form, which the form draws again each time it is painted
// (once a showing, much quicker than the effects' frames) instead of holding one more picture of
// itself through them.
struct FormLook {
  int width = 0;
  int height = 0;
  // Empty means the sample form is to be painted; otherwise width and height are the picture's
  // own.
  std::optional<platform::Surface> picture;
};

FormLook make_form_look(const SceneOptions& options, std::optional<tools::common::Size> stored) {
  if (options.form_png && options.form_size) {
    throw tools::common::usage_error("--form and --size both give the form's size; give one");
  }
  FormLook look;
  if (options.form_png) {
    look.picture = tools::common::read_png(*options.form_png, "form picture");
    look.width = look.picture->width();
    look.height = look.picture->height();
  } else {
    // The first size present wins: --size, then the form file's, then the default. With 400x300
    // stored and --size 320x240 this picks 320x240, which the comparison below then refuses;
    // without --size it picks 400x300 and passes.
    const tools::common::Size size = options.form_size.value_or(stored.value_or(kDefaultFormSize));
    look.width = size.width;
    look.height = size.height;
  }
  if (stored && (look.width != stored->width || look.height != stored->height)) {
    throw tools::common::usage_error(
        "the form file stores a form of " + size_text(stored->width, stored->height) +
        " but the form given is " + size_text(look.width, look.height));
  }
  return look;
}

void give_form_its_look(host::TForm& form, FormLook look) {
  if (look.picture) {
    form.SetPicture(std::move(*look.picture));
    return;
  }
  // The size is captured by value because look is gone by the time the form paints. The painter
  // ignores its two arguments and draws at this size.
  form.SetPainter([width = look.width, height = look.height](int, int) {
    return draw_sample_form(width, height);
  });
}

}  // namespace

std::vector<tools::common::OptionRule> scene_option_rules() {
  std::vector<tools::common::OptionRule> rules{{"form"}, {"size"},      {"desktop"}, {"screen"},
                                               {"at"},   {"form-file"}, {"store"}};
  for (tools::common::OptionRule& rule : tools::common::property_option_rules())
    rules.push_back(std::move(rule));
  return rules;
}

// Options not given stay empty instead of taking their defaults here, so later steps can tell a
// missing option from one that repeats the default.
SceneOptions read_scene_options(const tools::common::ParsedArguments& arguments) {
  SceneOptions options;
  options.form_png = arguments.value("form");
  if (auto text = arguments.value("size"))
    options.form_size = tools::common::parse_size(*text, "--size", tools::common::kMaxPictureSide);
  options.desktop_png = arguments.value("desktop");
  if (auto text = arguments.value("screen")) {
    options.screen_size =
        tools::common::parse_size(*text, "--screen", tools::common::kMaxPictureSide);
  }
  if (auto text = arguments.value("at")) options.at = tools::common::parse_position(*text, "--at");
  options.form_file = arguments.value("form-file");
  options.store = arguments.value("store");
  options.properties = tools::common::read_property_options(arguments);
  // The parsing above is given a limit for one side; this loop limits the area. Null stands for a
  // size not given. The product is taken as long long because two sides of 50000 make
  // 2,500,000,000, too much for a 32-bit int.
  for (const tools::common::Size* size : {options.form_size ? &*options.form_size : nullptr,
                                          options.screen_size ? &*options.screen_size : nullptr}) {
    if (size &&
        static_cast<long long>(size->width) * size->height > tools::common::kMaxPicturePixels) {
      throw tools::common::usage_error(size_text(size->width, size->height) + " is more than the " +
                                       std::to_string(tools::common::kMaxPicturePixels) +
                                       " pixels a picture may have");
    }
  }
  return options;
}

// The raw strings are printed with their spaces and line breaks as written. The default sizes in
// them repeat kDefaultFormSize and kDefaultScreenSize and must be changed together with those.
std::string scene_options_help(ScreenKind screen) {
  std::string text = R"(The form and the screen:
  --form PNG        the form's picture: its whole outer rectangle as the screen shows it
  --size WxH        the built-in sample form at this size (default 320x240)
)";
  if (screen == ScreenKind::Headless) {
    text += R"(  --desktop PNG     the desktop picture; its size is the screen's
  --screen WxH      the built-in sample desktop at this size (default 640x480)
)";
  }
  text += R"(  --at L,T          the form's top left corner on the screen (default: centred)
  --form-file FILE  a text form file holding the form and its TTwirlix; its stored values are
                    assigned through the setters, then the property options below
  --store DIR       the directory that holds the raster and size files, made when missing and
                    kept (default: a fresh private directory, removed at the end, and when
                    SIGINT, SIGTERM, SIGHUP or SIGPIPE ends the tool); no backslash in its path
)";
  return text;
}

Scene::Scene(const SceneOptions& options, std::unique_ptr<platform::Display> display)
    : store_(make_store(options)) {
  form_ = std::make_unique<host::TForm>(nullptr);
  // Lasts to the end of the constructor, so it covers both ways the component comes about: loaded
  // from the form file or made fresh. The comparison near the end checks that the component took
  // this directory.
  const TempDirScope temp_dir(store_.temp_dir());
  std::optional<tools::common::Size> stored;
  if (options.form_file) {
    twirlix_ = &load_form_file(*form_, *options.form_file);
    stored = tools::common::Size{form_->Width(), form_->Height()};
    if (stored->width <= 0 || stored->height <= 0) {
      throw tools::common::failure("the form file '" + *options.form_file +
                                   "' stores no Width and Height for its form");
    }
    // The same limits of side and area that the size options meet, since this size comes from the
    // file and not through read_scene_options.
    if (stored->width > tools::common::kMaxPictureSide ||
        stored->height > tools::common::kMaxPictureSide ||
        static_cast<long long>(stored->width) * stored->height > tools::common::kMaxPicturePixels) {
      throw tools::common::failure("the form file '" + *options.form_file + "' stores a form of " +
                                   size_text(stored->width, stored->height) +
                                   ", larger than this tool shows");
    }
  }
  if (options.window) {
    adopt_window(options, std::move(display), stored);
  } else {
    place_form(options, std::move(display), stored);
  }
  if (twirlix_ == nullptr) twirlix_ = &host::make_owned<TTwirlix>(*form_);
  // Assigned after the form file has been loaded, so an option wins over a stored value. The two
  // checks that follow come last in order to see the directory and file names as they finally
  // stand.
  tools::common::assign_properties(*twirlix_, options.properties);
  if (twirlix_->temp_dir() != store_.temp_dir()) {
    throw tools::common::failure("the component did not take the store directory '" +
                                 store_.temp_dir() + "'");
  }
  check_store_paths(twirlix_->temp_dir(), twirlix_->FileNamerastr(), twirlix_->FileNamesize());
}

void Scene::place_form(const SceneOptions& options, std::unique_ptr<platform::Display> display,
                       std::optional<tools::common::Size> stored) {
  FormLook look = make_form_look(options, stored);
  const int width = look.width, height = look.height;
  // Must be read before the next block fills in display; after it, a headless display would count
  // as real too.
  const bool real = display != nullptr;
  // With screen_fits_form, a 320x240 form gets a 320x242 screen.
  if (!real) {
    // Room for the form and the rows below it that the effects' strip takes.
    display = options.screen_fits_form ? sample_desktop_display(width, height + kStripRows)
                                       : make_desktop_display(options);
  }
  // Read now because display is null once it has been moved into the DisplayScope.
  const int screen_width = display->width(), screen_height = display->height();
  if (width > screen_width || height > screen_height) {
    throw tools::common::usage_error("the form (" + size_text(width, height) +
                                     ") is larger than the " + (real ? "screen" : "desktop") +
                                     " (" + size_text(screen_width, screen_height) + ")");
  }
  display_ = std::make_unique<platform::DisplayScope>(std::move(display));
  // The size check above keeps both differences from being negative. A 320x240 form on a 640x480
  // screen lands at (160, 120); an odd difference loses its half pixel, so 321 gives 160.
  const tools::common::Position at = options.at.value_or(
      tools::common::Position{(screen_width - width) / 2, (screen_height - height) / 2});
  form_->SetBounds(at.left, at.top, width, height);
  give_form_its_look(*form_, std::move(look));
  paints_window_ = !real;
}

void Scene::show_form() {
  form_->Show();
  window_content_held_ = true;
}

// The headless display keeps a hidden window's content, to show it again. The form paints its
// window anew each time it is shown, so while it is hidden (through an effect) that content is
// only one more picture of the form held in memory.
void Scene::forget_hidden_form_content() {
  // Does nothing for a real screen or an adopted window, when the content is already dropped,
  // before the form has a window, or while the form is visible. Calling it repeatedly is therefore
  // harmless.
  if (!paints_window_ || !window_content_held_ || !form_->HandleAllocated() || form_->Visible())
    return;
  display().set_window_content(form_->Handle(), platform::Surface{});
  // Only show_form sets this again, so the content is dropped at most once for each call of it.
  window_content_held_ = false;
}

// The window brings its own size, place and content, so no look is made and no bounds are set.
// paints_window_ stays false, which keeps forget_hidden_form_content away from a window the form
// does not paint.
void Scene::adopt_window(const SceneOptions& options, std::unique_ptr<platform::Display> display,
                         std::optional<tools::common::Size> stored) {
  if (!display) throw tools::common::usage_error("--window needs a real display");
  if (options.form_png || options.form_size || options.at) {
    throw tools::common::usage_error(
        "--window gives the form's picture, size and place; give none of "
        "--form, --size and --at with it");
  }
  display_ = std::make_unique<platform::DisplayScope>(std::move(display));
  if (!form_->AdoptWindow(*options.window)) {
    throw tools::common::failure("there is no window " + options.window_name + " on the display");
  }
  // From here on the form's Width and Height are taken as the window's size, so they are read only
  // after the adoption has succeeded.
  if (form_->Width() <= 0 || form_->Height() <= 0) {
    throw tools::common::failure("the window " + options.window_name + " has no area");
  }
  if (stored && (form_->Width() != stored->width || form_->Height() != stored->height)) {
    throw tools::common::usage_error(
        "the form file stores a form of " + size_text(stored->width, stored->height) +
        " but the window is " + size_text(form_->Width(), form_->Height()));
  }
}

// Members are destroyed in reverse order of declaration: the form with its component first, then
// the display, then the store. Reordering them in the class would change which of them the form
// can still use while it is torn down.
Scene::~Scene() = default;

}  // namespace tools::twirlix

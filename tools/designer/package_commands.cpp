// install, list, palette and bitmap: what the installed packages offer.

#include <cstdint>
#include <ostream>
#include <string>

#include "host/objects/class_registry.h"
#include "host/packages/dib_image.h"
#include "host/packages/palette.h"
#include "host/packages/version_info.h"
#include "platform/surface.h"
#include "tools/common/png_io.h"
#include "tools/common/tool_error.h"
#include "tools/designer/commands.h"

namespace tools::designer {
namespace {

// A separator goes in only once the text has something in it, so "A" and "B" give "A, B", and an
// empty list reads "none" rather than leaving a blank field.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text.empty() ? "none" : text;
}

// The design-only bit is tested first and so wins if both bits are set; with neither set the
// package serves both times. The never-build bit is independent and only adds a suffix.
std::string options_text(std::uint32_t options) {
  std::string text = (options & host::package_design_only) ? "design time only"
                     : (options & host::package_run_only)  ? "run time only"
                                                           : "design and run time";
  if (options & host::package_never_build) text += ", never rebuilt implicitly";
  return text;
}

// Takes four bits at a time from the highest down, keeping leading zeros: 1033 gives 0x0409. Bits
// above the low sixteen are dropped.
std::string hex4(unsigned value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
  return text;
}

// A missing resource and one that cannot be parsed both become text instead of an exception, so
// describe can still print the package's other fields.
std::string version_line(const host::LoadedPackage& package) {
  const auto resource = package.find_resource(host::resource_type_version, "1");
  if (!resource) return "none";
  try {
    const host::VersionInfo info = host::read_version_info(*resource);
    std::string text = host::version_text(info.file_version);
    for (const host::VersionTranslation& translation : info.translations)
      text += " (language " + hex4(translation.language) + ", code page " +
              std::to_string(translation.code_page) + ")";
    return text;
  } catch (const host::EVersionInfoError& error) {
    return std::string("unreadable: ") + error.what();
  }
}

// The palette holds the registrations of all packages together, so each one's classes are filtered
// by package.owns. A registration with no class of this package adds nothing; the others are
// joined as "A, B on Page1; C on Page2".
std::string registrations_of(const host::LoadedPackage& package) {
  std::string text;
  for (const host::ComponentRegistration& registration : host::palette().registrations()) {
    std::vector<std::string> names;
    for (const host::TClass cls : registration.classes)
      if (package.owns(cls)) names.push_back(cls->name);
    if (!names.empty())
      text += (text.empty() ? "" : "; ") + joined(names) + " on " + registration.page;
  }
  return text.empty() ? "nothing" : text;
}

void describe(const host::LoadedPackage& package, std::ostream& out) {
  out << package.name() << "  " << package.description() << "\n"
      << "  file       " << package.file().string() << "\n"
      << "  requires   " << joined(package.required_packages()) << "\n"
      << "  modules    " << joined(package.modules()) << "\n"
      << "  options    " << options_text(package.info().options) << "\n"
      << "  version    " << version_line(package) << "\n"
      << "  registers  " << registrations_of(package) << "\n";
}

// The name of a class's palette bitmap, as the designer looks it up.
std::string capitals(std::string name) {
  // Only a to z are changed, by plain arithmetic, so the result does not depend on the locale.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// Callers run this before ensure_packages, so a stray word is refused before a default package is
// loaded.
void no_positional_words(ArgumentList& words, std::string_view command) {
  if (!words.take_rest().empty())
    throw tools::common::usage_error(std::string(command) + " takes no file or name");
}

// Repeats each source pixel as a scale by scale block, without smoothing. Integer division picks
// the source: at scale 8, output columns 0 to 7 read column 0 and column 8 reads column 1. The
// scale must be at least 1, which run_bitmap ensures.
platform::Surface enlarged(const host::DibImage& image, int scale) {
  platform::Surface picture(image.width() * scale, image.height() * scale);
  for (int y = 0; y < picture.height(); ++y) {
    // The row pointer is fetched afresh for each line, so nothing here assumes that rows follow
    // one another without padding.
    std::uint8_t* pixel = picture.row(y);
    for (int x = 0; x < picture.width(); ++x, pixel += 3) {
      const host::RgbColour colour = image.pixel(x / scale, y / scale);
      // The surface is written as three bytes per pixel in the order blue, green, red.
      pixel[0] = colour.blue;
      pixel[1] = colour.green;
      pixel[2] = colour.red;
    }
  }
  return picture;
}

// The palette bitmap of a registered class, or else a bitmap resource of that name in any
// installed package.
host::ResourceBytes find_bitmap(const Session& session, const std::string& name) {
  // A registered class without a bitmap falls through to the search by resource name, where the
  // first package in the loader's order that has a match wins.
  if (const host::TClass cls = host::find_class(name))
    if (auto bitmap = session.loader().palette_bitmap(cls)) return *bitmap;
  for (const host::LoadedPackage* package : session.loader().packages())
    if (auto bitmap = package->find_resource(host::resource_type_bitmap, name)) return *bitmap;
  throw tools::common::failure("no installed package has a palette bitmap for " + name);
}

}  // namespace

// Does not call ensure_packages: with no files given it describes what the session already holds,
// and refuses only when that is nothing. All files are installed before any is described, so a
// failing one ends the command with no descriptions printed.
void run_install(Session& session, ArgumentList& words, std::ostream& out) {
  const std::vector<std::string> files = words.take_rest();
  if (files.empty() && session.loader().packages().empty())
    throw tools::common::usage_error("install: name the package files to install");
  for (const std::string& file : files) session.install(file);
  for (const host::LoadedPackage* package : session.loader().packages()) describe(*package, out);
}

void run_list(Session& session, ArgumentList& words, std::ostream& out) {
  no_positional_words(words, "list");
  session.ensure_packages();
  for (const host::LoadedPackage* package : session.loader().packages())
    out << package->name() << "  " << package->description() << "\n";
}

void run_palette(Session& session, ArgumentList& words, std::ostream& out) {
  no_positional_words(words, "palette");
  session.ensure_packages();
  for (const host::PalettePage& page : host::palette().pages()) {
    out << page.name << "\n";
    for (const host::TClass cls : page.classes) {
      out << "  " << cls->name;
      const host::LoadedPackage* owner = session.loader().owner_of(cls);
      // A class on the palette that no loaded package owns is listed by name alone, since there is
      // no package to name.
      if (owner == nullptr) {
        out << "\n";
        continue;
      }
      out << "  bitmap "
          << (session.loader().palette_bitmap(cls) ? capitals(cls->name) : std::string("(none)"))
          << ", package " << owner->name() << "\n";
    }
  }
}

void run_bitmap(Session& session, ArgumentList& words, std::ostream& out) {
  // The options are taken out first, so that what take_rest returns is just the names and an
  // option's value is not counted as one.
  const std::optional<std::string> output = words.take_value("--out");
  const std::optional<std::string> scale_text = words.take_value("--scale");
  const std::vector<std::string> names = words.take_rest();
  if (names.size() != 1) throw tools::common::usage_error("bitmap: name one component or bitmap");
  if (!output) throw tools::common::usage_error("bitmap: --out FILE.png is needed");
  // Parsed before ensure_packages, so a bad scale is refused before a default package is loaded.
  const int scale = scale_text ? parse_int("--scale", *scale_text, 1, 64) : 8;
  session.ensure_packages();

  host::DibImage image;
  try {
    // Only a decoding error is caught and given the name here; the failure find_bitmap raises
    // already contains it.
    image = host::DibImage::read(find_bitmap(session, names.front()));
  } catch (const host::EInvalidGraphic& error) {
    throw tools::common::failure(names.front() + ": " + error.what());
  }
  const platform::Surface picture = enlarged(image, scale);
  tools::common::write_png(*output, picture);
  // Printed after the write, so an exception there leaves no success line. The first size is the
  // source's, the last the enlarged one: 24 x 24 at scale 8 ends as 192 x 192.
  out << names.front() << ": " << image.width() << " x " << image.height() << ", "
      << image.header().bit_count << " bits per pixel, " << image.colour_table().size()
      << " colours; wrote " << *output << " (" << picture.width() << " x " << picture.height()
      << ")\n";
}

}  // namespace tools::designer

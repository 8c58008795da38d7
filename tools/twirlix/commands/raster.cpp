// twirlix raster: look inside a stored raster and size file pair, decode it to a PNG, or write
// the pair for a picture.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "component/TTwirlix.h"
#include "effect/store/raster_expander.h"
#include "effect/store/raster_run.h"
#include "effect/store/size_file.h"
#include "host/objects/TForm.h"
#include "host/text/cp1251.h"
#include "platform/display.h"
#include "platform/stored_pair.h"
#include "tools/common/command_line/arguments.h"
#include "tools/common/command_line/component_text.h"
#include "tools/common/png_io.h"
#include "tools/common/properties/property_options.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/commands/entry_points.h"
#include "tools/twirlix/inspect/raster_report.h"
#include "tools/twirlix/inspect/store_directory.h"
#include "tools/twirlix/inspect/store_file_reader.h"
#include "tools/twirlix/inspect/stored_pair_check.h"

namespace tools::twirlix {
namespace {

namespace fs = std::filesystem;

// Runs one of three actions on a stored pair. Info reads both files and prints a report; decode
// expands them into a surface and writes that as a PNG; encode puts a picture on a headless form,
// lets the component store it, then reads the pair back. Decode and encode's check share
// decode_pair, so both expand the records the same way. Errors leave as exceptions: usage_error
// for a command line that makes no sense, failure for files that cannot be used.
const char* const kRasterHelp = R"(usage: twirlix raster info DIR
       twirlix raster decode DIR --out PNG
       twirlix raster encode PNG --out DIR

The raster and size files that hold a form's picture between runs:
  info     what the pair in DIR holds: the stored size, the run count, the length of the pixel
           stream the runs give against the length that size needs, and whether it decodes
           whole
  decode   the picture the pair holds, as the opening effect would expand it, to a PNG
  encode   writes the pair for a picture into DIR, through the component's own Write_Rastr,
           as it stores that picture when a form showing it closes

The component reads the screen's rows into the file through a scan-line window that leaves out
the bottom row, so a stored picture's bottom row is black: encode then decode gives the picture
back with its bottom row black. (The effects repaint a strip over the form's bottom edge.)

  --file-namerastr F  the raster file's name (default Rastr.rrr)
  --file-namesize F   the size file's name (default Size.sss)
)";

// The paths opened or measured in these commands are built here, so info, decode and encode agree
// on where a component name leads.
fs::path stored_file(const std::string& dir, const std::string& component_name) {
  return native_stored_path(dir, component_name);
}

// Both names are held in the component's Windows-1251 text, so they are converted before they are
// printed. The defaults are repeated in the help text; change both together.
struct PairNames {
  std::string raster = "Rastr.rrr";
  std::string size = "Size.sss";
};

// An option that is not given leaves its default standing, so naming one file does not affect the
// other.
PairNames names_from(const tools::common::ParsedArguments& arguments) {
  PairNames names;
  if (auto text = arguments.value("file-namerastr"))
    names.raster = tools::common::to_component_text(*text, "--file-namerastr");
  if (auto text = arguments.value("file-namesize"))
    names.size = tools::common::to_component_text(*text, "--file-namesize");
  // Tested after the conversion, and only a name from the command line can fail it, as the
  // defaults are not empty.
  if (names.raster.empty() || names.size.empty())
    throw tools::common::usage_error("a file name cannot be empty");
  return names;
}

std::string one_positional(const tools::common::ParsedArguments& arguments, const char* what) {
  // The action word is itself a positional: "raster info /tmp/s" gives "info" and "/tmp/s", hence
  // 2. The message's front() needs at least one, which run_raster has made sure of.
  if (arguments.positional().size() != 2) {
    throw tools::common::usage_error(std::string("raster ") + arguments.positional().front() +
                                     " takes " + what + " (see twirlix raster --help)");
  }
  return arguments.positional()[1];
}

void run_info(const std::string& dir, const PairNames& names) {
  const fs::path size_path = stored_file(dir, names.size);
  const fs::path raster_path = stored_file(dir, names.raster);
  StoreFileReader size_in(size_path.string(), "size file");
  StoreFileReader raster_in(raster_path.string(), "raster file");
  // Both readers are open by now, so a file that cannot be opened ends the command before any of
  // the report is printed.
  const RasterReport report = inspect_pair(size_in, raster_in);
  // The names are the component's Windows-1251 text; the terminal wants UTF-8.
  std::printf("%s", describe(report, host::cp1251_to_utf8(size_path.string()),
                             host::cp1251_to_utf8(raster_path.string()))
                        .c_str());
  // A change cut off half-way means the files are not the pair a reader gets.
  bool damaged = false;
  // Looked up after the report, so the user sees what the files hold even when a change is
  // pending. The command still fails then, because a script must not take these numbers for the
  // finished pair.
  const std::string pending = platform::describe_pending_change(dir, damaged);
  if (pending.empty()) return;
  std::printf("pending change: %s\n", damaged ? "a damaged record" : "yes");
  // Standard output is buffered when it goes to a pipe or file; the flush puts the report out
  // ahead of whatever is printed for the exception.
  std::fflush(stdout);
  throw tools::common::failure(pending);
}

// The picture the pair holds, as the opening effect would expand it.
platform::Surface decode_pair(const std::string& dir, const PairNames& names) {
  StoreFileReader size_in(stored_file(dir, names.size).string(), "size file");
  const std::optional<StoredSize> size = read_stored_size(size_in);
  if (!size)
    throw tools::common::failure("the size file in '" + dir + "' is shorter than its 4 bytes");
  if (size->width == 0 || size->height == 0) {
    throw tools::common::failure("the stored size is " + std::to_string(size->width) + "x" +
                                 std::to_string(size->height) + ": there is no picture to decode");
  }
  // The size comes from a file of a few bytes, so it is bounded before the surface is allocated.
  // The cast widens the product first: 65535 x 65535 is 4294836225, more than a 32-bit int holds.
  if (static_cast<long long>(size->width) * size->height > tools::common::kMaxPicturePixels) {
    throw tools::common::failure("the stored size " + std::to_string(size->width) + "x" +
                                 std::to_string(size->height) +
                                 " is larger than this tool decodes");
  }
  StoreFileReader raster_in(stored_file(dir, names.raster).string(), "raster file");
  // The count comes before the records, so it has to be read first; the same reader then goes on
  // to the expansion.
  const std::optional<std::uint32_t> run_count = effect::store::read_run_count(raster_in);
  if (!run_count)
    throw tools::common::failure("the raster file in '" + dir + "' is shorter than its run count");
  platform::Surface picture(size->width, size->height);
  // The span covers the whole surface, whose size comes from the size file and not from the run
  // count. Whether the runs filled it is not checked here; info tells that.
  effect::store::expand_raster_records(
      raster_in, *run_count, std::span<std::uint8_t>(picture.data(), picture.size_bytes()));
  return picture;
}

void run_decode(const std::string& dir, const PairNames& names, const std::string& out) {
  // The picture is decoded in full before the PNG is written, so a pair refused here leaves the
  // output path untouched.
  const platform::Surface picture = decode_pair(dir, names);
  tools::common::write_png(out, picture);
  std::printf("wrote %s (%dx%d)\n", out.c_str(), picture.width(), picture.height());
}

// What the component stores for a picture: all of it but the bottom row, which its capture's
// scan-line window leaves black.
platform::Surface as_stored(platform::Surface picture) {
  // Rows count from 0, so a picture 3 rows high has row 2 blackened. The picture is taken by value
  // because run_encode still needs the unchanged one for the form.
  for (int x = 0; x < picture.width(); ++x)
    picture.set_pixel(x, picture.height() - 1, platform::Color{});
  return picture;
}

// The component says nothing when it cannot write; the pair is read back to know it did.
void check_encoded(const StoreDirectory& store, const PairNames& names, const std::string& out,
                   const platform::Surface& expected) {
  const std::string failed = "the picture was not stored in '" + out + "': ";
  // The size is settled first, so a difference found by the comparison below can only lie in the
  // pixels, as its message says.
  if (const std::optional<std::string> fault = stored_pair_fault(
          store.temp_dir(), names.raster, names.size, expected.width(), expected.height()))
    throw tools::common::failure(failed + *fault);
  if (decode_pair(store.temp_dir(), names) != expected)
    throw tools::common::failure(failed + "the pair there holds another picture of its size");
}

// Shows the picture as a form on a screen of its size and lets the component store it.
void run_encode(const std::string& png, const PairNames& names, const std::string& out) {
  platform::Surface picture = tools::common::read_png(png, "picture");
  // Taken now, like the expected picture below, because the surface is moved into the form further
  // down and must not be read after that.
  const int width = picture.width(), height = picture.height();
  const platform::Surface expected = as_stored(picture);
  const StoreDirectory store = StoreDirectory::use(out);
  // The screen has exactly the picture's size and the form fills it, so the rows the component
  // reads are the picture's own. Declared before the form, the display also outlives it.
  const platform::DisplayScope display(platform::make_headless_display(width, height));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, width, height);
  form.SetPicture(std::move(picture));
  TTwirlix* twirlix = nullptr;
  {
    // TMPDIR names the store only while the component is constructed, and gets its old value back
    // at the end of the block. The form owns the component, so the pointer stays good after it.
    const TempDirScope temp_dir(store.temp_dir());
    twirlix = &host::make_owned<TTwirlix>(form);
  }
  tools::common::PropertyValues values;
  values.given.emplace("FileNamerastr", names.raster);
  values.given.emplace("FileNamesize", names.size);
  tools::common::assign_properties(*twirlix, values);
  // Checked before anything is stored: the component is silent about a name that leaves the store
  // or a path too long to open, and this gives the reason.
  check_store_paths(twirlix->temp_dir(), names.raster, names.size);
  // Write_Rastr reads the screen, so the form has to be shown first.
  form.Show();
  twirlix->Write_Rastr();
  check_encoded(store, names, out, expected);
  std::error_code error;
  const auto bytes = fs::file_size(stored_file(store.temp_dir(), names.raster), error);
  std::printf("wrote %s and %s in %s (%dx%d, raster file %llu bytes)\n",
              host::cp1251_to_utf8(names.raster).c_str(), host::cp1251_to_utf8(names.size).c_str(),
              store.temp_dir().c_str(), width, height, static_cast<unsigned long long>(bytes));
}

}  // namespace

void run_raster(const Words& words) {
  // The false marks help as an option without a value; the others take one.
  const tools::common::ParsedArguments arguments = tools::common::parse_arguments(
      words, {{"out"}, {"file-namerastr"}, {"file-namesize"}, {"help", false}});
  // Help wins over a missing action: "raster --help" prints the text, while "raster" alone is a
  // usage error.
  if (arguments.has("help") || arguments.positional().empty()) {
    if (!arguments.has("help"))
      throw tools::common::usage_error("raster needs info, decode or encode (see --help)");
    std::printf("%s", kRasterHelp);
    return;
  }
  const std::string& action = arguments.positional().front();
  // Read before the action is looked at, so an empty file name is refused whichever action was
  // asked for.
  const PairNames names = names_from(arguments);
  const std::optional<std::string> out = arguments.value("out");
  if (action == "info") {
    // Refused rather than ignored, since info writes nothing. For decode --out is a file, for
    // encode a directory.
    if (out) throw tools::common::usage_error("raster info takes no --out");
    run_info(one_positional(arguments, "a directory"), names);
  } else if (action == "decode") {
    if (!out) throw tools::common::usage_error("raster decode needs --out PNG");
    run_decode(one_positional(arguments, "a directory"), names, *out);
  } else if (action == "encode") {
    if (!out) throw tools::common::usage_error("raster encode needs --out DIR");
    run_encode(one_positional(arguments, "a PNG picture"), names, *out);
  } else {
    throw tools::common::usage_error("raster takes info, decode or encode, not '" + action + "'");
  }
}

}  // namespace tools::twirlix

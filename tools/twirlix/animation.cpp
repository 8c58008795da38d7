/*
 * Chooses the writer for an output path by its last five characters and hands the new one to the
 * caller to own.
 */
#include "tools/twirlix/animation.h"

#include <cctype>

#include "tools/twirlix/gif_writer.h"
#include "tools/twirlix/webp_writer.h"

namespace twirlix_tool {
namespace {

bool ends_in_webp(const std::string& path) {
  // A shorter path would make the unsigned subtraction below wrap round; "a.gif" has exactly five
  // characters and goes on to the comparison.
  if (path.size() < 5) return false;
  std::string suffix = path.substr(path.size() - 5);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".webp";
}

}  // namespace

std::unique_ptr<Animation> make_animation(const std::string& path, int width, int height) {
  if (ends_in_webp(path)) return std::make_unique<WebpAnimation>(width, height);
  return std::make_unique<GifAnimation>(width, height, path);
}

}  // namespace twirlix_tool

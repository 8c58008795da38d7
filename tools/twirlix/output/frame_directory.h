// FrameDirectory: where `render --frames` puts one lossless PNG per drawn frame, the whole
// screen as it stood after that frame: open-0001.png, … for the opening effect, close-0001.png, …
// for the closing effect, and closed.png for the screen after the end. The directory is made when
// missing; frames of an earlier render there (files named exactly as above) are removed first, so
// the directory never mixes two renders. A link, a directory or anything else under a frame's
// name makes the directory refused (ToolError) before any frame is drawn: nothing is written
// through a link, and nothing the render did not make is removed.
#pragma once

#include <string>

#include "effect/frame_event.h"
#include "platform/surface.h"

namespace tools::twirlix {

class FrameDirectory {
 public:
  explicit FrameDirectory(std::string path);  // throws ToolError

  void write_frame(effect::EffectKind kind, const platform::Surface& screen);
  void write_closed(const platform::Surface& screen);

  const std::string& path() const { return path_; }
  int written() const { return opening_ + closing_; }

 private:
  std::string path_;
  int opening_ = 0;
  int closing_ = 0;
};

// "open-0001.png" for the first opening frame.
std::string frame_file_name(effect::EffectKind kind, int number);

}  // namespace tools::twirlix

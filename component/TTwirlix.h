// TTwirlix: the non-visual component that plays a turning effect over its form as the form
// opens and closes. This comment is its manual.
//
// WHAT IT DOES
//   Opening: the picture of the form stored when a form of the same size last closed starts
//   small at the centre of the form's rectangle and grows frame by frame while it turns, until
//   its diagonal reaches the form's shorter side. Closing: the form's window is hidden and that
//   picture shrinks frame by frame while it turns back, until its width is down to WdminClose;
//   then the rectangle shows again what lay behind the form. Frames are drawn straight onto the
//   screen. The picture passes from one run to the next in two files in the user's temporary
//   directory, called the stored pair throughout the code: the raster file (the pixels,
//   run-length encoded) and the size file (width and height). A form shown for the first time, or
//   at a new size, gets no opening; its picture is stored as it closes, and plays from its next
//   showing at that size on.
//
// USAGE
//   Place one on a form: its owner must be a host::TForm. Then, in the form's handlers:
//     as the form is about to be shown (size and place final, window not yet visible):
//       Rotate_Create();
//     while it is open, to keep it at the size its picture is stored at: Rotate_Resize();
//     as it closes (window still visible): Rotate_Closes();
//   Everything runs on the form's thread and each effect blocks it until its last frame; the
//   component starts no thread and sets no timer. The only lock is the store's, held while the
//   pair is written or its files are opened for reading, never while frames are drawn.
//
// METHODS (none takes an argument or returns a result)
//   Rotate_Create   before the form is shown: records its size in ImageWidth × ImageHeight and,
//                   when the stored pair holds a picture of that size, plays the opening and
//                   keeps the picture for the closing (EffectDone true); else draws nothing
//                   and clears EffectDone.
//   Rotate_Resize   while the form is open: unless EffectDone, gives the form back the size
//                   Rotate_Create recorded (Width, then Height).
//   Write_Rastr     unless EffectDone, captures the form's rectangle from the screen into the
//                   raster and size files and sets EffectDone (Rotate_Closes calls it).
//   Rotate_Close    plays the closing from the held picture, puts back what lay behind the form,
//                   releases the picture and sets EffectDone; with none held, only clears it.
//   Rotate_Closes   as the form closes: Write_Rastr, hide the window, wait 60 ms, Rotate_Close.
//                   On a window adopted from a toolkit that keeps its own record of what it
//                   shows (any X11 toolkit), it raises std::logic_error and does nothing: call
//                   Write_Rastr, the toolkit's own hide, then Rotate_Close.
//   GetFormWidth, GetFormHeight, GetFormLeft, GetFormTop
//                   the owner form's outer rectangle (frame and caption included), in screen
//                   pixels, read afresh at every call.
//   Set<Property>   the setters below; what a form file stores is assigned through them too.
//   For tools and tests: effect_done, image_width, image_height, image_dc, image_bitmap,
//   image_held (a picture is held), temp_dir (the directory the files lie in), and
//   set_frame_listener (told of every frame an effect tries, before its pause).
//
// PROPERTIES (published, in the order a form file stores them; each read straight from its field)
//   Property        Type    Default        Meaning, unit                  Its setter refuses
//   WdminCreate     uint16  form's Width*  width of the first opening     a value below DobwdCreate
//                                          frame, pixels
//   DobwdCreate     int32   1              pixels added to the width      0; a value above
//                                          at each opening frame          WdminCreate
//   DobygCreate     double  0.1            radians added to the angle     0, -0 and NaN
//                                          at each opening frame
//   DobsleepCreate  uint32  0              pause after each opening       nothing
//                                          frame, milliseconds
//   WdminClose      uint16  form's Width*  closing frames are drawn       a value below DobwdClose
//                                          while wider than this, pixels
//   DobwdClose      int32   1              pixels taken from the width    0; a value above
//                                          at each closing frame          WdminClose
//   DobygClose      double  0.1            radians taken from the angle   0, -0 and NaN
//                                          at each drawn closing frame
//   DobsleepClose   uint32  0              pause after each drawn         nothing
//                                          closing frame, milliseconds
//   FileNamerastr   text    "Rastr.rrr"    name of the raster file in     the empty name
//                                          the temporary directory
//   FileNamesize    text    "Size.sss"     name of the size file in the   the empty name
//                                          temporary directory
//   * the low 16 bits of the owner form's Width when the component is made (70000 gives 4464).
//   Only what the last column names is refused: negative steps and angles pass. A width and a
//   step are compared as numbers (the width 0 to 65535, the step signed), so after
//   DobwdCreate = -5, WdminCreate = 0 passes too. File names are Windows-1251 text taken as
//   they come, directory parts below the temporary directory too (sub\Rastr.rrr); but a name
//   that would reach out of it (a leading separator, a drive or a ".." part) names no file, so
//   nothing is stored or read under it. A refused
//   value is shown with MessageDlg (error, OK alone, help context 0) in Russian, as
//   Windows-1251 text, naming the property, such as
//     "Свойство DobwdCreate не может равняться 0"   (property DobwdCreate cannot equal 0);
//   the property keeps its value and nothing is raised. The defaults are set without these
//   checks. Pauses are slept as given, but 4294967295, the system's wait-forever value, is
//   slept as one millisecond less (effect::kLongestEndingPause), so an effect always ends.
//
// STATE
//   EffectDone      true while the stored pair is good for the form's present size (just
//                   played or just written) and after a closing; false after construction.
//                   The files are therefore written once per form size, not refreshed.
//   ImageDC, ImageBitmap
//                   the held picture, ImageWidth × ImageHeight pixels: made by Rotate_Create,
//                   released by Rotate_Close, by the next Rotate_Create, or on destruction.
//   TempDir         the user's temporary directory with its trailing separator, taken at
//                   construction; empty when the system gives none or its path is longer
//                   than 98 characters, and the files are then neither written nor read.
//
// FAILURES
//   An owner that is not a TForm: host::EInvalidCast, from the constructor and from every
//   method that reads the form. No owner at all: std::invalid_argument. Missing files, or a
//   stored size other than the form's, are no error: there is simply no opening. A raster file
//   whose records do not fill the picture plays what they give, black where they give nothing.
//   Why an effect played or stored nothing is said on standard error with TWIRLIX_DEBUG=1, and
//   kept for why_nothing_played() (component/why_nothing_played.h). An adopted window that is
//   gone (destroyed, or made anew by its toolkit) is played over by neither effect, nor stored.
//   The two files change together: a reader finds the pair one close wrote, never one file of
//   it and one of another; a close whose capture failed (the display lost) keeps the old pair.
//
// GLOSSARY
//   The short names of the effect code (W, H, L, T, w, q, cx, cy, m, angle, Round) are explained
//   beside the values they name, in effect/compose/geometry.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "component/api.h"
#include "effect/frame_event.h"
#include "effect/handle_guard.h"
#include "effect/inputs.h"
#include "host/objects/TComponent.h"
#include "platform/win32.h"

namespace host {
class TForm;
}

class TWIRLIX_API TTwirlix : public host::TComponent {
 public:
  // The owner must be a TForm: another class raises host::EInvalidCast, none raises
  // std::invalid_argument.
  explicit TTwirlix(host::TComponent* owner);
  ~TTwirlix() override;  // releases an image still held

  static host::TClass StaticClass();
  host::TClass ClassType() const override { return StaticClass(); }

  // Published properties, in the order a form file stores them.
  std::uint16_t WdminCreate() const { return FWdminCreate; }
  std::int32_t DobwdCreate() const { return FDobwdCreate; }
  double DobygCreate() const { return FDobygCreate; }
  std::uint32_t DobsleepCreate() const { return FDobsleepCreate; }
  std::uint16_t WdminClose() const { return FWdminClose; }
  std::int32_t DobwdClose() const { return FDobwdClose; }
  double DobygClose() const { return FDobygClose; }
  std::uint32_t DobsleepClose() const { return FDobsleepClose; }
  const std::string& FileNamerastr() const { return FFileNamerastr; }
  const std::string& FileNamesize() const { return FFileNamesize; }

  void SetWdminCreate(std::uint16_t value);
  void SetDobwdCreate(std::int32_t value);
  void SetDobygCreate(double value);
  void SetDobsleepCreate(std::uint32_t value) { FDobsleepCreate = value; }  // no check
  void SetWdminClose(std::uint16_t value);
  void SetDobwdClose(std::int32_t value);
  void SetDobygClose(double value);
  void SetDobsleepClose(std::uint32_t value) { FDobsleepClose = value; }  // no check
  void SetFileNamerastr(const std::string& value);                        // Windows-1251 text
  void SetFileNamesize(const std::string& value);

  // The effects and the state that links them.
  void Rotate_Create();
  void Rotate_Resize();
  void Write_Rastr();
  void Rotate_Close();
  void Rotate_Closes();

  // The owner form's outer rectangle, read afresh at every call.
  std::int32_t GetFormWidth() const;
  std::int32_t GetFormHeight() const;
  std::int32_t GetFormLeft() const;
  std::int32_t GetFormTop() const;

  // What tools and tests may look at.
  bool effect_done() const { return EffectDone; }
  std::uint16_t image_width() const { return ImageWidth; }
  std::uint16_t image_height() const { return ImageHeight; }
  platform::HDC image_dc() const { return ImageDC.get(); }
  platform::HBITMAP image_bitmap() const { return ImageBitmap.get(); }
  bool image_held() const { return ImageDC && ImageBitmap; }
  const std::string& temp_dir() const { return TempDir; }
  void set_frame_listener(effect::FrameListener listener) { frame_listener_ = std::move(listener); }

 private:
  host::TForm& form() const;
  effect::FormRect form_rect() const;
  effect::PairNames pair_names() const { return {TempDir, FFileNamerastr, FFileNamesize}; }
  void release_image();

  std::uint16_t FWdminCreate = 0;
  std::int32_t FDobwdCreate = 0;
  double FDobygCreate = 0;
  std::uint32_t FDobsleepCreate = 0;
  std::uint16_t FWdminClose = 0;
  std::int32_t FDobwdClose = 0;
  double FDobygClose = 0;
  std::uint32_t FDobsleepClose = 0;
  bool EffectDone = false;
  std::uint16_t ImageHeight = 0;
  std::uint16_t ImageWidth = 0;
  // The held picture. release_image gives both back, the context first; the destructor calls it,
  // so their own destructors find nothing left.
  effect::OwnedDC ImageDC;
  effect::OwnedBitmap ImageBitmap;
  std::string TempDir;
  std::string FFileNamerastr;
  std::string FFileNamesize;

  effect::FrameListener frame_listener_;
  effect::FormRect opened_at_{};  // where the last opening played
};

// TTwirlix: the non-visual component that plays the turning effect when its form opens and
// closes. Place one on a form (it must be owned by a TForm), call Rotate_Create as the form is
// about to be shown and Rotate_Closes as it closes; Rotate_Resize keeps the form at the size the
// stored picture was taken at until a picture of that size exists.
//
// The ten published properties tune the two effects and name the two files, kept in the user's
// temporary directory, that hold the picture between runs. A refused property value is reported
// with MessageDlg and leaves the property as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "effect/effect_inputs.h"
#include "effect/frame_event.h"
#include "host/objects/TComponent.h"
#include "platform/win32.h"

namespace host {
class TForm;
}

class TTwirlix : public host::TComponent {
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
  platform::HDC image_dc() const { return ImageDC; }
  platform::HBITMAP image_bitmap() const { return ImageBitmap; }
  bool image_held() const { return ImageDC != nullptr && ImageBitmap != nullptr; }
  const std::string& temp_dir() const { return TempDir; }
  void set_frame_listener(effect::FrameListener listener) { frame_listener_ = std::move(listener); }

 private:
  host::TForm& form() const;
  effect::FormRect form_rect() const;
  effect::StoredNames stored_names() const { return {TempDir, FFileNamerastr, FFileNamesize}; }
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
  platform::HDC ImageDC = nullptr;
  platform::HBITMAP ImageBitmap = nullptr;
  std::string TempDir;
  std::string FFileNamerastr;
  std::string FFileNamesize;

  effect::FrameListener frame_listener_;
};

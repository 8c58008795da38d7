#include "component/TTwirlix.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "component/messages.h"
#include "component/refusal_english.h"
#include "host/dialogs/message_dlg.h"
#include "host/objects/TForm.h"
#include "platform/kept_memory.h"

namespace {

// The component's own message first, as it has always been shown; then the same in English.
void refuse(const char* message) {
  host::MessageDlg(message, host::mtError, {host::mbOK}, 0);
  host::MessageDlgFollowUp(component::refusal_in_english(message));
}

// The system's temporary directory, with its trailing separator. The buffer holds 100 bytes and
// the system is told 99, so a path of up to 98 characters fits. When it does not fit, or the
// call fails, the buffer is not ours to read: there is then no directory, and the effects store
// and find nothing rather than use the current directory.
constexpr std::size_t temp_dir_buffer_bytes = 100;
constexpr platform::DWORD temp_dir_told_bytes = temp_dir_buffer_bytes - 1;

std::string read_temp_dir() {
  std::array<char, temp_dir_buffer_bytes> buffer{};
  const platform::DWORD length = platform::GetTempPathA(temp_dir_told_bytes, buffer.data());
  // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small.
  if (length == 0 || length >= temp_dir_told_bytes) return {};
  const auto end = std::find(buffer.begin(), buffer.begin() + length, '\0');
  return std::string(buffer.begin(), end);
}

// Both comparisons are false for NaN as well as for zero of either sign, so the negation catches
// them all. Negative numbers pass.
bool is_zero_or_nan(double value) {
  return !(value < 0.0 || value > 0.0);
}

}  // namespace

TTwirlix::TTwirlix(host::TComponent* owner) : host::TComponent(owner) {
  if (owner == nullptr)
    throw std::invalid_argument("TTwirlix needs the form it is placed on as its owner");
  FWdminCreate = static_cast<std::uint16_t>(GetFormWidth());
  FDobwdCreate = 1;
  FDobygCreate = 0.1;
  FDobsleepCreate = 0;
  FWdminClose = static_cast<std::uint16_t>(GetFormWidth());
  FDobwdClose = 1;
  FDobygClose = 0.1;
  FDobsleepClose = 0;
  TempDir = read_temp_dir();
  FFileNamerastr = "Rastr.rrr";
  FFileNamesize = "Size.sss";
  // Last, once nothing can throw: the large buffers of one effect serve the next and the next
  // life, and the last component to go frees them (platform/kept_memory.h).
  platform::hold_kept_memory();
}

TTwirlix::~TTwirlix() {
  release_image();
  platform::release_kept_memory();
}

// Looked up on each use. The result is null for a missing owner and for one that is not a form,
// and both throw.
host::TForm& TTwirlix::form() const {
  host::TForm* const owner_form = host::as<host::TForm>(Owner());
  if (owner_form == nullptr) throw std::invalid_argument("TTwirlix has no owner form to measure");
  return *owner_form;
}

effect::FormRect TTwirlix::form_rect() const {
  return {GetFormLeft(), GetFormTop(), GetFormWidth(), GetFormHeight()};
}

std::int32_t TTwirlix::GetFormWidth() const {
  return form().Width();
}
std::int32_t TTwirlix::GetFormHeight() const {
  return form().Height();
}
std::int32_t TTwirlix::GetFormLeft() const {
  return form().Left();
}
std::int32_t TTwirlix::GetFormTop() const {
  return form().Top();
}

// Equality is allowed: with DobwdCreate at 8, 8 is accepted and 7 refused.
void TTwirlix::SetWdminCreate(std::uint16_t value) {
  if (std::int32_t{value} < FDobwdCreate) return refuse(component::messages::wdmin_create_less);
  FWdminCreate = value;
}

// The two settings limit each other, so the order of changes matters. Going from 320 and 1 to 400
// and 350 needs WdminCreate first, since 350 is greater than 320. Negative values pass.
void TTwirlix::SetDobwdCreate(std::int32_t value) {
  if (value == 0) return refuse(component::messages::dobwd_create_zero);
  if (value > std::int32_t{FWdminCreate}) return refuse(component::messages::dobwd_create_greater);
  FDobwdCreate = value;
}

void TTwirlix::SetDobygCreate(double value) {
  if (is_zero_or_nan(value)) return refuse(component::messages::dobyg_create_zero);
  FDobygCreate = value;
}

void TTwirlix::SetWdminClose(std::uint16_t value) {
  if (std::int32_t{value} < FDobwdClose) return refuse(component::messages::wdmin_close_less);
  FWdminClose = value;
}

// Checked against WdminClose only; the opening's settings play no part.
void TTwirlix::SetDobwdClose(std::int32_t value) {
  if (value == 0) return refuse(component::messages::dobwd_close_zero);
  if (value > std::int32_t{FWdminClose}) return refuse(component::messages::dobwd_close_greater);
  FDobwdClose = value;
}

void TTwirlix::SetDobygClose(double value) {
  if (is_zero_or_nan(value)) return refuse(component::messages::dobyg_close_zero);
  FDobygClose = value;
}

// Only emptiness is checked, not whether the name can be used as a file.
void TTwirlix::SetFileNamerastr(const std::string& value) {
  if (value.empty()) return refuse(component::messages::file_namerastr_empty);
  FFileNamerastr = value;
}

void TTwirlix::SetFileNamesize(const std::string& value) {
  if (value.empty()) return refuse(component::messages::file_namesize_empty);
  FFileNamesize = value;
}

void TTwirlix::Rotate_Resize() {
  // Fetched before the test, so a missing form throws even when there is nothing to resize.
  host::TForm& owner_form = form();
  if (EffectDone) return;
  // Without a played opening, the form gets back the size Rotate_Create recorded.
  owner_form.SetWidth(ImageWidth);
  owner_form.SetHeight(ImageHeight);
}

// Also called when no picture is held, as before a first opening.
void TTwirlix::release_image() {
  // The bitmap is selected into the context: the context goes first, which lets it go.
  ImageDC.reset();
  ImageBitmap.reset();
}

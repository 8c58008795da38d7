#include "host/objects/TForm.h"

#include <algorithm>
#include <utility>

#include "host/objects/class_factory.h"
#include "host/objects/published_property.h"
#include "platform/display.h"

namespace host {
namespace {

std::vector<PublishedProperty> form_published() {
  return {
      make_published<TForm>("Left", &TForm::Left, &TForm::SetLeft),
      make_published<TForm>("Top", &TForm::Top, &TForm::SetTop),
      make_published<TForm>("Width", &TForm::Width, &TForm::SetWidth),
      make_published<TForm>("Height", &TForm::Height, &TForm::SetHeight),
  };
}

// A window's content is its whole outer rectangle: anything else is fitted, not scaled.
platform::Surface fit(platform::Surface content, int width, int height) {
  // Content of 100x80 on a form of 120x60 loses its lower 20 rows, and the 20 columns on the right
  // stay as the new surface has them.
  if (content.width() == width && content.height() == height) return content;
  platform::Surface fitted(width, height);
  platform::copy_clipped(fitted, 0, 0, width, height, content, 0, 0);
  return fitted;
}

}  // namespace

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm() {
  // The components go first, while their owner is still a TForm: they may ask it for its
  // geometry or its window.
  DestroyComponents();
  if (platform::Display* display = live_display()) display->destroy_window(window_);
}

TClass TForm::StaticClass() {
  static const ClassInfo info{"TForm", TComponent::StaticClass(), &create_owned<TForm>,
                              &form_published, &construct_unowned<TForm>};
  return &info;
}

void TForm::SetLeft(int left) {
  // The other three sides come from bounds(), not from the fields: an adopted window may have
  // moved since they were stored, and the old values would pull it back.
  const platform::Rect now = bounds();
  SetBounds(left, now.top, now.width, now.height);
}
void TForm::SetTop(int top) {
  const platform::Rect now = bounds();
  SetBounds(now.left, top, now.width, now.height);
}
void TForm::SetWidth(int width) {
  const platform::Rect now = bounds();
  SetBounds(now.left, now.top, width, now.height);
}
void TForm::SetHeight(int height) {
  const platform::Rect now = bounds();
  SetBounds(now.left, now.top, now.width, height);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  // Clamping comes before the comparison, so a width of -5 on a form already 0 wide counts as no
  // change.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (platform::Rect{left, top, width, height} == bounds()) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // For an adopted window bounds() answers from last_read_ when it gets no usable reading, so the
  // new rectangle has to be stored there too.
  if (adopted_) last_read_ = platform::Rect{left, top, width, height};
  update_window();
}

platform::HWND TForm::Handle() {
  if (window_ == nullptr) {
    // The Display is remembered with the window, as live_display compares it later. A window
    // already made is returned even when another Display has become current.
    display_ = &platform::current_display();
    window_ = display_->create_window(platform::Rect{left_, top_, width_, height_});
  }
  return window_;
}

bool TForm::AdoptWindow(std::uint64_t native_id) {
  if (window_ != nullptr) return false;
  platform::Display& display = platform::current_display();
  const platform::HWND window = display.adopt_window(native_id);
  if (window == nullptr) return false;
  window_ = window;
  display_ = &display;
  adopted_ = true;
  adopted_id_ = native_id;
  last_read_ = platform::Rect{left_, top_, width_, height_};
  const platform::Rect now = bounds();
  left_ = now.left;
  top_ = now.top;
  width_ = now.width;
  height_ = now.height;
  return true;
}

std::string TForm::AdoptedWindowLost() const {
  if (!adopted_) return {};
  const platform::Display* display = live_display();
  const std::string window = "the form's window " + std::to_string(adopted_id_);
  if (display == nullptr) return window + " belongs to a display that is no longer the current one";
  const platform::Rect now = display->window_bounds(window_);
  if (now.width > 0 && now.height > 0) return {};
  return window +
         " is gone: destroyed, or made anew by its toolkit under another id (adopt the window "
         "the toolkit shows, once it is shown or realized for good)";
}

bool TForm::ProgramTracksVisibility() const {
  const platform::Display* display = live_display();
  return adopted_ && display != nullptr && display->program_tracks_visibility(window_);
}

void TForm::Show() {
  Handle();
  if (platform::Display* display = live_display()) {
    // The content is set before the window is shown, so that it does not come up with an older
    // picture.
    if (!adopted_) display->set_window_content(window_, paint());  // its program paints it
    display->show_window(window_, true);
  }
}

void TForm::Hide() {
  if (platform::Display* display = live_display()) display->show_window(window_, false);
}

bool TForm::Visible() const {
  const platform::Display* display = live_display();
  return display != nullptr && display->window_visible(window_);
}

void TForm::SetPicture(platform::Surface picture) {
  // The picture is kept in the painter, which ignores the size asked for and returns a copy at
  // each paint; fit cuts or extends it.
  SetPainter([picture = std::move(picture)](int, int) { return picture; });
}

void TForm::SetPainter(Painter painter) {
  painter_ = std::move(painter);
  repaint();
}

void TForm::update_window() {
  if (platform::Display* display = live_display()) {
    display->move_window(window_, platform::Rect{left_, top_, width_, height_});
    repaint();
  }
}

void TForm::repaint() {
  // A hidden form is skipped because Show paints it anew. Visible() is true only with a live
  // Display, so the pointer is not null here.
  if (!adopted_ && Visible()) live_display()->set_window_content(window_, paint());
}

platform::Surface TForm::paint() const {
  // Without a painter an empty surface goes to fit, which still returns one of the form's size.
  return fit(painter_ ? painter_(width_, height_) : platform::Surface{}, width_, height_);
}

// Once the adopted window's Display is no longer current, or the window is gone (a window has
// no empty side), the form keeps the rectangle it last read.
platform::Rect TForm::bounds() const {
  if (adopted_) {
    if (const platform::Display* display = live_display()) {
      const platform::Rect now = display->window_bounds(window_);
      if (now.width > 0 && now.height > 0) last_read_ = now;
    }
    return last_read_;
  }
  return platform::Rect{left_, top_, width_, height_};
}

platform::Display* TForm::live_display() const {
  if (window_ == nullptr) return nullptr;
  platform::Display* current = &platform::current_display();
  // The remembered pointer is only compared, not followed, so a Display that no longer exists is
  // not touched.
  return current == display_ ? current : nullptr;
}

}  // namespace host

// TForm: the owner of a TTwirlix. Its outer rectangle (Left, Top, Width, Height) is in screen
// pixels; its window is made on the current Display the first time Handle() is read. What the
// shown form looks like on the screen is given by the application as a picture of its whole outer
// rectangle, or as a paint callback asked for one at the form's size; the host draws nothing of
// its own over it. A picture (or painter output) of another size is not scaled: it is copied
// from its top left onto a black surface of the form's size, clipped.
//
// The window belongs to the Display that was current when it was made. Once another Display is
// current, the form leaves that window alone (it neither moves, shows nor destroys it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/api.h"
#include "host/objects/TComponent.h"
#include "platform/display.h"
#include "platform/surface.h"
#include "platform/win32.h"

namespace host {

class TWIRLIX_HOST_API TForm : public TComponent {
 public:
  using Painter = std::function<platform::Surface(int width, int height)>;

  explicit TForm(TComponent* owner);
  ~TForm() override;  // destroys the window, if one was made

  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  // An adopted window's rectangle is read from its Display on every call: its program or a
  // window manager places, moves and resizes it as they like.
  int Left() const { return bounds().left; }
  int Top() const { return bounds().top; }
  int Width() const { return bounds().width; }
  int Height() const { return bounds().height; }
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);  // a negative width or height is taken as 0
  void SetHeight(int height);
  void SetBounds(int left, int top, int width, int height);

  platform::HWND Handle();  // made on first use
  bool HandleAllocated() const { return window_ != nullptr; }
  // Takes another program's window, by the id its window system gives it, as this form's window
  // on the current Display, before the form has made one of its own: the form's rectangle is
  // from then on the window's as the Display reads it (its outer rectangle, with the frame a
  // window manager adds on X11, GetWindowRect's on Windows, where the id is the window's handle),
  // and showing and hiding the form show and hide it. The form paints nothing on it and never
  // destroys it. False, with nothing changed, when there is no such window or the form already has
  // one.
  bool AdoptWindow(std::uint64_t native_id);

  bool Adopted() const { return adopted_; }
  // Why an adopted window can no longer be played over, or empty while it can: its display no
  // longer finds it (destroyed, or made anew by its toolkit under another id), or that display
  // is no longer the current one. The form then keeps the rectangle it last read.
  std::string AdoptedWindowLost() const;
  // An adopted window whose program keeps its own record of whether it shows it (a toolkit's on
  // X11): only that program may hide it.
  bool ProgramTracksVisibility() const;

  void Show();  // makes the window if needed, paints it and brings it to the top
  void Hide();
  bool Visible() const;

  // What Show() puts in the window; a visible form is repainted when it changes or is resized.
  void SetPicture(platform::Surface picture);
  void SetPainter(Painter painter);

 private:
  platform::Rect bounds() const;
  void update_window();
  void repaint();
  platform::Surface paint() const;
  platform::Display* live_display() const;  // the window's Display while it is current

  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  Painter painter_;
  platform::HWND window_ = nullptr;
  platform::Display* display_ = nullptr;
  bool adopted_ = false;
  std::uint64_t adopted_id_ = 0;      // the id its window system gives the adopted window
  mutable platform::Rect last_read_;  // an adopted window's rectangle as last read
};

}  // namespace host

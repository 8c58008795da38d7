// TForm: the owner of a TTwirlix. Its outer rectangle (Left, Top, Width, Height) is in screen
// pixels; its window is made on the current Display the first time Handle() is read. What the
// shown form looks like on the screen is given by the application as a picture of its whole outer
// rectangle, or as a paint callback asked for one at the form's size; the host draws nothing of
// its own over it.
#pragma once

#include <functional>

#include "host/TComponent.h"
#include "platform/surface.h"
#include "platform/win32.h"

namespace host {

class TForm : public TComponent {
 public:
  using Painter = std::function<platform::Surface(int width, int height)>;

  explicit TForm(TComponent* owner);
  ~TForm() override;  // destroys the window, if one was made

  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  void SetBounds(int left, int top, int width, int height);

  platform::HWND Handle();  // made on first use
  bool HandleAllocated() const { return window_ != nullptr; }

  void Show();  // makes the window if needed, paints it and brings it to the top
  void Hide();
  bool Visible() const;

  void SetPicture(platform::Surface picture);  // the picture is scaled to nothing: it should fit
  void SetPainter(Painter painter);

 private:
  void update_window();
  platform::Surface paint() const;

  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  Painter painter_;
  platform::HWND window_ = nullptr;
};

}  // namespace host

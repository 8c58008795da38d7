/* twirlix.h: Twirlix from C (C99), and from anything that calls C (Python's ctypes, ...).
 *
 * ABOUT
 *   A form, a TTwirlix on it, its ten published properties by name, its five methods and a
 *   listener told of every frame. The same header and the same functions on Linux and on
 *   Windows; a function a build cannot serve (adopting a window where the display has none)
 *   returns an error, it is never missing.
 *
 * USAGE
 *     twirlix_form *form;
 *     twirlix_component *tw;
 *     twirlix_form_create(100, 100, 320, 240, &form);
 *     twirlix_component_create(form, &tw);
 *     if (twirlix_set_property(tw, "DobwdCreate", "8") != TWIRLIX_OK)
 *       fprintf(stderr, "%s (%s)\n", twirlix_last_error(), twirlix_last_error_english());
 *     twirlix_rotate_create(tw);   // as the form is about to be shown
 *     twirlix_form_show(form);
 *     twirlix_rotate_closes(tw);   // as it closes
 *     twirlix_form_free(form);     // frees the components on it too
 *
 * CONVENTIONS
 *   Every function but the last-error ones returns a twirlix_status: TWIRLIX_OK (0), or an
 *   error code with a message that twirlix_last_error gives. No C++ exception leaves a function.
 *   Handles are opaque numbers, never reused: a handle freed, or one of another kind, is
 *   refused with TWIRLIX_BAD_HANDLE (freeing twice is harmless). Text in and out is UTF-8.
 *   Calls come from one thread at a time: while the forms and components one thread made live,
 *   a call from another returns TWIRLIX_WRONG_THREAD and does nothing; the effects block the
 *   calling thread until their last frame. The calling convention is cdecl on every platform
 * (TWIRLIX_CALL), structures pass by pointer only, and the one structure passed (twirlix_frame) has
 * the same layout under every Windows compiler. On Windows the functions live in libtwirlix_c.dll
 * (import library libtwirlix_c.dll.a; another compiler makes its own from the DLL); on Linux in
 *   libtwirlix_c.so.1.
 *
 * REFUSALS
 *   The component refuses some property values (DobwdCreate = 0, ...): the property keeps its
 *   value and twirlix_set_property returns TWIRLIX_REFUSED. The component's own message (Russian)
 *   is twirlix_last_error(), an English one twirlix_last_error_english(). By default nothing is
 *   shown: twirlix_show_refusals(1) also hands them to the host's message box (standard error on
 *   Linux, a dialog on Windows).
 *
 * LIMITS
 *   One thread at a time (see CONVENTIONS). The display is one per process: choose it before
 *   making forms. Once the X server the forms are on has gone, every call that needs it returns
 *   TWIRLIX_DISPLAY_LOST: free the forms (that still works) and choose a display again. A form's
 *   rectangle must lie within the coordinates an int holds (left + width, top + height);
 *   other bounds are refused (TWIRLIX_REFUSED).
 */
#ifndef TWIRLIX_TWIRLIX_H
#define TWIRLIX_TWIRLIX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define TWIRLIX_CALL __cdecl
#if defined(TWIRLIX_C_API_BUILDING)
#define TWIRLIX_C_API __declspec(dllexport)
#else
#define TWIRLIX_C_API /* functions need no dllimport: the import library's thunks serve them */
#endif
#elif defined(__GNUC__)
#define TWIRLIX_CALL
#define TWIRLIX_C_API __attribute__((visibility("default")))
#else
#define TWIRLIX_CALL
#define TWIRLIX_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The results (an int, whatever the compiler makes of enums). */
typedef int twirlix_status;
#define TWIRLIX_OK 0
#define TWIRLIX_REFUSED 1          /* the value or the bounds were refused; the old ones stay */
#define TWIRLIX_UNKNOWN_PROPERTY 2 /* no published property of that name */
#define TWIRLIX_BAD_VALUE 3        /* the text is no value of the property's type */
#define TWIRLIX_BAD_HANDLE 4       /* a null, freed or wrong kind of handle */
#define TWIRLIX_BAD_ARGUMENT 5     /* a null pointer, a negative size, ... */
#define TWIRLIX_NO_DISPLAY 6       /* the display asked for cannot be had */
#define TWIRLIX_NO_WINDOW 7        /* no such native window, or this display adopts none */
#define TWIRLIX_TOO_SMALL 8        /* the buffer given is too small; nothing was written */
#define TWIRLIX_BUSY 9             /* called from a frame listener on what is playing */
#define TWIRLIX_FAILED 10          /* anything else (out of memory, ...); see the message */
#define TWIRLIX_DISPLAY_LOST 11    /* the X server the forms are on has gone: free them */
#define TWIRLIX_WRONG_THREAD 12    /* another thread's forms live; nothing was done */

typedef struct twirlix_form twirlix_form;           /* a form (host TForm) */
typedef struct twirlix_component twirlix_component; /* a TTwirlix on a form */

/* The message of the last call that failed on this thread (UTF-8; "" after a success). For a
 * refusal, the component's own words; otherwise English. Valid until the next call. */
TWIRLIX_C_API const char* TWIRLIX_CALL twirlix_last_error(void);
/* The same in English. */
TWIRLIX_C_API const char* TWIRLIX_CALL twirlix_last_error_english(void);
/* The version of the library, as "1.0.0". */
TWIRLIX_C_API const char* TWIRLIX_CALL twirlix_version(void);
/* Nonzero: refusals are also shown by the host's message box. 0 (the default): only reported. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_show_refusals(int show);

/* Why an effect played or stored nothing (no stored pair yet, the size changed, the window gone,
 * the capture failed, ...), one English line a reason. Nonzero: each is also written on standard
 * error as "twirlix: <why>", as TWIRLIX_DEBUG=1 in the environment does; 0 turns that off.
 * twirlix_last_why gives the last reason since the start or since twirlix_forget_why, whether or
 * not it was written ("" when there is none); valid on this thread until its next call. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_report_why(int on);
TWIRLIX_C_API const char* TWIRLIX_CALL twirlix_last_why(void);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_forget_why(void);

/* Displays. Without a choice: Linux draws on a headless in-memory screen of 1024 x 768, Windows
 * on the desktop. twirlix_use_display chooses one by name, with `options` in that display's own
 * words (NULL: its default): "headless", Linux only, its size as "640x480" (default 1024 x 768);
 * "x11" the server, as ":1" or "host:0" (default $DISPLAY), in a build with X11; "desktop",
 * Windows only, none. A name no build has is TWIRLIX_NO_DISPLAY, as is a display this build
 * cannot give; options the display cannot read are TWIRLIX_BAD_ARGUMENT. The functions after it
 * choose one display each: "headless" (width, height; 0 for 1024 x 768), "x11" (the server,
 * NULL: $DISPLAY), "desktop". Forms made before a switch stay with their display and are left
 * alone. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_use_display(const char* name,
                                                              const char* options);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_use_headless_display(int width, int height);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_use_x11_display(const char* server);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_use_desktop_display(void);
/* The screen's size, and its pixels: width x height, 3 bytes blue-green-red, rows of `stride`
 * bytes (at least width * 3) from the top down, `size` bytes in all. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_screen_size(int* width, int* height);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_screen_read(unsigned char* pixels, size_t size,
                                                              size_t stride);

/* Forms: a window of ours on the current display, at screen pixels (left, top), hidden. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_form_create(int left, int top, int width,
                                                              int height, twirlix_form** form);
/* A form over another program's window: an X11 window id, or an HWND as
 * (uint64_t)(uintptr_t)hwnd. The form takes the window's rectangle, shows and hides it, and
 * never destroys it. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_form_adopt(uint64_t native_window,
                                                             twirlix_form** form);
/* Frees the form, its window (not an adopted one) and every component on it. NULL: nothing. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_form_free(twirlix_form* form);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_form_show(twirlix_form* form);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_form_hide(twirlix_form* form);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_form_set_bounds(twirlix_form* form, int left,
                                                                  int top, int width, int height);
/* Any of the pointers may be NULL. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_form_get_bounds(twirlix_form* form, int* left,
                                                                  int* top, int* width,
                                                                  int* height);
/* What the shown form looks like: its whole outer rectangle, in the layout of
 * twirlix_screen_read; copied. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_form_set_picture(twirlix_form* form,
                                                                   const unsigned char* pixels,
                                                                   int width, int height,
                                                                   size_t stride);

/* The component, owned by its form. The files it keeps its picture in lie in the user's
 * temporary directory ($TMPDIR on Linux). */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_component_create(twirlix_form* form,
                                                                   twirlix_component** component);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_component_free(twirlix_component* component);

/* The published properties, in the order a form file stores them: WdminCreate, DobwdCreate,
 * DobygCreate, DobsleepCreate, WdminClose, DobwdClose, DobygClose, DobsleepClose, FileNamerastr,
 * FileNamesize. Names compare without regard to ASCII case. */
TWIRLIX_C_API int TWIRLIX_CALL twirlix_property_count(void);
TWIRLIX_C_API const char* TWIRLIX_CALL twirlix_property_name(int index); /* NULL out of range */

/* Values as text: decimal integers ("8", "-5"), reals as C writes them ("0.1", "-1e-3"), file
 * names as they are. Setting goes through the component's setter and its checks. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_set_property(twirlix_component* component,
                                                               const char* name, const char* value);
/* Writes the value and a terminating zero into buffer (size bytes); *needed (may be NULL) gets
 * the bytes it takes, zero included, also when it does not fit (TWIRLIX_TOO_SMALL). */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_get_property(twirlix_component* component,
                                                               const char* name, char* buffer,
                                                               size_t size, size_t* needed);
/* Typed: an integer property (or a real one, from an integer) and a real property. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_set_property_int(twirlix_component* component,
                                                                   const char* name, int64_t value);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_get_property_int(twirlix_component* component,
                                                                   const char* name,
                                                                   int64_t* value);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_set_property_double(twirlix_component* component,
                                                                      const char* name,
                                                                      double value);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_get_property_double(twirlix_component* component,
                                                                      const char* name,
                                                                      double* value);

/* The component's methods. */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_rotate_create(twirlix_component* component);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_rotate_resize(twirlix_component* component);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_write_rastr(twirlix_component* component);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_rotate_close(twirlix_component* component);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_rotate_closes(twirlix_component* component);
/* Its state: EffectDone, and whether a picture is held for the closing (0 or 1). */
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_effect_done(twirlix_component* component,
                                                              int* done);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_image_held(twirlix_component* component,
                                                             int* held);

/* One frame an effect tried. The real comes first, so that every compiler lays it out alike
 * (32 bytes). */
#define TWIRLIX_OPENING 0
#define TWIRLIX_CLOSING 1
typedef struct twirlix_frame {
  double angle;   /* the frame's turning angle, radians */
  int32_t effect; /* TWIRLIX_OPENING or TWIRLIX_CLOSING */
  int32_t index;  /* 0 for the first frame the effect tries */
  uint32_t width; /* frame width, pixels */
  int32_t height; /* frame height, pixels */
  int32_t drawn;  /* 0: the closing effect skipped it */
  uint32_t pause; /* the pause that follows it, milliseconds */
} twirlix_frame;

/* Called after each frame is on the screen (or skipped), before its pause; the frame is valid
 * during the call. It may read properties and the screen, but not free or play what is playing
 * (TWIRLIX_BUSY). NULL removes the listener. */
typedef void(TWIRLIX_CALL* twirlix_frame_listener)(const twirlix_frame* frame, void* user_data);
TWIRLIX_C_API twirlix_status TWIRLIX_CALL twirlix_set_frame_listener(
    twirlix_component* component, twirlix_frame_listener listener, void* user_data);

#ifdef __cplusplus
}
#endif

#endif /* TWIRLIX_TWIRLIX_H */

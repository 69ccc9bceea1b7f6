/*
 * Turns SDL events into the program's own input events, and pushes made-up SDL events so a script
 * can drive keys, text, pointer, wheel and closing through the same queue. The file-scope state is
 * shared across calls: polling updates the pointer position and the window of the last event. A
 * flag makes polling drop pointer events that carry a window, so only pushed ones pass. Each
 * successful Platform_Start_Video is paired with an SDL_QuitSubSystem, either in
 * Platform_Desktop_Size or in the picture window's destructor. The rest covers timing, sleeping,
 * the cursor, message boxes, opening documents and a borderless window that shows a picture.
 */
#include "Platform_Input.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Image_Files.h"

namespace {

// Pointer position as of the last polled motion or button event; wheel events report it, since
// they carry none of their own here.
std::int32_t mouse_x = 0, mouse_y = 0;
// Window ID of the event last returned by polling; it is reset to 0 for each event, and quit
// events and pushed events leave it at 0.
std::uint32_t last_window = 0;
// When true, pointer events with a nonzero window ID (real ones) are dropped, and only pushed ones
// are used.
bool pointer_from_script_only = false;

struct TKey_Pair {
  SDL_Keycode sdl;
  std::uint16_t vk;
};

// Keys whose number is not their character.
constexpr TKey_Pair KEY_TABLE[] = {
    {SDLK_BACKSPACE, 8},   {SDLK_TAB, 9},         {SDLK_RETURN, 13},      {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},     {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},       {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},       {SDLK_RALT, 18},       {SDLK_PAUSE, 19},       {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},     {SDLK_SPACE, 32},      {SDLK_PAGEUP, 33},      {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},        {SDLK_HOME, 36},       {SDLK_LEFT, 37},        {SDLK_UP, 38},
    {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},       {SDLK_INSERT, 45},      {SDLK_DELETE, 46},
    {SDLK_KP_PLUS, 107},   {SDLK_KP_MINUS, 109},  {SDLK_KP_PERIOD, 190},  {SDLK_KP_DIVIDE, 191},
    {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},    {SDLK_COMMA, 188},      {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},    {SDLK_SLASH, 191},     {SDLK_BACKQUOTE, 192},  {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
};

// Pushes a press and then a release with the same key and modifiers; no window ID is set, so these
// carry window 0.
void Push_Key(SDL_Keycode key, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

// The unshifted key and whether Shift is needed for a character on a US
// layout; key 0 when no key types it.
void Key_Of_Char(char c, SDL_Keycode& key, bool& shift) {
  // The two strings run in parallel: the character at index i of shifted is typed with Shift on
  // the key at index i of plain, e.g. '!' at 1 comes from '1', and '?' at 20 comes from '/'.
  static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
  static const char plain[] = "`1234567890-=[]\\;',./";
  shift = false;
  key = 0;
  // SDL letter keycodes are the lowercase characters, so 'G' becomes key 'g' with Shift.
  if (c >= 'A' && c <= 'Z') {
    shift = true;
    key = SDL_Keycode(c - 'A' + 'a');
  } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') {
    key = SDL_Keycode(c);
  } else if (const char* p = std::strchr(shifted, c); p && c) {
    shift = true;
    key = SDL_Keycode(plain[p - shifted]);
  } else if (const char* q = std::strchr(plain, c); q && c) {
    key = SDL_Keycode(c);
  }
}

}  // namespace

// The table is checked first, then the ranges: 'a'..'z' give 65..90, digits keep their character
// code, keypad 0..9 give '0'..'9', and F1..F12 give 112..123. Any other key gives 0.
std::uint16_t Platform_Virtual_Key(std::int32_t sdl_key) {
  for (const TKey_Pair& p : KEY_TABLE)
    if (p.sdl == sdl_key) return p.vk;
  if (sdl_key >= SDLK_a && sdl_key <= SDLK_z) return std::uint16_t('A' + (sdl_key - SDLK_a));
  if (sdl_key >= SDLK_0 && sdl_key <= SDLK_9) return std::uint16_t(sdl_key);
  if (sdl_key >= SDLK_KP_1 && sdl_key <= SDLK_KP_9) return std::uint16_t('1' + (sdl_key - SDLK_KP_1));
  if (sdl_key == SDLK_KP_0) return '0';
  if (sdl_key >= SDLK_F1 && sdl_key <= SDLK_F12) return std::uint16_t(112 + (sdl_key - SDLK_F1));
  return 0;
}

// The KMOD_ masks cover left and right, so either Shift key sets INPUT_SHIFT.
std::uint8_t Platform_Shift_Bits(std::uint32_t sdl_mod) {
  std::uint8_t bits = 0;
  if (sdl_mod & KMOD_SHIFT) bits |= INPUT_SHIFT;
  if (sdl_mod & KMOD_ALT) bits |= INPUT_ALT;
  if (sdl_mod & KMOD_CTRL) bits |= INPUT_CTRL;
  return bits;
}

// Consumes queued events until one maps to an input event, fills it in and returns true. Skipped
// events are lost. Returns false when video is not started or the queue is empty.
bool Platform_Poll_Event(TInput_Event& event) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    event = TInput_Event{};
    last_window = 0;
    switch (e.type) {
      case SDL_QUIT:
        event.kind = TInput_Kind::Close;
        return true;
      case SDL_WINDOWEVENT:
        last_window = e.window.windowID;
        // Any other window event is consumed and skipped.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) event.kind = TInput_Kind::Close;
        else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) event.kind = TInput_Kind::Minimized;
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED) event.kind = TInput_Kind::Restored;
        else continue;
        return true;
      case SDL_KEYDOWN:
        last_window = e.key.windowID;
        event.kind = TInput_Kind::Key_Down;
        event.key = Platform_Virtual_Key(e.key.keysym.sym);
        event.shift = Platform_Shift_Bits(e.key.keysym.mod);
        // Keys without a number are consumed rather than returned.
        if (event.key == 0) continue;
        return true;
      case SDL_MOUSEMOTION:
        // Events the program pushes carry no window.
        if (pointer_from_script_only && e.motion.windowID != 0) continue;
        last_window = e.motion.windowID;
        mouse_x = e.motion.x;
        mouse_y = e.motion.y;
        event.kind = TInput_Kind::Mouse_Move;
        event.x = mouse_x;
        event.y = mouse_y;
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // The same filter as for motion applies, since pushed button events also carry window 0.
        if (pointer_from_script_only && e.button.windowID != 0) continue;
        last_window = e.button.windowID;
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
            e.button.button != SDL_BUTTON_MIDDLE)
          continue;
        mouse_x = e.button.x;
        mouse_y = e.button.y;
        event.kind = e.type == SDL_MOUSEBUTTONDOWN ? TInput_Kind::Mouse_Down : TInput_Kind::Mouse_Up;
        // 0 left, 1 right, 2 middle: the numbering Platform_Inject_Mouse_Button takes.
        event.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        // Modifiers are read as they are now, since button events hold none of their own.
        event.shift = Platform_Shift_Bits(SDL_GetModState());
        event.x = mouse_x;
        event.y = mouse_y;
        return true;
      }
      case SDL_MOUSEWHEEL: {
        if (pointer_from_script_only && e.wheel.windowID != 0) continue;
        last_window = e.wheel.windowID;
        std::int32_t y = e.wheel.y;
        // Flipped wheels are negated so that positive means the same direction either way; each
        // notch counts 120, so y = 2 gives 240.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y == 0) continue;
        event.kind = TInput_Kind::Wheel;
        event.wheel_delta = y * 120;
        event.shift = Platform_Shift_Bits(SDL_GetModState());
        event.x = mouse_x;
        event.y = mouse_y;
        return true;
      }
      default:
        continue;
    }
  }
  return false;
}

// Gives the position as of the last polled event, not a live query.
void Platform_Mouse_Position(std::int32_t& x, std::int32_t& y) {
  x = mouse_x;
  y = mouse_y;
}

std::uint32_t Platform_Last_Event_Window() { return last_window; }

// key_name is an SDL key name; an unknown name returns false and pushes nothing. Shift bits are
// sent as the left modifiers.
bool Platform_Inject_Key(const std::string& key_name, std::uint8_t shift) {
  const SDL_Keycode key = SDL_GetKeyFromName(key_name.c_str());
  if (key == SDLK_UNKNOWN) return false;
  Uint16 mod = 0;
  if (shift & INPUT_SHIFT) mod |= KMOD_LSHIFT;
  if (shift & INPUT_ALT) mod |= KMOD_LALT;
  if (shift & INPUT_CTRL) mod |= KMOD_LCTRL;
  Push_Key(key, mod);
  return true;
}

// Each character becomes a press and release pair. Characters with no key on a US layout, such as
// '\n' or '\t', are skipped without notice.
void Platform_Inject_Text(const std::string& text) {
  for (char c : text) {
    SDL_Keycode key = 0;
    bool shift = false;
    Key_Of_Char(c, key, shift);
    if (key) Push_Key(key, shift ? KMOD_LSHIFT : 0);
  }
}

void Platform_Set_Pointer_From_Script_Only(bool on) { pointer_from_script_only = on; }

// No window ID is set, so the event passes the script-only pointer filter.
void Platform_Inject_Mouse_Move(std::int32_t x, std::int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void Platform_Inject_Mouse_Button(bool down, std::uint8_t button, std::int32_t x, std::int32_t y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button == 1 ? SDL_BUTTON_RIGHT : button == 2 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// The move is pushed first so that mouse_x and mouse_y hold (x, y) when the wheel event, which
// takes its position from them, is polled.
void Platform_Inject_Wheel(std::int32_t notches, std::int32_t x, std::int32_t y) {
  Platform_Inject_Mouse_Move(x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
}

void Platform_Inject_Close() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// Both statics are set on the first call, so times count from that call, which returns about 0.
double Platform_Seconds() {
  static const Uint64 frequency = SDL_GetPerformanceFrequency();
  static const Uint64 start = SDL_GetPerformanceCounter();
  return double(SDL_GetPerformanceCounter() - start) / double(frequency);
}

void Platform_Sleep_Ms(std::uint32_t ms) { SDL_Delay(ms); }

// An offscreen or dummy driver is accepted only when SDL_VIDEODRIVER names it. Otherwise SDL fell
// back to it for lack of a display, and video is shut down again. E.g. "x11,dummy": "x11" (length
// 3) does not match "dummy", then "dummy" matches case-insensitively, so the call returns true.
bool Platform_Start_Video(std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if (name != "offscreen" && name != "dummy") return true;
  // SDL_VIDEODRIVER may list several, separated by commas.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  for (const char* entry = asked; entry && *entry;) {
    const char* end = std::strchr(entry, ',');
    const std::size_t length = end ? std::size_t(end - entry) : std::strlen(entry);
    if (length == name.size() && SDL_strncasecmp(entry, name.c_str(), length) == 0) return true;
    entry = end ? end + 1 : nullptr;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (why) *why = "no display; DISPLAY and WAYLAND_DISPLAY name none that answers";
  return false;
}

// Starts and stops video around the query of display 0, so the pairing of starts and quits stays
// balanced.
bool Platform_Desktop_Size(std::int32_t& width, std::int32_t& height) {
  if (!Platform_Start_Video()) return false;
  SDL_DisplayMode mode{};
  const bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
  if (ok) {
    width = mode.w;
    height = mode.h;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

void Platform_Show_Cursor(bool show) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// The text goes to stderr as well as to a box with no parent window.
void Platform_Message_Box(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "globarch: %s: %s\n", caption.c_str(), text.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

bool Platform_Open_Document(const std::string& native_path_or_url) {
  return SDL_OpenURL(native_path_or_url.c_str()) == 0;
}

// If creation fails, video is shut down at once to balance the start, and f_window is never set.
// Each method checks it.
TPicture_Window::TPicture_Window(const std::string& title, std::int32_t width, std::int32_t height) {
  if (!Platform_Start_Video()) return;
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_BORDERLESS);
  if (!w) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  f_window = w;
  f_id = SDL_GetWindowID(w);
}

TPicture_Window::~TPicture_Window() {
  if (!f_window) return;
  SDL_DestroyWindow(static_cast<SDL_Window*>(f_window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TPicture_Window::m_Raise() {
  if (f_window) SDL_RaiseWindow(static_cast<SDL_Window*>(f_window));
}

// Wraps the picture's pixels in a surface without copying them, with a pitch of width * 4. It
// blits at the window's origin, clipped to the window, without blending so alpha is copied and not
// mixed. Empty pictures are ignored.
void TPicture_Window::m_Show(const TImage& picture) {
  SDL_Window* w = static_cast<SDL_Window*>(f_window);
  if (!w || picture.width <= 0 || picture.height <= 0) return;
  SDL_Surface* target = SDL_GetWindowSurface(w);
  if (!target) return;
  // The picture's pixels are 0xAARRGGBB words.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32, picture.width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (source) {
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
  }
  SDL_UpdateWindowSurface(w);
}

#include "XSession.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_set>

namespace Velquin {
namespace Tools {

namespace {

Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

bool Viewable(Display* display, unsigned long window, XWindowAttributes& attributes)
{
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Windows of other clients may go while we read them: an error of our requests then is no reason to end
// the process (Xlib's default handler exits). The handler is the process's, so it is ours only meanwhile.
class IgnoreErrors
{
public:
    explicit IgnoreErrors(Display* display) : mDisplay(display), mPrevious(XSetErrorHandler(Ignore)) {}
    ~IgnoreErrors()
    {
        XSync(mDisplay, False);
        XSetErrorHandler(mPrevious);
    }
    IgnoreErrors(const IgnoreErrors&) = delete;
    IgnoreErrors& operator=(const IgnoreErrors&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }

    Display* mDisplay;
    XErrorHandler mPrevious;
};

// The display when there is one and the window shows on it, else null.
Display* DisplayShowing(void* display, unsigned long window, XWindowAttributes& attributes)
{
    return display && Viewable(AsDisplay(display), window, attributes) ? AsDisplay(display) : nullptr;
}

} // namespace

int XPixels::CountColours(int limit) const
{
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t pixel : rgb)
        if (seen.insert(pixel).second && static_cast<int>(seen.size()) >= limit)
            break;
    return static_cast<int>(seen.size());
}

long XPixels::Count(std::uint32_t colour) const
{
    return static_cast<long>(std::count(rgb.begin(), rgb.end(), colour));
}

XSession::XSession()
{
    Display* display = XOpenDisplay(nullptr);
    mDisplay = display;
    if (!display)
        return;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    mXTest = XTestQueryExtension(display, &event, &error, &major, &minor) == True;
}

XSession::~XSession()
{
    if (mDisplay)
        XCloseDisplay(AsDisplay(mDisplay));
}

bool XSession::Origin(unsigned long window, int& x, int& y)
{
    if (!mDisplay)
        return false;
    Display* display = AsDisplay(mDisplay);
    ::Window child = 0;
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == True;
}

unsigned long XSession::Root() const
{
    return mDisplay ? DefaultRootWindow(AsDisplay(mDisplay)) : 0;
}

bool XSession::Grab(unsigned long window, XPixels& out)
{
    XWindowAttributes attributes;
    Display* display = DisplayShowing(mDisplay, window, attributes);
    if (!display)
        return false;
    const IgnoreErrors ignore(display);
    int x = 0;
    int y = 0;
    if (!Origin(window, x, y))
        return false;
    // XGetImage refuses a window that is not wholly on the screen.
    const Screen* screen = attributes.screen;
    if (x < 0 || y < 0 || x + attributes.width > WidthOfScreen(screen) || y + attributes.height > HeightOfScreen(screen))
        return false;
    // Read from the root window: what another window (a menu the editor opened) shows over it is part of
    // the picture, where the window's own contents would leave such places undefined.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.width = attributes.width;
    out.height = attributes.height;
    out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                       image->blue_mask == 0xff && image->byte_order == LSBFirst;
    for (int row = 0; row < out.height; ++row)
    {
        std::uint32_t* target = out.rgb.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width);
        if (plain)
        {
            const auto* source = reinterpret_cast<const std::uint32_t*>(image->data + row * image->bytes_per_line);
            for (int column = 0; column < out.width; ++column)
                target[column] = source[column] & 0xffffffu;
        }
        else
            for (int column = 0; column < out.width; ++column)
                target[column] = static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xffffffu;
    }
    XDestroyImage(image);
    return true;
}

namespace {

void Send(Display* display, const std::function<void()>& pump)
{
    XFlush(display);
    XSync(display, False);
    pump();
}

unsigned ButtonOf(const PointerModifiers& modifiers)
{
    return modifiers.right ? 3u : 1u;
}

} // namespace

bool XSession::MoveTo(unsigned long window, int x, int y, const std::function<void()>& pump)
{
    if (!mDisplay || !mXTest)
        return false;
    Display* display = AsDisplay(mDisplay);
    int originX = 0;
    int originY = 0;
    if (!Origin(window, originX, originY))
        return false;
    XTestFakeMotionEvent(display, DefaultScreen(display), originX + x, originY + y, CurrentTime);
    Send(display, pump);
    return true;
}

void XSession::HoldModifiers(const PointerModifiers& modifiers, bool down, const std::function<void()>& pump)
{
    Display* display = AsDisplay(mDisplay);
    for (const auto& [held, symbol] : {std::pair{modifiers.ctrl, XK_Control_L}, std::pair{modifiers.shift, XK_Shift_L},
                                       std::pair{modifiers.alt, XK_Alt_L}})
        if (held)
        {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, static_cast<KeySym>(symbol)), down ? True : False,
                              CurrentTime);
            Send(display, pump);
        }
}

bool XSession::Drag(unsigned long window, int x, int y, int dx, int dy, int steps,
                    const std::function<void()>& pump, const PointerModifiers& modifiers)
{
    // The pointer enters first, as a hand moves there before it presses.
    if (!MoveTo(window, x, y, pump))
        return false;
    Display* display = AsDisplay(mDisplay);
    HoldModifiers(modifiers, true, pump);
    XTestFakeButtonEvent(display, ButtonOf(modifiers), True, CurrentTime);
    Send(display, pump);
    steps = std::max(1, steps);
    bool moved = true;
    for (int step = 1; step <= steps && moved; ++step)
    {
        // Each step goes on from where the pointer is: a plug-in that puts it back mid-drag (an unbounded
        // drag near the screen's edge) still gets the whole distance, as from a hand. (XTest's relative
        // moves would add the server's pointer acceleration.)
        int atX = 0;
        int atY = 0;
        moved = Pointer(DefaultRootWindow(display), atX, atY);
        atX += dx * step / steps - dx * (step - 1) / steps;
        atY += dy * step / steps - dy * (step - 1) / steps;
        XTestFakeMotionEvent(display, DefaultScreen(display), atX, atY, CurrentTime);
        Send(display, pump);
    }
    // Released whatever happened, unless asked to stay down: a button left down holds the plug-in's gesture
    // open.
    if (modifiers.held)
        mHeldButton = ButtonOf(modifiers);
    else
    {
        XTestFakeButtonEvent(display, ButtonOf(modifiers), False, CurrentTime);
        Send(display, pump);
    }
    HoldModifiers(modifiers, false, pump);
    return moved;
}

void XSession::ReleaseHeldButton(const std::function<void()>& pump)
{
    if (mHeldButton == 0 || mDisplay == nullptr)
        return;
    Display* display = AsDisplay(mDisplay);
    XTestFakeButtonEvent(display, mHeldButton, False, CurrentTime);
    mHeldButton = 0;
    Send(display, pump);
}

bool XSession::DoubleClick(unsigned long window, int x, int y, const PointerModifiers& modifiers,
                           const std::function<void()>& pump)
{
    if (!MoveTo(window, x, y, pump))
        return false;
    Display* display = AsDisplay(mDisplay);
    HoldModifiers(modifiers, true, pump);
    // All four reach the server before the plug-in handles the first: a first click that keeps a loaded
    // message thread busy must not push the second out of the double-click time.
    for (int click = 0; click < 2; ++click)
    {
        XTestFakeButtonEvent(display, ButtonOf(modifiers), True, CurrentTime);
        XTestFakeButtonEvent(display, ButtonOf(modifiers), False, CurrentTime);
    }
    Send(display, pump);
    HoldModifiers(modifiers, false, pump);
    return true;
}

bool XSession::Wheel(unsigned long window, int x, int y, int notches, const PointerModifiers& modifiers,
                     const std::function<void()>& pump)
{
    if (!MoveTo(window, x, y, pump))
        return false;
    Display* display = AsDisplay(mDisplay);
    HoldModifiers(modifiers, true, pump);
    const unsigned button = notches > 0 ? 4u : 5u;
    for (int notch = 0; notch < std::abs(notches); ++notch)
    {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        Send(display, pump);
    }
    HoldModifiers(modifiers, false, pump);
    return true;
}

bool XSession::Pointer(unsigned long window, int& x, int& y)
{
    if (!mDisplay)
        return false;
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned mask = 0;
    return XQueryPointer(AsDisplay(mDisplay), window, &root, &child, &rootX, &rootY, &x, &y, &mask) == True;
}

bool XSession::KeyCodes(const std::string& keys, std::vector<unsigned char>& codes)
{
    Display* display = AsDisplay(mDisplay);
    std::size_t from = 0;
    while (from <= keys.size())
    {
        std::size_t to = keys.find('+', from + 1); // a '+' of its own is a key name ("ctrl++" is no name)
        if (to == std::string::npos)
            to = keys.size();
        std::string name = keys.substr(from, to - from);
        if (name == "ctrl")
            name = "Control_L";
        else if (name == "shift")
            name = "Shift_L";
        else if (name == "alt")
            name = "Alt_L";
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
            return false;
        // A symbol on a key's shifted level ("plus" on the "equal" key) is typed with Shift, as a hand does.
        if (XkbKeycodeToKeysym(display, code, 0, 0) != symbol && XkbKeycodeToKeysym(display, code, 0, 1) == symbol)
            codes.push_back(XKeysymToKeycode(display, XK_Shift_L));
        codes.push_back(code);
        from = to + 1;
    }
    return true;
}

void XSession::PressAndRelease(const std::vector<unsigned char>& codes, const std::function<void()>& pump)
{
    Display* display = AsDisplay(mDisplay);
    auto send = [&] {
        XSync(display, False);
        pump();
    };
    if (codes.empty())
        return;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i)
    {
        XTestFakeKeyEvent(display, codes[i], True, CurrentTime);
        send();
    }
    // The last key is released as soon as it is pressed: the server repeats a key held longer than its
    // auto-repeat delay, and a plug-in busy with the press (a rebuild on a loaded machine) would hold it.
    XTestFakeKeyEvent(display, codes.back(), True, CurrentTime);
    XTestFakeKeyEvent(display, codes.back(), False, CurrentTime);
    send();
    for (std::size_t i = codes.size() - 1; i-- > 0;)
    {
        XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
        send();
    }
}

bool XSession::Type(unsigned long window, const std::string& keys, const std::function<void()>& pump)
{
    XWindowAttributes attributes;
    Display* display = DisplayShowing(mDisplay, window, attributes);
    int x = 0;
    int y = 0;
    std::vector<unsigned char> codes;
    if (!display || !mXTest || !Origin(window, x, y) || !KeyCodes(keys, codes))
        return false;
    // The keyboard goes where the pointer is, whatever focus an earlier client left behind (a focus window
    // that went away can leave none, and keys then reach no one).
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XTestFakeMotionEvent(display, DefaultScreen(display), x + attributes.width / 2, y + attributes.height / 2,
                         CurrentTime);
    XSync(display, False);
    pump();
    PressAndRelease(codes, pump);
    return true;
}

bool XSession::TypeText(const std::string& text, const std::function<void()>& pump)
{
    if (!mDisplay || !mXTest)
        return false;
    // Printable ASCII by the keysym names of its punctuation; letters and digits name themselves.
    static const std::pair<char, const char*> kNames[] = {
        {' ', "space"},      {'.', "period"},     {'/', "slash"},      {'-', "minus"},    {'_', "underscore"},
        {',', "comma"},      {'\\', "backslash"}, {':', "colon"},      {'+', "plus"},     {'(', "parenleft"},
        {')', "parenright"}, {'\'', "apostrophe"}, {'"', "quotedbl"},  {'*', "asterisk"}, {'?', "question"},
        {'<', "less"},       {'>', "greater"},    {'|', "bar"},        {'=', "equal"},    {'&', "ampersand"}};
    std::vector<std::vector<unsigned char>> keys;
    for (char c : text)
    {
        std::string name(1, c);
        for (const auto& [character, keysym] : kNames)
            if (c == character)
                name = keysym;
        std::vector<unsigned char> codes;
        if (!KeyCodes(name, codes))
            return false;
        keys.push_back(std::move(codes));
    }
    KeepFocus();
    for (const auto& codes : keys)
        PressAndRelease(codes, pump);
    return true;
}

void XSession::KeepFocus()
{
    // The keys go where the keyboard focus is: a click on a text box has given it to the window that owns
    // the box, as a window manager leaves it to a client. Moving the focus now would take it from there,
    // and the box would end its edit before the first key.
    Display* display = AsDisplay(mDisplay);
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None)
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
}

bool XSession::Press(const std::string& keys, const std::function<void()>& pump)
{
    std::vector<unsigned char> codes;
    if (!mDisplay || !mXTest || !KeyCodes(keys, codes))
        return false;
    KeepFocus();
    PressAndRelease(codes, pump);
    return true;
}

bool XSession::Move(unsigned long window, int x, int y, const std::function<void()>& pump)
{
    return MoveTo(window, x, y, pump);
}

std::vector<unsigned long> XSession::ViewableTopLevel()
{
    std::vector<unsigned long> windows;
    if (!mDisplay)
        return windows;
    Display* display = AsDisplay(mDisplay);
    const IgnoreErrors ignore(display);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return windows;
    XWindowAttributes attributes;
    for (unsigned i = 0; i < count; ++i)
        if (Viewable(display, children[i], attributes))
            windows.push_back(children[i]);
    if (children)
        XFree(children);
    return windows;
}

bool XSession::Click(unsigned long window, int x, int y, const std::function<void()>& pump,
                     const PointerModifiers& modifiers)
{
    // Held for a few pump rounds, as a hand does: a menu that polls the button must see it down.
    return Drag(window, x, y, 0, 0, 5, pump, modifiers);
}

void XSession::CollectViewable(unsigned long window, std::vector<unsigned long>& out)
{
    Display* display = AsDisplay(mDisplay);
    XWindowAttributes attributes;
    if (!Viewable(display, window, attributes))
        return;
    // An input-only window shows nothing and cannot be cleared.
    if (attributes.c_class == InputOutput)
        out.push_back(window);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        CollectViewable(children[i], out);
    if (children)
        XFree(children);
}

bool XSession::Invalidate(unsigned long window, std::uint32_t colour)
{
    XWindowAttributes attributes;
    Display* display = DisplayShowing(mDisplay, window, attributes);
    if (!display)
        return false;
    const IgnoreErrors ignore(display);
    XGCValues values;
    values.foreground = colour;
    values.subwindow_mode = IncludeInferiors;
    GC gc = XCreateGC(display, window, GCForeground | GCSubwindowMode, &values);
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height));
    XFreeGC(display, gc);
    std::vector<unsigned long> windows;
    CollectViewable(window, windows);
    // A window without a background keeps the colour where it is cleared; the Expose event asks its owner
    // to paint it all again.
    for (unsigned long each : windows)
        XClearArea(display, each, 0, 0, 0, 0, True);
    XSync(display, False);
    return true;
}

bool XSession::SetMapped(unsigned long window, bool mapped)
{
    if (!mDisplay || !window)
        return false;
    Display* display = AsDisplay(mDisplay);
    mapped ? XMapWindow(display, window) : XUnmapWindow(display, window);
    XSync(display, False);
    return true;
}

void XSession::Sync()
{
    if (mDisplay)
        XSync(AsDisplay(mDisplay), False);
}

int XSession::CountViewableTopLevel()
{
    return static_cast<int>(ViewableTopLevel().size());
}

} // namespace Tools
} // namespace Velquin

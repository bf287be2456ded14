#pragma once
// A connection of the host's own to the X server, for what JUCE's hosting does not offer: a window's
// pixels as the screen shows them (a plug-in's editor is a foreign X child window that JUCE cannot
// snapshot), real pointer events through the XTest extension, and asking every window under a window to
// repaint. Kept free of JUCE so that Xlib's macros meet no JUCE header.
// Thread: one thread at a time (the JUCE message thread in the tools); a second session may read windows
// on a thread of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velquin {
namespace Tools {

// What a hand holds while it clicks, drags or turns the wheel: modifier keys, and the right button in
// place of the first.
struct PointerModifiers
{
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool right = false;
    // A drag's button stays down at its end, until ReleaseHeldButton.
    bool held = false;
};

// One grabbed image, 0xRRGGBB per pixel, row by row.
struct XPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    // How many different colours it shows, counted up to `limit`.
    int CountColours(int limit) const;
    // How many pixels are exactly `colour`.
    long Count(std::uint32_t colour) const;
};

class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }
    bool HasXTest() const { return mXTest; }

    // The window's content with everything inside it, as it shows on the screen; false unless the window
    // is viewable and wholly on the screen.
    bool Grab(unsigned long window, XPixels& out);

    // The root window: the whole display, what every window shows over it included.
    unsigned long Root() const;

    // The window's top-left corner on the root window.
    bool Origin(unsigned long window, int& x, int& y);

    // Presses the first button at (x, y) of the window, moves by (dx, dy) in `steps` steps and releases it,
    // each event sent through XTest; `pump` runs between the events so that the clients take them. The
    // modifier keys are pressed before the button and released after it.
    bool Drag(unsigned long window, int x, int y, int dx, int dy, int steps, const std::function<void()>& pump,
              const PointerModifiers& modifiers = {});

    // Releases the button a drag left down (`held`); nothing when none is.
    void ReleaseHeldButton(const std::function<void()>& pump);
    bool HoldsButton() const { return mHeldButton != 0; }

    // Two quick clicks at (x, y) of the window, well within a double-click's time, through XTest.
    bool DoubleClick(unsigned long window, int x, int y, const PointerModifiers& modifiers,
                     const std::function<void()>& pump);

    // Turns the wheel by `notches` at (x, y) of the window, one notch per button event (X's buttons 4 and
    // 5): positive away from the user (up), negative towards.
    bool Wheel(unsigned long window, int x, int y, int notches, const PointerModifiers& modifiers,
               const std::function<void()>& pump);

    // Where the pointer is, in the window's pixels.
    bool Pointer(unsigned long window, int& x, int& y);

    // Moves the pointer to the window's middle (without a window manager the keyboard goes where the
    // pointer is) and types `keys` there through XTest: key names of Xlib ("plus", "minus", "a", "F1")
    // joined with '+' to modifiers ("ctrl", "shift", "alt"), e.g. "ctrl+plus". False for an unknown name.
    bool Type(unsigned long window, const std::string& keys, const std::function<void()>& pump);

    // Types the characters of `text` (printable ASCII) where the keyboard goes now, without moving the
    // pointer or the keyboard focus (a clicked text box's window holds it), each character as its key (with
    // Shift where its symbol needs it). False for one no key types.
    bool TypeText(const std::string& text, const std::function<void()>& pump);

    // Presses `keys` (names as for Type) where the keyboard goes now, as TypeText does: Return into a text
    // box being edited, Escape into an open menu. False for an unknown name.
    bool Press(const std::string& keys, const std::function<void()>& pump);

    // The viewable windows directly under the root: a menu a client opens is one.
    std::vector<unsigned long> ViewableTopLevel();

    // Presses and releases the first button at (x, y) of the window, which may lie outside it (a menu the
    // window opened), through XTest.
    bool Click(unsigned long window, int x, int y, const std::function<void()>& pump,
               const PointerModifiers& modifiers = {});

    // Moves the pointer to (x, y) of the window through XTest, no button pressed.
    bool Move(unsigned long window, int x, int y, const std::function<void()>& pump);

    // How many windows directly under the root window are viewable.
    int CountViewableTopLevel();

    // Fills the window and everything inside it with `colour`, then clears every viewable window under it
    // with exposures, so that each owner gets an Expose event for all it shows and repaints it.
    bool Invalidate(unsigned long window, std::uint32_t colour);

    // Maps or unmaps the window at once, as a window manager minimises and restores it.
    bool SetMapped(unsigned long window, bool mapped);

    // Waits until the server has handled everything sent.
    void Sync();

private:
    // The key codes a "ctrl+plus"-like key combination presses, in order; false for an unknown name.
    bool KeyCodes(const std::string& keys, std::vector<unsigned char>& codes);
    // Presses the keys in order and releases them in reverse.
    void PressAndRelease(const std::vector<unsigned char>& codes, const std::function<void()>& pump);
    void CollectViewable(unsigned long window, std::vector<unsigned long>& out);
    // Holds (or lets go of) the modifier keys a pointer input names.
    void HoldModifiers(const PointerModifiers& modifiers, bool down, const std::function<void()>& pump);
    // The pointer moved to (x, y) of the window, ready for buttons; false without XTest or the window.
    bool MoveTo(unsigned long window, int x, int y, const std::function<void()>& pump);
    // A focus that went nowhere (its window gone) is handed to the pointer; any other is left alone.
    void KeepFocus();

    void* mDisplay = nullptr; // Display*
    bool mXTest = false;
    unsigned mHeldButton = 0; // the X button a drag left down, 0 for none
};

} // namespace Tools
} // namespace Velquin

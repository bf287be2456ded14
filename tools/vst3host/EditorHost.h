#pragma once
// A hosted plug-in's editor in a top-level window of its own, as a host shows it: JUCE's hosting creates
// the editor (for VST3 it offers the plug-in an IPlugFrame and, on Linux, its IRunLoop), and the window
// holds it at the top-left of the screen. What the window shows is read through the host's own X
// connection, since the plug-in paints into a foreign X child window.
// Thread: the JUCE message thread.
#include "XSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace Velquin {
namespace Tools {

// Runs JUCE's message loop for about `milliseconds`.
void PumpMessages(int milliseconds);

class EditorWindow
{
public:
    // smallParent: the editor is embedded into a 1x1 host window, which grows to the editor's size only
    // once the editor has run a while in it, as a host whose parent window has no size yet does.
    EditorWindow(juce::AudioPluginInstance& plugin, XSession& x, bool smallParent = false);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Creates the editor and shows its window at (x, y) of the screen; false, with the reason, when the
    // plug-in has no editor, no window comes up, or a small parent is asked of an editor JUCE does not
    // embed through XEmbed (VST2).
    bool Open(int x, int y, std::string& error);
    // Deletes the editor (a VST3 view is removed from its frame) and the window.
    void Close();
    bool IsOpen() const { return mEditor != nullptr; }
    // Maps or unmaps the window, as a host minimises and restores it; false without a window.
    bool SetShown(bool shown);

    int Width() const;
    int Height() const;
    // The X window that holds the editor.
    unsigned long NativeWindow() const;

    // Runs the message loop until the window shows more than one colour (the editor painted), at most
    // `timeoutMs`; the milliseconds since Open began, or a negative number when it never painted.
    double AwaitPaint(int timeoutMs);

    // Marks every pixel of the window, asks every window in it to repaint, and runs the message loop
    // until no marked pixel is left, at most `timeoutMs`; the milliseconds it took, or negative.
    double MeasureFullRepaint(int timeoutMs);

    // What the window shows now.
    bool Grab(XPixels& pixels);

    // Writes what the window shows to a PNG file; wholeDisplay: the whole display instead, the plug-in's
    // other windows included. `pixels` gets what the file holds.
    bool WriteScreenshot(const juce::File& file, XPixels& pixels, std::string& error, bool wholeDisplay = false);

private:
    // Shrinks the XEmbed host window of the attached editor to 1x1, runs the editor in it, then grows it
    // to the editor's size.
    bool GrowSmallParent(std::string& error);

    juce::AudioPluginInstance& mPlugin;
    XSession& mX;
    bool mSmallParent;
    std::unique_ptr<juce::Component> mWindow;
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    double mOpenedAt = 0.0; // when Open began, in JUCE's high-resolution milliseconds
};

} // namespace Tools
} // namespace Velquin

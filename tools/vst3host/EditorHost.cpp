#include "EditorHost.h"
#include "SaveFile.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace juce {
// JUCE's run loop step on Linux: handles one pending message or event; false when none was pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Velquin {
namespace Tools {

namespace {

// A colour no editor is expected to paint: what is left of it has not been repainted.
constexpr std::uint32_t kMarker = 0xff00fe;

// The top-level window: it takes the editor's size whenever the editor resizes (a VST3 view asks for a
// size through IPlugFrame::resizeView, and JUCE's hosting resizes the editor).
class HolderWindow final : public juce::Component
{
public:
    HolderWindow() { setOpaque(true); }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    void childBoundsChanged(juce::Component* child) override
    {
        if (child)
            setSize(child->getWidth(), child->getHeight());
    }
};

double Now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

} // namespace

// The tools share the plug-in's JUCE, which has no modal loops: one message at a time, as JUCE's own loop.
void PumpMessages(int milliseconds)
{
    const double end = Now() + milliseconds;
    do
    {
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    } while (Now() < end);
}

namespace {

// Runs the message loop until the window shows what `done` waits for; the milliseconds from `start`, or
// negative once `timeoutMs` have passed. The window is read on a thread of its own, through a connection
// of its own: reading a large window takes milliseconds, and the editor, whose messages this thread runs,
// would wait for each reading, the larger the window the longer.
double PumpUntilShown(unsigned long window, double start, int timeoutMs,
                      const std::function<bool(const XPixels&)>& done)
{
    std::atomic<double> shownAt{-1.0};
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false}; // the reader saw it, or has no connection
    std::thread reader([&] {
        XSession x;
        XPixels pixels;
        while (!stop.load() && x.IsOpen())
        {
            if (x.Grab(window, pixels) && done(pixels))
            {
                shownAt.store(Now());
                break;
            }
            // The server draws for the editor too: a pause between readings.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended.store(true);
    });
    const double deadline = Now() + timeoutMs;
    while (!ended.load() && Now() < deadline)
        PumpMessages(1);
    stop.store(true);
    reader.join();
    return shownAt.load() < 0.0 ? -1.0 : shownAt.load() - start;
}

} // namespace

EditorWindow::EditorWindow(juce::AudioPluginInstance& plugin, XSession& x, bool smallParent)
    : mPlugin(plugin), mX(x), mSmallParent(smallParent)
{
}

EditorWindow::~EditorWindow()
{
    Close();
}

bool EditorWindow::Open(int x, int y, std::string& error)
{
    Close();
    mOpenedAt = Now();
    // No hasEditor() first: for a VST3 plug-in it creates and drops a view of its own.
    mEditor.reset(mPlugin.createEditorIfNeeded());
    if (!mEditor)
    {
        error = "the plug-in has no editor";
        return false;
    }
    mWindow = std::make_unique<HolderWindow>();
    mWindow->setName(mPlugin.getName() + " editor");
    mWindow->setTopLeftPosition(x, y);
    mWindow->addAndMakeVisible(mEditor.get());
    mEditor->setTopLeftPosition(0, 0);
    mWindow->setSize(std::max(1, mEditor->getWidth()), std::max(1, mEditor->getHeight()));
    // JUCE's VST3 window gives its XEmbed host window the editor's size when it attaches the view.
    if (mSmallParent)
        mEditor->setSize(1, 1);
    mWindow->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    mWindow->setVisible(true);
    if (!mWindow->getPeer())
    {
        error = "no window for the editor";
        Close();
        return false;
    }
    return !mSmallParent || GrowSmallParent(error);
}

bool EditorWindow::GrowSmallParent(std::string& error)
{
    // The milliseconds the editor runs in the 1x1 parent: the host's XEmbed notice and a few ticks of
    // the editor's timers.
    constexpr int kSmallParentMs = 300;
    juce::XEmbedComponent* parent = nullptr;
    for (juce::Component* child : mEditor->getChildren())
        if (auto* embed = dynamic_cast<juce::XEmbedComponent*>(child))
            parent = embed;
    if (!parent)
    {
        error = "--small-parent needs an editor JUCE embeds through XEmbed (VST3)";
        Close();
        return false;
    }
    // Having attached the view, JUCE sized the host window to the view; it is 1x1 again before the host
    // tells the editor it is embedded.
    parent->setSize(1, 1);
    PumpMessages(kSmallParentMs);
    parent->setSize(mEditor->getWidth(), mEditor->getHeight());
    return true;
}

void EditorWindow::Close()
{
    if (mWindow && mEditor)
        mWindow->removeChildComponent(mEditor.get());
    // The editor goes first: a VST3 view is removed while its parent window still exists.
    mEditor.reset();
    mWindow.reset();
}

bool EditorWindow::SetShown(bool shown)
{
    // Through the host's own connection, sent at once: JUCE's would hold the request until its next event.
    return mWindow && mX.SetMapped(NativeWindow(), shown);
}

int EditorWindow::Width() const
{
    return mWindow ? mWindow->getWidth() : 0;
}

int EditorWindow::Height() const
{
    return mWindow ? mWindow->getHeight() : 0;
}

unsigned long EditorWindow::NativeWindow() const
{
    return mWindow ? reinterpret_cast<unsigned long>(mWindow->getWindowHandle()) : 0;
}

bool EditorWindow::Grab(XPixels& pixels)
{
    return mWindow && mX.Grab(NativeWindow(), pixels);
}

double EditorWindow::AwaitPaint(int timeoutMs)
{
    if (!mWindow)
        return -1.0;
    return PumpUntilShown(NativeWindow(), mOpenedAt, timeoutMs,
                          [](const XPixels& pixels) { return pixels.CountColours(2) > 1; });
}

double EditorWindow::MeasureFullRepaint(int timeoutMs)
{
    if (!mWindow || !mX.Invalidate(NativeWindow(), kMarker))
        return -1.0;
    return PumpUntilShown(NativeWindow(), Now(), timeoutMs,
                          [](const XPixels& pixels) { return pixels.Count(kMarker) == 0; });
}

bool EditorWindow::WriteScreenshot(const juce::File& file, XPixels& pixels, std::string& error, bool wholeDisplay)
{
    const bool grabbed = wholeDisplay ? mX.Grab(mX.Root(), pixels) : Grab(pixels);
    if (!grabbed || pixels.width <= 0 || pixels.height <= 0)
    {
        error = "cannot read the editor's window";
        return false;
    }
    juce::Image image(juce::Image::RGB, pixels.width, pixels.height, false);
    {
        juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const std::uint32_t rgb = pixels.rgb[static_cast<std::size_t>(y * pixels.width + x)];
                data.setPixelColour(x, y, juce::Colour(static_cast<juce::uint8>(rgb >> 16),
                                                       static_cast<juce::uint8>(rgb >> 8), static_cast<juce::uint8>(rgb)));
            }
    }
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, stream))
    {
        error = "cannot write the PNG file " + file.getFullPathName().toStdString();
        return false;
    }
    return SaveFile(file, stream.getMemoryBlock(), "PNG file", error);
}

} // namespace Tools
} // namespace Velquin

/*
 * Keeps a list of named colours in step with a JUCE colour picker. Showing an entry pushes its
 * colour into the picker; the picker's change message comes back through changeListenerCallback,
 * which stores the colour, rewrites the text file and then emits the signal. mCurrentIndex links
 * the two directions, and a negative index means that no entry is shown or changed. The holder at
 * the end owns the window and relays its signal.
 */
#include "jucevelquinlib/src/widgets/ColorSelector.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"

#include <fstream>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::AsyncPopups;

namespace {

constexpr std::uint32_t kInitialColour = 0xffff0000u;

std::string LowerHex(std::uint32_t value)
{
    // Takes the low four bits first and inserts each digit at the front. There is no padding, so
    // 0x00ff0000 gives "ff0000", and the do-while makes 0 give "0" rather than an empty text.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    do
    {
        text.insert(text.begin(), kDigits[value & 0xfu]);
        value >>= 4;
    } while (value != 0);
    return text;
}

void ShowAbove(ColorSelector& window, juce::Component* anchor)
{
    // Without an anchor the window itself stands in as the reference component.
    AsyncPopups::ShowWindow(anchor != nullptr ? *anchor : window, window, anchor, false, nullptr);
}

} // namespace

ColorSelector::AnchorWatcher::AnchorWatcher(ColorSelector& owner, juce::Component& anchor)
    : juce::ComponentMovementWatcher(&anchor), mOwner(owner)
{
}

void ColorSelector::AnchorWatcher::componentPeerChanged()
{
    // The editor reached the screen after the window: only now can the window manager keep it above.
    if (mOwner.mAnchor != nullptr && mOwner.mAnchor->getPeer() != nullptr && mOwner.isVisible())
        ShowAbove(mOwner, mOwner.mAnchor.getComponent());
}

ColorSelector::ColorSelector(juce::Component* anchor, int pickerFlags)
    : juce::DocumentWindow("Color Selector", juce::Colours::white, juce::DocumentWindow::allButtons, false),
      mPickerFlags(pickerFlags), mColourSelector(pickerFlags), mAnchor(anchor),
      mKeyDown([](int keyCode) { return juce::KeyPress::isKeyCurrentlyDown(keyCode); })
{
    RegisterSignal("ColorChanged", &mColorChanged);
    // The picker reports through this listener; ShowCurrentColour at the end of the constructor
    // relies on the list and index set just below.
    mColourSelector.addChangeListener(this);
    mNamedColours = {{kInitialColour, "MyColor"}};
    mCurrentIndex = 0;
    ShowAbove(*this, anchor);
    // Non-owned because the picker is a member; an owning window would delete it a second time.
    setContentNonOwned(&mColourSelector, false);
    setResizable(true, true);
    setSize(400, 200);
    mColourSelector.setSize(getWidth(), getHeight() * 2);
    if (anchor != nullptr)
        mAnchorWatcher = std::make_unique<AnchorWatcher>(*this, *anchor);
    ShowCurrentColour();
}

ColorSelector::~ColorSelector()
{
    // The watcher holds a reference to this object, so it goes first. The picker is a member and
    // dies before the window base, so it is detached from the window here.
    mAnchorWatcher.reset();
    mColourSelector.removeChangeListener(this);
    clearContentComponent();
}

void ColorSelector::ShowCurrentColour()
{
    if (mCurrentIndex < 0)
        return;
    const NamedColour& current = mNamedColours[static_cast<std::size_t>(mCurrentIndex)];
    setName(juce::String::fromUTF8(("Color Selector : " + current.name).c_str()));
    // The picker tells us asynchronously, and only when the colour differs from the one it shows.
    mColourSelector.setCurrentColour(juce::Colour(current.argb));
}

void ColorSelector::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (mCurrentIndex >= 0 && source == &mColourSelector)
    {
        // Without an alpha slider the user can't set the alpha, so the stored colour is forced
        // opaque.
        juce::Colour picked = mColourSelector.getCurrentColour();
        if ((mPickerFlags & juce::ColourSelector::showAlphaChannel) == 0)
            picked = picked.withAlpha(static_cast<juce::uint8>(0xff));
        mNamedColours[static_cast<std::size_t>(mCurrentIndex)].argb = picked.getARGB();
    }
    // The file is written before the signal, so a slot that reads it finds the new colour.
    SaveColours();
    mColorChanged();
}

std::string ColorSelector::FormatColours(const std::vector<NamedColour>& colours)
{
    std::string text;
    for (const NamedColour& colour : colours)
        text += colour.name + " : " + LowerHex(colour.argb) + "\n";
    return text;
}

void ColorSelector::SaveColours()
{
    std::string folder;
    if (!GetKnownFolderPath(KnownFolder::Desktop, folder))
    {
        // Never at the root of the file system.
        VLOG(LogChannel::kGui, CLog::kWarning, "No desktop folder: color.txt not written");
        return;
    }
    const std::string path = folder + "/color.txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out << FormatColours(mNamedColours);
    // Tested after the write, so this one check covers a failed open as well as a failed
    // insertion.
    if (!out)
        VLOG(LogChannel::kGui, CLog::kWarning, "Can't write " + path);
}

void ColorSelector::Step(int delta)
{
    const auto count = static_cast<std::int32_t>(mNamedColours.size());
    // The second modulo handles negative steps: with 3 names, going back from 0 gives -1, then 2.
    // A single name stays at 0.
    mCurrentIndex = ((mCurrentIndex + delta) % count + count) % count;
    ShowCurrentColour();
}

bool ColorSelector::keyPressed(const juce::KeyPress&)
{
    // Asks for the held keys instead of reading the argument; backspace wins when both are down.
    if (mKeyDown(juce::KeyPress::backspaceKey))
        Step(-1);
    else if (mKeyDown(juce::KeyPress::spaceKey))
        Step(1);
    // Every key counts as handled, so none travels further up from this window.
    return true;
}

void ColorSelector::closeButtonPressed()
{
    // Only hidden, as the holder still owns the window.
    setVisible(false);
}

ColorSelectorHolder::ColorSelectorHolder(juce::Component* anchor)
    : SmartComponent("color_selector"), mWindow(std::make_unique<ColorSelector>(anchor))
{
    RegisterSignal("ColorChanged", &mColorChanged);
    mWindow->ColorChangedSignal().connect([this] { mColorChanged(); });
}

} // namespace Velquin::JuceVelquinLib

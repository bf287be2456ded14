#pragma once
// The designer's colour picker ("color_selector" among the shared components): a desktop window of its
// own, transient for the editor, holding JUCE's colour selector. Each picked colour becomes the current
// named colour, every named colour is written to "color.txt" on the user's desktop (one "name : argb"
// line each) and the signal "ColorChanged" is emitted. Backspace and space step through the names.
// The builder owns it; its close button only hides it.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ColorSelector : public juce::DocumentWindow, public DeclarativeUI::Signals, public juce::ChangeListener
{
public:
    struct NamedColour
    {
        std::uint32_t argb;
        std::string name;
    };

    static constexpr int kDefaultPickerFlags = juce::ColourSelector::showAlphaChannel
                                               | juce::ColourSelector::showColourAtTop
                                               | juce::ColourSelector::showSliders
                                               | juce::ColourSelector::showColourspace;
    // Whether a key is held now (tests stand in for the keyboard).
    using KeyState = std::function<bool(int keyCode)>;

    // Shows the window at once, above the editor that holds `anchor` (or on its own without one).
    explicit ColorSelector(juce::Component* anchor, int pickerFlags = kDefaultPickerFlags);
    ~ColorSelector() override;

    void ShowCurrentColour();
    // Rewrites "color.txt" in the desktop folder; without a desktop folder, or when the file can't be
    // written, nothing is written (logged).
    void SaveColours();
    // "MyColor : ffff0000" for the initial list, each line ended by a line feed.
    static std::string FormatColours(const std::vector<NamedColour>& colours);

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    void SetKeyState(KeyState keyState) { mKeyDown = std::move(keyState); }
    boost::signals2::signal<void()>& ColorChangedSignal() { return mColorChanged; }
    juce::ColourSelector& GetPicker() { return mColourSelector; }
    const std::vector<NamedColour>& GetNamedColours() const { return mNamedColours; }
    std::int32_t GetCurrentIndex() const { return mCurrentIndex; }

private:
    // Makes the window transient for the editor once the editor has a window of its own.
    class AnchorWatcher : public juce::ComponentMovementWatcher
    {
    public:
        AnchorWatcher(ColorSelector& owner, juce::Component& anchor);
        void componentMovedOrResized(bool, bool) override {}
        void componentPeerChanged() override;
        void componentVisibilityChanged() override {}

    private:
        ColorSelector& mOwner;
    };

    void Step(int delta);

    const int mPickerFlags;
    juce::ColourSelector mColourSelector;
    std::vector<NamedColour> mNamedColours;
    std::int32_t mCurrentIndex = -1;
    boost::signals2::signal<void()> mColorChanged;
    juce::Component::SafePointer<juce::Component> mAnchor;
    std::unique_ptr<AnchorWatcher> mAnchorWatcher;
    KeyState mKeyDown;
};

// What the builder keeps of "color_selector": a hidden component, named after the tag, that owns the
// window, so that the window goes with the view and a new build replaces it. It is the component a GUI
// XML <connect> names, and passes the window's "ColorChanged" on.
class ColorSelectorHolder : public DeclarativeUI::SmartComponent
{
public:
    explicit ColorSelectorHolder(juce::Component* anchor);
    ColorSelector& GetWindow() { return *mWindow; }

private:
    boost::signals2::signal<void()> mColorChanged; // outlives the window, which emits into it
    std::unique_ptr<ColorSelector> mWindow;
};

} // namespace Velquin::JuceVelquinLib

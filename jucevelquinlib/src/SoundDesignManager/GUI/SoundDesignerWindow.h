#pragma once
// "Sound Design Manager": the sound design tool's one top-level window. Its content owns the tool's sound
// designer and, above and below five tabs, a toolbar (the bank box and "Validate/Refresh") and an info bar
// that shows the designer's messages and the progress of its task, with "CANCEL" while one runs.
//
// The designer's task runs on its worker; the info bar polls it with a 3 ms timer, runs what the task
// hands to the message thread, and acknowledges its end, which tells every observer. The content stops and
// joins a running task before any of its components goes, so a task never reaches a component that went.
// Thread: message.
#include "jucevelquinlib/src/SoundDesignManager/GUI/SDLookAndFeel.h"
#include "jucevelquinlib/src/SoundDesignManager/ObserverSoundDesigner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Velquin::JuceVelquinLib {
class IPresetManager;
}

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;

// The bank box: a press always lists the banks anew, then opens the list.
class ComboBoxSoundDesigner : public juce::ComboBox
{
public:
    explicit ComboBoxSoundDesigner(SoundDesigner& designer);

    void mouseDown(const juce::MouseEvent& event) override;
    // The packs of the running product (every pack for the host instrument), a separator and "Result List".
    // Throws std::runtime_error while there is no browser controller; the box then holds no items.
    void RefreshBankList();

private:
    SoundDesigner& mDesigner;
};

class ToolbarSoundDesigner : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    explicit ToolbarSoundDesigner(SoundDesigner& designer);
    ~ToolbarSoundDesigner() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    // Loads the bank the box shows ("Result List": the browser's result list).
    void LoadSelectedBank();

    ComboBoxSoundDesigner& GetBankBox() { return mBankBox; }
    juce::TextButton& GetValidateButton() { return mValidateButton; }

private:
    SoundDesigner& mDesigner;
    // Before the components that use them, so that they go last.
    ToolLookAndFeel mButtonLookAndFeel;
    ToolLookAndFeel mBankBoxLookAndFeel;
    ComboBoxSoundDesigner mBankBox;
    juce::TextButton mValidateButton;
};

class Tab : public juce::TabbedComponent
{
public:
    static constexpr int kTabBarDepth = 40;

    // width, height: those of the main display; the validation tab is laid out for them.
    Tab(SoundDesigner& designer, ToolbarSoundDesigner& toolbar, float width, float height);

    void currentTabChanged(int index, const juce::String& name) override;

private:
    SoundDesigner& mDesigner;
    ToolbarSoundDesigner& mToolbar;
    juce::Colour mTabColour;
};

class BottomInfoBar : public juce::Component,
                      public juce::Button::Listener,
                      public ObserverSoundDesigner,
                      private juce::Timer
{
public:
    static constexpr const char* kInitialText = "Please select a Pack and press Validate";
    static constexpr int kTimerMs = 3;
    static constexpr float kFadeStep = 0.0075f;
    static constexpr int kFadeSteps = 100; // to 0.75, then black

    explicit BottomInfoBar(SoundDesigner& designer);
    ~BottomInfoBar() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void OnPackLoaded() override {}
    void OnSoundDesignerChanged(const int& currentTab) override;

    // One tick of the timer; tests drive it.
    void Tick() { timerCallback(); }
    bool IsPolling() const { return isTimerRunning(); }
    juce::Colour GetStatusColour() const { return mStatusColour; }
    juce::Label& GetLabel() { return mLabel; }
    juce::TextButton& GetCancelButton() { return mCancelButton; }

private:
    void timerCallback() override;
    void LayOut(bool withCancel);

    SoundDesigner& mDesigner;
    SDLookAndFeel mLookAndFeel;
    juce::Label mLabel;
    juce::TextButton mCancelButton;
    juce::Colour mStatusColour;
    juce::Colour mProgressColour;
    int mFadeSteps = 0; // ticks since the last notification; the black laid over the status grows with them
};

class ContentWindow : public juce::Component
{
public:
    // The tool's own designer, for the running product.
    ContentWindow(IPresetManager& presetManager, float width, float height);
    // A designer of the caller's (tests).
    ContentWindow(std::unique_ptr<SoundDesigner> designer, float width, float height);
    ~ContentWindow() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    SoundDesigner& GetDesigner() { return *mDesigner; }
    ToolbarSoundDesigner& GetToolbar() { return mToolbar; }
    Tab& GetTabs() { return mTabs; }
    BottomInfoBar& GetInfoBar() { return mInfoBar; }

private:
    // Built in this order and destroyed in the reverse one: the designer outlives what points to it.
    juce::Colour mBackground;
    std::unique_ptr<SoundDesigner> mDesigner;
    ToolbarSoundDesigner mToolbar;
    Tab mTabs;
    BottomInfoBar mInfoBar;
};

class SoundDesignerWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* kTitle = "Sound Design Manager";

    // displayWidth, displayHeight: those of the main display. The window is not on the desktop yet.
    SoundDesignerWindow(IPresetManager& presetManager, int displayWidth, int displayHeight);
    SoundDesignerWindow(std::unique_ptr<SoundDesigner> designer, int displayWidth, int displayHeight);
    ~SoundDesignerWindow() override;

    // The title bar's close button: calls the close function, which may delete this window.
    void closeButtonPressed() override;
    void SetCloseFunction(std::function<void()> close) { mClose = std::move(close); }

    ContentWindow& GetContent() { return mContent; }
    // Three eighths of the display wide, seven eighths high, centred on it.
    static juce::Rectangle<int> BoundsOnDisplay(int displayWidth, int displayHeight);

private:
    void SetUp(int displayWidth, int displayHeight);

    // The content goes before the close function.
    std::function<void()> mClose;
    ContentWindow mContent;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager

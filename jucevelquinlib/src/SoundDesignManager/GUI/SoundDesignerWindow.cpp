/*
 * Builds the tool's window and passes control between its parts through one shared designer. The
 * toolbar and the tabs start work on the designer; its notifications wake the info bar, whose
 * timer then polls the task, shows text and progress, and fades out once the task is idle.
 * Changing tabs sets the designer's current tab, which decides what the toolbar's button and bank
 * box do. Actions that may throw go through RunShowingErrors, so a failure reaches the info bar by
 * the same route. The designer must be built before these components and outlive them, since they
 * hold plain references to it.
 */
#include "jucevelquinlib/src/SoundDesignManager/GUI/SoundDesignerWindow.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/RunShowingErrors.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabExport.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabOrganize.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabPresetValidator.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabUtils.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

constexpr int kAnyPack = 2;
constexpr int kRefreshModeAny = 2;
constexpr const char* kValidateText = "Validate/Refresh";

// The designer's mCurrentTab by tab name; the leveling tab has none and leaves it.
int DesignerTabOf(const juce::String& name)
{
    if (name == "Validation")
        return 0;
    if (name == "Featured")
        return 1;
    if (name == "Utilities")
        return 2;
    if (name == "Export")
        return 3;
    return -1;
}

} // namespace

// ---- ComboBoxSoundDesigner ----

ComboBoxSoundDesigner::ComboBoxSoundDesigner(SoundDesigner& designer) : juce::ComboBox(juce::String()), mDesigner(designer)
{
}

// Replaces the base class's press handling. If listing fails, the popup stays shut, the box stays
// empty and the info bar shows the reason.
void ComboBoxSoundDesigner::mouseDown(const juce::MouseEvent&)
{
    if (RunShowingErrors(mDesigner, "sound design bank box", [this] { RefreshBankList(); }))
        showPopup();
}

void ComboBoxSoundDesigner::RefreshBankList()
{
    // Silent, so that emptying the box does not reach comboBoxChanged and load a bank. It also
    // drops the selection, which makes picking the same bank again count as a change.
    clear(juce::dontSendNotification);
    PresetBrowserController& browser = mDesigner.GetBrowserController();
    const int product = GetCurrentProductIndex();
    const std::vector<std::string> packs = product == kHostInstrumentProduct
                                               ? browser.GetPackNames(kAnyPack)
                                               : browser.GetPackNamesOfInstrument(kAnyPack, kRefreshModeAny, product);
    // Ids start at 1 because JUCE keeps 0 for "nothing selected". Three packs take 1 to 3 and the
    // result list 4.
    int id = 1;
    for (const std::string& pack : packs)
        addItem(juce::String::fromUTF8(pack.c_str()), id++);
    addSeparator();
    addItem(SoundDesigner::kResultList, id);
}

// ---- ToolbarSoundDesigner ----

ToolbarSoundDesigner::ToolbarSoundDesigner(SoundDesigner& designer) : mDesigner(designer), mBankBox(designer)
{
    mBankBox.setTextWhenNothingSelected("Select Bank");
    mBankBox.setJustificationType(juce::Justification::centred);
    mValidateButton.setButtonText("Validate / Refresh");
    mValidateButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF0000FFu));
    mValidateButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000u));
    mValidateButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mValidateButton.addListener(this);
    mBankBox.addListener(this);
    mValidateButton.setLookAndFeel(&mButtonLookAndFeel);
    mBankBox.setLookAndFeel(&mBankBoxLookAndFeel);
    addAndMakeVisible(mValidateButton);
    addAndMakeVisible(mBankBox);
}

ToolbarSoundDesigner::~ToolbarSoundDesigner()
{
    // The button and the box are still alive here; they let go of this listener and of the look
    // and feel members before any of them is destroyed.
    mValidateButton.removeListener(this);
    mBankBox.removeListener(this);
    mValidateButton.setLookAndFeel(nullptr);
    mBankBox.setLookAndFeel(nullptr);
}

void ToolbarSoundDesigner::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mBankBox.setBounds(0, 0, w / 2, h);
    mValidateButton.setBounds(w / 2, 0, w / 2, h);
}

void ToolbarSoundDesigner::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::transparentBlack);
}

void ToolbarSoundDesigner::buttonClicked(juce::Button* button)
{
    // Validation belongs to the designer's tab 0; on its other tabs a click does nothing.
    if (button != &mValidateButton || mDesigner.GetCurrentTab() != 0)
        return;
    RunShowingErrors(mDesigner, "sound design toolbar", [this] { mDesigner.StartValidation(); });
}

void ToolbarSoundDesigner::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mBankBox)
        return;
    // Loading comes first, as the selection works on the loaded bank; if loading throws, no
    // selection starts. On tabs 2 and 3 the bank is only loaded.
    RunShowingErrors(mDesigner, "sound design toolbar", [this] {
        LoadSelectedBank();
        const int tab = mDesigner.GetCurrentTab();
        if (tab == 0 || tab == 1)
            mDesigner.StartSelection();
    });
}

void ToolbarSoundDesigner::LoadSelectedBank()
{
    const std::string shown = mBankBox.getText().toStdString();
    // The result list is no pack name, so it is passed on as an empty one.
    mDesigner.LoadPack(shown == SoundDesigner::kResultList ? std::string() : shown);
}

// ---- Tab ----

Tab::Tab(SoundDesigner& designer, ToolbarSoundDesigner& toolbar, float width, float height)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtLeft)
    , mDesigner(designer)
    , mToolbar(toolbar)
    , mTabColour(juce::Colour::fromString("FF27272d"))
{
    // The validation tab gets the width left beside the tab bar: a display 1920 wide leaves 1880.
    // The true passed to each addTab makes the tabbed component delete that page.
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // The first tab becomes current as it is added, which sets up the toolbar's button.
    addTab("Validation", mTabColour, new TabPresetValidator(designer, w - kTabBarDepth, h), true);
    addTab("Featured", mTabColour, new TabOrganize(designer), true);
    addTab("Utilities", mTabColour, new TabUtils(designer), true);
    addTab("Leveling", mTabColour, new TabLeveling(designer), true);
    addTab("Export", mTabColour, new TabExport(designer), true);
    setTabBarDepth(kTabBarDepth);
}

// Called by JUCE, already during the constructor, so the toolbar must exist before the tabs. For
// "Leveling" it returns early, and the designer's tab and the button stay as the previous tab left
// them.
void Tab::currentTabChanged(int, const juce::String& name)
{
    const int tab = DesignerTabOf(name);
    if (tab < 0)
        return;
    mDesigner.SetCurrentTab(tab);
    juce::TextButton& button = mToolbar.GetValidateButton();
    button.setVisible(tab == 0);
    if (tab == 0 && button.getButtonText() != kValidateText)
        button.setButtonText(kValidateText);
}

// ---- BottomInfoBar ----

BottomInfoBar::BottomInfoBar(SoundDesigner& designer)
    : mDesigner(designer)
    , mStatusColour(juce::Colours::black)
    , mProgressColour(juce::Colour::fromString("FF03bcfa"))
{
    mLabel.setFont(juce::Font(20.0f, juce::Font::plain));
    mLabel.setJustificationType(juce::Justification::centred);
    mLabel.setText(kInitialText, juce::dontSendNotification);
    addAndMakeVisible(mLabel);
    mCancelButton.setButtonText("CANCEL");
    mCancelButton.setColour(juce::TextButton::buttonColourId, mProgressColour);
    mCancelButton.setColour(juce::TextButton::buttonOnColourId, mProgressColour);
    mCancelButton.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    mCancelButton.setLookAndFeel(&mLookAndFeel);
    mCancelButton.addListener(this);
    // Added hidden, unlike the label: the first notification shows it.
    addChildComponent(mCancelButton);
    mDesigner.AddObserver(this);
}

BottomInfoBar::~BottomInfoBar()
{
    // No tick and no notification may reach the bar while its members go; the designer outlives it
    // and would otherwise keep a dangling observer.
    stopTimer();
    mDesigner.RemoveObserver(this);
    mCancelButton.removeListener(this);
    mCancelButton.setLookAndFeel(nullptr);
}

// A bar 400 wide gives the label 300 and the button the last 100. Without the button the label
// takes the full width, and the button's old bounds do not matter as the callers hide it.
void BottomInfoBar::LayOut(bool withCancel)
{
    const int w = getWidth();
    const int h = getHeight();
    if (!withCancel)
    {
        mLabel.setBounds(0, 0, w, h);
        return;
    }
    mLabel.setBounds(0, 0, static_cast<int>(0.75 * w), h);
    mCancelButton.setBounds(static_cast<int>(0.75 * w), 0, static_cast<int>(0.25 * w), h);
}

void BottomInfoBar::resized()
{
    LayOut(mDesigner.GetTaskState() == kTaskRunning);
}

void BottomInfoBar::paint(juce::Graphics& g)
{
    if (mDesigner.GetTaskState() == kTaskRunning)
    {
        g.fillAll(juce::Colours::black);
        const int full = juce::roundToInt(0.75 * getWidth());
        // The fill ends where the button begins: at 400 wide, half the progress fills 150 of 300.
        // The clamp holds progress outside 0 to 1 within that range.
        const int filled = std::clamp(juce::roundToInt(mDesigner.GetProgress() * 0.75 * getWidth()), 0, full);
        g.setColour(mProgressColour);
        g.fillRect(0, 0, filled, getHeight());
        return;
    }
    // Counted in steps, so that the fade ends after exactly as many ticks whatever the rounding.
    const float fade = mFadeSteps >= kFadeSteps ? 1.0f : static_cast<float>(mFadeSteps) * kFadeStep;
    g.fillAll(mStatusColour.overlaidWith(juce::Colours::black.withAlpha(fade)));
}

void BottomInfoBar::buttonClicked(juce::Button* button)
{
    if (button == &mCancelButton)
        mDesigner.CancelTask();
}

// Any notification restarts the fade and the polling, and shows the button without asking whether
// a task runs; a tick that finds the designer idle hides it again.
void BottomInfoBar::OnSoundDesignerChanged(const int&)
{
    mCancelButton.setVisible(true);
    LayOut(true);
    mFadeSteps = 0;
    stopTimer();
    startTimer(kTimerMs);
}

// Text and colour are taken before the task is polled, so a message set while polling shows on the
// next tick.
void BottomInfoBar::timerCallback()
{
    // Also runs the jobs the task hands to the message thread, and tells the observers, this bar too, once
    // the task has ended.
    RunShowingErrors(mDesigner, "sound design info bar", [this] {
        mLabel.setText(juce::String::fromUTF8(mDesigner.GetInfoText().c_str()), juce::dontSendNotification);
        switch (mDesigner.GetInfoStatus())
        {
        case kInfoFailure:
            mStatusColour = juce::Colour(0xFFFF0000u);
            break;
        case kInfoSuccess:
            mStatusColour = juce::Colour(0xFF008000u);
            break;
        case kInfoBusy:
            mStatusColour = juce::Colour(0xFFFFA500u);
            break;
        // An unknown status keeps the colour of the last known one.
        default:
            break;
        }
        // A true result ends the tick here, so the fade does not advance and the button stays as
        // it is.
        if (mDesigner.PollTask())
            return;
        // While a task runs neither branch is taken: the button stays and the timer goes on.
        const int state = mDesigner.GetTaskState();
        if (state == kTaskIdle || state == kTaskCancelled)
        {
            mCancelButton.setVisible(false);
            LayOut(false);
            // A cancelled task that has not ended yet keeps the bar polling, so that its end is acknowledged
            // and the next task can start.
            if (++mFadeSteps >= kFadeSteps && state == kTaskIdle)
                stopTimer();
        }
    });
    // Outside the guarded action, so the bar is redrawn even after a throw or an early return.
    repaint();
}

// ---- ContentWindow ----

ContentWindow::ContentWindow(IPresetManager& presetManager, float width, float height)
    : ContentWindow(std::make_unique<SoundDesigner>(presetManager, GetCurrentProductIndex()), width, height)
{
}

// The designer is moved into its member first; the parts below take references to the object it
// owns, which stays at the same address.
ContentWindow::ContentWindow(std::unique_ptr<SoundDesigner> designer, float width, float height)
    : mBackground(juce::Colour::fromString("FF1b1b20"))
    , mDesigner(std::move(designer))
    , mToolbar(*mDesigner)
    , mTabs(*mDesigner, mToolbar, width, height)
    , mInfoBar(*mDesigner)
{
    addAndMakeVisible(mToolbar);
    addAndMakeVisible(mTabs);
    addAndMakeVisible(mInfoBar);
}

ContentWindow::~ContentWindow()
{
    // The task may still hand work to the message thread or end: it stops before the components go.
    mDesigner->StopTask();
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // A height of 960 gives a toolbar of 30, an info bar of 40 and 890 for the tabs, which also
    // take whatever the divisions round off.
    const int top = std::min(h, h / 32);
    const int bottom = std::min(h - top, h / 24);
    mToolbar.setBounds(0, 0, w, top);
    mInfoBar.setBounds(0, h - bottom, w, bottom);
    mTabs.setBounds(0, top, w, h - top - bottom);
}

// ---- SoundDesignerWindow ----

SoundDesignerWindow::SoundDesignerWindow(IPresetManager& presetManager, int displayWidth, int displayHeight)
    : juce::DocumentWindow(kTitle, juce::Colour(0xFFF0F0F0u), juce::DocumentWindow::allButtons, false)
    , mContent(presetManager, static_cast<float>(displayWidth), static_cast<float>(displayHeight))
{
    SetUp(displayWidth, displayHeight);
}

SoundDesignerWindow::SoundDesignerWindow(std::unique_ptr<SoundDesigner> designer, int displayWidth, int displayHeight)
    : juce::DocumentWindow(kTitle, juce::Colour(0xFFF0F0F0u), juce::DocumentWindow::allButtons, false)
    , mContent(std::move(designer), static_cast<float>(displayWidth), static_cast<float>(displayHeight))
{
    SetUp(displayWidth, displayHeight);
}

void SoundDesignerWindow::SetUp(int displayWidth, int displayHeight)
{
    // The content is a member, so the window must not delete it, and false keeps the window from
    // taking on the content's size. The bounds set below size the content instead.
    setContentNonOwned(&mContent, false);
    setResizable(true, true);
    setBounds(BoundsOnDisplay(displayWidth, displayHeight));
    setUsingNativeTitleBar(true);
}

SoundDesignerWindow::~SoundDesignerWindow()
{
    // Members go before the base class, so the window has to let go of the content while it still
    // exists.
    clearContentComponent();
}

void SoundDesignerWindow::closeButtonPressed()
{
    // The close function may delete this window, and with it the function: it runs from a copy.
    const std::function<void()> close = mClose;
    // Without a close function the button does nothing; calling an empty one would throw.
    if (close)
        close();
}

juce::Rectangle<int> SoundDesignerWindow::BoundsOnDisplay(int displayWidth, int displayHeight)
{
    // On a display of 1920 by 1080 this gives x 600, y 68, width 720 and height 945; each division
    // rounds down.
    const int w = displayWidth;
    const int h = displayHeight;
    return {w / 2 - (3 * w) / 16, h / 2 - (7 * h) / 16, (3 * w) / 8, (7 * h) / 8};
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager

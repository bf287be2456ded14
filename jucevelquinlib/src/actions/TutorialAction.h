#pragma once
// Tutorials: the action "tuto_action" that reads tutorial files and plays their steps, and the overlay
// "tuto_focus_component" that shows a step: everything dimmed but the step's zones, a glow around each
// zone, the mouse let through inside them, and a text box with Restart, Next and Close.
// A step that fails (a name that is no component, a signal that will not connect, a value that will not
// convert) throws out of StartTutorial and GoToNextStep; the mouse, timer, slot and button roads log it on
// "gui" and close the tutorial instead.
// The overlay paints in the component layer, which JUCE lays over the editor's OpenGL frame: drawn in the
// OpenGL pass, the dimming would lie under the editor's opaque background.
// Thread: message. The geometry is computed there and handed over whole, so that a paint from the OpenGL
// thread (a snapshot) only reads a finished copy.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/ITutorials.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/GLDraw.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class UIBuilder;
class XmlBuildContext;
} // namespace DeclarativeUI

class Button;
class IPresetManager;
class IUndoSystem;
class TutorialAction;
class ZoomableComponent;

// The words of a step's "cond", with the codes the step keeps.
enum TutorialEventType : std::int32_t
{
    kTutoMouseClick = 0,
    kTutoMouseDown = 1,
    kTutoMouseUp = 2,
    kTutoMouseDragged = 3,
    kTutoMouseDrag = 4,
    kTutoParamChangedOnly = 5,
    kTutoSignal = 6,
    kTutoNext = 7,
    kTutoNoCondition = 8,
};

// The code of a "cond" word (compared exactly); -1 for a word that is none.
std::int32_t GetTutorialEventType(const std::string& word);

struct TutorialParamSetting
{
    std::uint32_t paramId = 0;
    float value = 0.0f;
    bool mapped = false; // a displayed value, turned into a normalised one when applied
};

struct TutorialSignalSend
{
    std::string dest;
    std::string slot;
    std::string value;
};

struct TutorialStepInfo
{
    // Settings, applied when the step is shown.
    std::string presetPath;
    std::vector<TutorialParamSetting> params;
    std::vector<TutorialSignalSend> signals;
    // Display.
    std::string title;
    std::string text;
    std::string focusName;
    std::int32_t condition = kTutoNoCondition;
    std::string listenerNames;
    std::string zoneNames;
    std::string highlightName;
    std::int32_t paramId = -1;
    std::int32_t x = -1;
    std::int32_t y = -1;
    bool forceFocusVisible = false;
    bool forceToNext = false;
    bool splitZones = false;
    std::int32_t waitingTime = 0;
    std::string source;
    std::string signal;
    std::int32_t extendTop = 0;
    std::int32_t extendBottom = 0;
    std::int32_t extendLeft = 0;
    std::int32_t extendRight = 0;
    bool alignTextToTop = false;
    bool appendText = false;
};

struct TutorialInfo
{
    std::string name;
    std::string filePath;
    std::string presetPath;
    std::vector<TutorialStepInfo> steps;
    TutorialStepInfo onClose; // only its settings are used
};

// What the overlay draws, computed on the message thread and never changed once handed over.
struct TutoGeometry
{
    std::vector<juce::Rectangle<int>> zones; // the highlight's last, when there is one
    bool hasHighlight = false;
    std::vector<juce::Rectangle<int>> dimmed;
    juce::Rectangle<int> clip; // empty: no clipping
    std::vector<GLDraw::PointList> inner;
    std::vector<GLDraw::PointList> outer;
    int width = 0;
    int height = 0;
};

class TutoFocusComp : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::uint8_t kDimAlpha = 125;
    static constexpr std::uint8_t kGlowAlpha = 230;

    // Throws CException for a "viewport" that names no ZoomableComponent or will not connect.
    static TutoFocusComp* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    explicit TutoFocusComp(const std::string& name);
    ~TutoFocusComp() override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool hitTest(int x, int y) override;
    // Throws CException naming the first of the text box, Close, Next and the box that is missing.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void Draw(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // A single focus component: split off, extensions 0.
    void SetFocus(DeclarativeUI::SmartComponent* component, bool clip);
    void SetZones(const std::vector<DeclarativeUI::SmartComponent*>& components, bool clip, bool split, int top,
                  int bottom, int left, int right);
    void SetHighlight(DeclarativeUI::SmartComponent* component) { mHighlight = component; }
    // No focus, no zones, flags off, extensions 0; the geometry again.
    void ResetFocus();
    void ShowNextButton(bool show);
    void SetNextButtonIsLast(bool last);
    void UpdateGeometry();
    void SetTutorial(TutorialAction* tutorial) { mTutorial = tutorial; }
    void SetViewport(ZoomableComponent* viewport);

    // The geometry the drawing uses; never null.
    std::shared_ptr<const TutoGeometry> GetGeometry() const;
    DeclarativeUI::SmartComponent* GetTextBox() const { return mTextBox; }
    DeclarativeUI::SmartComponent* GetBox() const { return mBox; }
    DeclarativeUI::SmartComponent* GetChild(const std::string& name) const;
    Button* GetNextButton() const { return mNext; }
    Button* GetCloseButton() const { return mClose; }
    Button* GetRestartButton() const { return mRestart; }
    DeclarativeUI::SmartComponent* GetFocus() const { return mFocus.getComponent(); }
    DeclarativeUI::SmartComponent* GetHighlight() const { return mHighlight.getComponent(); }

private:
    using SafeComponent = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;

    void AddZone(TutoGeometry& geometry, juce::Rectangle<int> area, bool highlight) const;
    juce::Rectangle<int> AreaOf(juce::Component& component) const;
    void Publish(std::shared_ptr<const TutoGeometry> geometry);
    void TrackHover(Button* button, bool& hovered, bool counts, const juce::MouseEvent& event);

    std::array<bool, 3> mHover{}; // Restart, Close, Next
    SafeComponent mFocus;
    bool mClip = false;
    bool mSplit = false;
    std::vector<SafeComponent> mZones;
    SafeComponent mHighlight;
    int mExtendTop = 0;
    int mExtendBottom = 0;
    int mExtendLeft = 0;
    int mExtendRight = 0;
    TutorialAction* mTutorial = nullptr;
    DeclarativeUI::SmartComponent* mTextBox = nullptr;
    DeclarativeUI::SmartComponent* mBox = nullptr;
    Button* mRestart = nullptr;
    Button* mNext = nullptr;
    Button* mClose = nullptr;
    juce::Component::SafePointer<ZoomableComponent> mViewport;
    std::string mNextLabel;
    // Written on the message thread, taken whole by the drawing (std::atomic_load / std::atomic_store).
    std::shared_ptr<const TutoGeometry> mGeometry;
};

class TutorialAction : public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::Slots,
                       public DeclarativeUI::Signals,
                       public juce::Timer,
                       public DeclarativeUI::ITutorials
{
public:
    static constexpr char kStartPreference[] = "StartTutoOnLaunch";
    static constexpr char kSignalPrefix[] = "__Internal_PreAction";

    // Throws: the tutorials' reading errors, "Mandatory component MessagePopup not found", and the binding's
    // "Init failed, no param id defined for component" when no tutorial names a parameter.
    static std::unique_ptr<TutorialAction> Create(XmlNode* node, const std::string& name,
                                                  DeclarativeUI::UIBuilder& builder);

    // (name, full path) of each "tuto" child.
    static std::vector<std::pair<std::string, std::string>> ReadTutorialList(XmlNode* node,
                                                                             DeclarativeUI::XmlBuildContext& context);
    // Reads every listed file; the bound parameter ids are appended to `ids`.
    static std::vector<TutorialInfo> GetTutosAndParams(const std::vector<std::pair<std::string, std::string>>& list,
                                                       DeclarativeUI::XmlBuildContext& context,
                                                       std::vector<std::int32_t>& ids);
    // One "set" or "set_on_close" element into the settings part of `step`.
    static void ReadStepSettings(XmlNode* node, DeclarativeUI::XmlBuildContext& context, TutorialStepInfo& step,
                                 std::vector<std::int32_t>& ids);

    TutorialAction(const std::string& name, DeclarativeUI::XmlBuildContext& context, IPresetManager* presets,
                   std::vector<TutorialInfo> tutorials, const std::vector<std::int32_t>& ids);
    // Stops the step timer and gives the undo system its new transactions back when a tutorial runs.
    ~TutorialAction() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    // The first-start invitation.
    void InitAfterAllGUILoaded() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    using DeclarativeUI::IViewControlled::CreateSignal;
    using DeclarativeUI::IViewControlled::CreateSlot;
    bool CreateSignal(const std::string& name) override;
    bool CreateSlot(const std::string&) override { return false; }
    void timerCallback() override;

    std::vector<std::string> GetTutorialNames() const override;
    void CheckTutorial(std::size_t index) override;

    // An index outside the list is logged and ignored. The tutorial starts at its first step.
    void StartTutorial(std::int32_t index);
    void GoToNextStep();
    void CloseTutorial();
    // The Next button's road.
    void OnNextPressed();
    // "LoadTuto": the warning first when the preset is modified.
    void OnLoadTuto(std::int32_t index);
    // Throws for an unknown destination or slot, a value text with too few parts or one that will not
    // convert.
    void SendSignal(const TutorialSignalSend& send);
    void OnTutorialEvent(std::int32_t code, std::int32_t paramId);
    // Runs `step` and, when it throws, logs it on "gui" and closes the tutorial.
    void Guarded(const char* where, const std::function<void()>& step);
    void StartStepTimer(int ms);

    const std::vector<TutorialInfo>& GetTutorials() const { return mTutorials; }
    const TutorialStepInfo* GetCurrentStep() const;
    std::int32_t GetCurrentTutorialIndex() const { return mCurrentIndex; }
    std::uint64_t GetStepCounter() const { return mCounter; }
    const std::vector<TutorialStepInfo>& GetCurrentSteps() const { return mSteps; }
    TutoFocusComp* GetOverlay() const { return mOverlay.getComponent(); }
    bool IsRunning() const { return mHasStep; }

private:
    void ApplyStepSettings(const TutorialStepInfo& step);
    void ShowStep(const TutorialStepInfo& step);
    void DisconnectStepSignal();
    void LeaveListened();
    bool IsToolbarOrInside(DeclarativeUI::SmartComponent* component) const;
    void SwitchOffPresetLibrary();
    void SetUndoTransactions(bool allowed);
    template <typename Sig, typename... Args>
    void EmitTyped(DeclarativeUI::Slots& destination, const std::string& slot, std::int32_t type, Args... args);

    DeclarativeUI::XmlBuildContext& mContext;
    IPresetManager* mPresets;
    std::vector<TutorialInfo> mTutorials;
    std::int32_t mCurrentIndex = -1;
    std::vector<TutorialStepInfo> mSteps;
    bool mHasStep = false;
    bool mStepSignalConnected = false;
    std::uint64_t mCounter = 0;
    // The undo system whose new transactions the running tutorial switched off.
    IUndoSystem* mUndoHeld = nullptr;
    juce::Component::SafePointer<TutoFocusComp> mOverlay;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTopToolbar;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mBottomToolbar;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mPresetLibrary;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMessagePopup;
    boost::signals2::signal<void(const std::string&, int)> mLoadPreset;
    boost::signals2::signal<void(int)> mTutoLaunched;
    std::array<std::shared_ptr<void>, 11> mTypedSignals;
    bool mDragged = false;
    std::int32_t mLastDragParam = -1;
    // Popup answers that arrive after the action went do nothing.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib

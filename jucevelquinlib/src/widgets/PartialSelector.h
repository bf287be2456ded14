#pragma once
// A row of item components for the partials of the sound ("partialselector"), twelve by default. Its
// bound list: the selection parameter (n + 1 items: k selects partial k - 1, 0 none), the n on parameters,
// then optionally n disable and n exclusive parameters. Each item shows one of five looks (selected, on,
// hovered, normal, disabled) by its background colour or by an image from "partial-img-path", and its
// status goes out through "PartialSelect_ItemStatus". Items blink on request (images alternate, and with
// "flash-partial" a flasher flashes them). A pick writes the selection and the on parameters as one undo
// step, each parameter in a gesture of its own; values already held are not written again.
// Incomplete groups, more than 12 partials or more items than partials are refused at build.
// It sits with the behaviours because its flasher is theirs.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/SCList.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ComponentFlasher;
class IPresetManager;

struct PartialSelectorLooks
{
    bool imageMode = false;
    bool usesAlphas = false;
    bool flashPartial = false;
    juce::Colour defaultColour{0x00000000u};
    juce::Colour hoverColour{0x00000000u};
    juce::Colour selectedColour{0x00000000u};
    juce::Colour activeColour{0x00000000u};
    std::string imagePath;
    std::string defaultSuffix;
    std::string selectedSuffix;
    std::string disabledSuffix;
    std::string activeSuffix;
};

class PartialSelector : public SCList, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr int kMaxPartials = 12;
    static constexpr int kBlinkMs = 800;
    static constexpr int kBlinkActiveMs = 900;
    static constexpr int kBlinkTickMs = 200;
    static constexpr int kBlinkActiveTickMs = 300;

    enum Status : std::int32_t
    {
        kNormal = 0,
        kOn = 1,
        kHovered = 2,
        kSelected = 3,
    };

    // The factory of "partialselector"; every refusal is a CException naming the component.
    static PartialSelector* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    PartialSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::int32_t>& ids, std::int32_t partials, const PartialSelectorLooks& looks);
    ~PartialSelector() override;

    // Undo system of the picks; none writes them one by one.
    void SetUndoSource(IPresetManager* presets) { mPresets = presets; }

    void UpdateItem(int item);
    void SetLastActive(int item);
    void Blink(int item);
    void BlinkActive();

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    std::int32_t GetPartialCount() const { return mPartials; }
    std::int32_t GetStatus(int item) const;
    int GetBlinkCounter(int item) const;
    bool IsBlinking() const { return isTimerRunning(); }
    ComponentFlasher* GetFlasher() const { return mFlasher.get(); }
    bool IsExclusiveSet() const { return mExclusiveSet; }
    // One blink step, 200 or 300 ms apart.
    void timerCallback() override;

private:
    DeclarativeUI::IParameterController* Entry(std::size_t index);
    float ValueAt(std::size_t index);
    std::int32_t SelectedPartial();
    void SetItemImage(int item, const std::string& suffix);
    void Write(std::size_t index, float value);
    void StartBlink(int item, int duration, int period);
    int ItemOf(const DeclarativeUI::SmartComponent* component) const;

    std::unique_ptr<ComponentFlasher> mFlasher;
    std::size_t mSecondGroupStart;
    std::size_t mThirdGroupStart;
    boost::signals2::signal<void(int, int)> mItemStatus;
    boost::signals2::signal<void(int)> mLastActiveSignal;
    PartialSelectorLooks mLooks;
    bool mExclusiveSet = false;
    std::int32_t mPartials;
    std::vector<juce::Colour> mSavedForeground;
    std::vector<juce::Colour> mSavedBackground;
    std::array<int, kMaxPartials> mBlinkCounters{};
    std::vector<std::int32_t> mStatuses;
    int mHoveredItem = -1;
    IPresetManager* mPresets = nullptr;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// Two complete settings of the plug-in's parameters, A and B, for the user to compare. The current one is
// what the parameters hold now, followed change by change; the stored one is the other. "SwitchStates"
// exchanges them (every parameter takes its stored value), "DuplicateState" copies the current over the
// stored one; with an undo system each is one named undo step whose undo and redo are its own. Each write
// reaches the host as a gesture of its own. A data value is kept with its own length, whatever it is.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class IPresetManager;
class IUndoSystem;

class ABComparison : public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr char kSwitchName[] = "Switch A / B";
    static constexpr char kDuplicateName[] = "Duplicate A / B";

    // Compares the state parameters from id 0 to "LastVSTParam" and from the first internal id to
    // "LastInternalParam", the bypass left out. Throws CException when one of those two or "ABView" is not
    // among the bound titles.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    // `ids`: the compared parameters, then the view parameter.
    ABComparison(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 IPresetManager* presets, const std::vector<std::int32_t>& ids);
    ~ABComparison() override;

    void UpdateViewFromModel(std::int32_t paramId) override;
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    void SwitchStates();
    void DuplicateState();

    std::int32_t GetViewParamId() const { return mViewParamId; }
    const std::map<std::uint32_t, float>& GetCurrentValues() const { return mCurrentValues; }
    const std::map<std::uint32_t, float>& GetStoredValues() const { return mStoredValues; }
    const std::map<std::uint32_t, Bytes>& GetCurrentData() const { return mCurrentData; }
    const std::map<std::uint32_t, Bytes>& GetStoredData() const { return mStoredData; }

private:
    IUndoSystem* FindUndoSystem() const;
    // The stored setting becomes current and the other way round, the parameters written.
    void Exchange();
    void CopyCurrentToStored();
    void FlipViewParam();
    // A change of the undo system that runs `step` only while this action lives.
    std::function<bool()> WhileAlive(std::function<void(ABComparison&)> step) const;

    IPresetManager* mPresets;
    std::int32_t mViewParamId = -1;
    std::map<std::uint32_t, float> mCurrentValues;
    std::map<std::uint32_t, float> mStoredValues;
    std::map<std::uint32_t, Bytes> mCurrentData;
    std::map<std::uint32_t, Bytes> mStoredData;
    bool mSwitching = false;
    boost::signals2::signal<void(int)> mStartSwitching;
    // The undo system outlives the editor: its changes hold this weakly and do nothing once it is gone.
    std::shared_ptr<ABComparison*> mSelf;
};

} // namespace Velquin::JuceVelquinLib

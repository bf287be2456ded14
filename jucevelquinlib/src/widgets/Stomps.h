#pragma once
// The stomps ("stomps"): one effect picture per slot, chosen by a discrete parameter per slot. An effect
// sits in one slot only: choosing it in a second slot swaps the two slots. The parameters named "Start
// Loading Stomps" and "Stop Loading Stomps" bracket a preset load; when it ends, empty slots get effects
// no slot holds. Every write the stomps make is a host write of its own (begin / set / end).
// A slot value without a picture shows nothing in that slot.
// "stomp-cable" is a plain component carrying two slot numbers.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Stomps : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Throws CException without "nb-effects", or with more slots than parameters (or fewer than 0).
    static Stomps* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<std::int32_t>& ids, const std::vector<std::string>& names, std::int32_t nbEffects);

    // Throws CException for an "Effect..." child whose last character is no digit.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;

    void SetEmptyIndex(std::int32_t index) { mEmptyIndex = index; }
    bool IsLoading() const { return mLoading; }
    const std::vector<std::vector<DeclarativeUI::SmartComponent*>>& GetEffects() const { return mEffects; }
    const std::map<std::int32_t, float>& GetRememberedValues() const { return mRememberedValues; }

private:
    void UpdateVisibleEffects();
    std::int32_t IndexOf(std::int32_t id);
    static std::int32_t IndexOfValue(float value, std::int32_t count);
    std::int32_t Count(std::int32_t id);
    void FillEmptySlots();
    // The controls of one effect picture of the first slot back to their defaults.
    void ResetControlsOf(std::int32_t entry);
    void Write(std::int32_t id, float value);

    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mEffects;
    std::int32_t mNbEffects = 0;
    std::vector<std::int32_t> mSlotParamIds;
    std::map<std::int32_t, float> mRememberedValues;
    bool mLoaded = false;
    bool mLoading = false;
    std::int32_t mStartLoadingParamId = -1;
    std::int32_t mStopLoadingParamId = -1;
    std::int32_t mEmptyIndex = -1;
    EditGestures mGestures;
};

class StompCable : public DeclarativeUI::SmartComponent
{
public:
    // Throws CException without "from-slot" or "to-slot".
    static StompCable* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    using SmartComponent::SmartComponent;

    std::int32_t mFromSlot = 0;
    std::int32_t mToSlot = 0;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// The pedal board ("effect-pedals"): one parameter picks the pedal, one per slot the effect in that slot,
// and a routing parameter the normal or the direct output. The chosen pedal and effects are shown side by
// side (pictures declared as children), with cable pictures the board makes itself from the input through
// every active slot to the output. An effect sits in one slot only: choosing it in a second slot empties
// the first, as a host write of its own (begin / set / end).
// A value without a picture (a pedal, effect or cable list shorter than the value) shows nothing there.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct EffectPedalsAttributes
{
    std::string inCableImage;
    std::vector<std::string> outCableImages;
    std::vector<std::string> directOutCableImages;
    std::vector<std::string> linkCableImages;
    std::string noStompImage;
    std::string noStompDirectImage;
    std::int32_t slotWidth = 0;
};

class EffectPedals : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Throws CException for missing "nb-slots" / "slot-width", a "nb-slots" that is no integer, and fewer
    // than two parameters (routing and pedal).
    static EffectPedals* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static EffectPedalsAttributes GetEffectPedalsAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& ids, const EffectPedalsAttributes& attributes);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;

    const std::vector<std::int32_t>& GetChain() const { return mChain; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPedals() const { return mPedals; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetEffects() const { return mEffects; }
    // The image names of the cable pictures shown now.
    std::vector<std::string> GetShownCables() const;

private:
    void UpdateCables();
    std::int32_t IndexOf(std::int32_t id);
    // Gives a cable picture its image and makes it a child of the board; false (logged) without the image,
    // the picture then staying a hidden component that is no child.
    bool AttachCable(DeclarativeUI::SmartComponent* cable, const std::string& image, const char* what, int line);
    DeclarativeUI::SmartComponent* NewCable(const std::string& name);
    std::vector<DeclarativeUI::SmartComponent*> AllCables() const;

    std::vector<DeclarativeUI::SmartComponent*> mPedals;
    std::vector<DeclarativeUI::SmartComponent*> mEffects;
    float mSlotWidth = 0.0f;
    std::int32_t mNbSlots = 0;
    std::vector<std::int32_t> mChain;
    std::string mInCableImage;
    std::vector<std::string> mOutCableImages;
    std::vector<std::string> mDirectOutCableImages;
    std::vector<std::string> mLinkCableImages;
    std::string mNoStompImage;
    std::string mNoStompDirectImage;
    std::vector<DeclarativeUI::SmartComponent*> mInCables;
    std::vector<DeclarativeUI::SmartComponent*> mOutCables;
    std::vector<DeclarativeUI::SmartComponent*> mDirectOutCables;
    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mLinkCables;
    // Cable pictures whose image was not found: the board's, but no children.
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mDetachedCables;
    DeclarativeUI::SmartComponent* mNoStompCable = nullptr;
    DeclarativeUI::SmartComponent* mNoStompDirectCable = nullptr;
    std::int32_t mRoutingParamId = -1;
    std::int32_t mPedalParamId = -1;
    std::vector<std::int32_t> mSlotParamIds;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib

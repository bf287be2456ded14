#pragma once
// The plug-in's binding of one widget (or action) to one parameter: answers the widget from the
// parameter's description and live object, writes its edits through the parameter manager with an origin
// code of its own (so that its own changes do not come back to it), formats the value text, and follows
// the parameter and the reserved parameters of MIDI learn and macro mapping so that the view and its learn
// marker stay current.
// Thread: message. Notifications arrive on the message thread.
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "wrapperlib/src/Params/GuiParamController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace juce {
class Component;
}

namespace Velquin {
namespace WrapperLib {

class ParamDescriptor;
class ParamMappingMgr;

class DarovGuiParamController : public GuiParamController, public JuceVelquinLib::DeclarativeUI::IParameterController
{
public:
    using IViewControlled = JuceVelquinLib::DeclarativeUI::IViewControlled;
    using ParamDataBlock = JuceVelquinLib::DeclarativeUI::ParamDataBlock;

    // Registers with the manager for the parameter and for the reserved parameters its flags call for;
    // throws std::out_of_range (registering nothing) when a reserved internal parameter it needs is absent.
    DarovGuiParamController(IParamManager* manager, std::int32_t paramId, juce::Component* component,
                            IViewControlled* view, const ParamDescriptor& descriptor, ParamMappingMgr* mappingMgr);
    ~DarovGuiParamController() override;

    // Points the controller at another parameter; the listener registration moves with it.
    void Rebind(std::int32_t paramId, const ParamDescriptor& descriptor);

    float GetValue() const override;
    ParamDataBlock GetData() const override;
    std::string GetDataAsString() const override;
    bool HasName() const override;
    std::int32_t IsDiscrete() const override;
    std::int32_t GetNbDiscreteValues() const override;
    std::int32_t GetDiscreteIndex() const override;
    std::int32_t IsResetable() const override;
    float GetDefaultValue() const override;
    std::int32_t GetEngineParamId() const override;
    const std::string& GetName() const override;
    std::string GetDisplayName() const override;
    // Never throws: a view text that is no number, or a bad precision in the unit, is logged and shown
    // as it is, with the unit.
    std::string GetValueText() const override;
    const std::string& GetTextDesc() const override;
    const std::string& GetUnit() const override;
    std::vector<std::string> GetItemList() const override;
    MappingTools::Mapping GetMapping() const override;
    bool IsMidiAssignable() const override;
    bool IsMappable() const override;
    bool CanAutomate() const override;
    bool AffectsPreset() const override;
    bool IsBypass() const override;
    bool IsDataParameter() const override;
    bool IsVariableSize() const override;
    bool BeginEdit() override;
    bool EndEdit() override;
    bool SelectForAssignment(bool unselect, bool notify) override;
    void SetValue(float normalised, bool notify) override;
    void SetData(const void* data, std::size_t size, bool notify) override;
    bool IsSelectedForAssignment() const override;
    void ClearMidiAssignSelection() override;

    // The parameter and the reserved parameters it follows.
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;
    void OnParamValueChanged(const ParamValue&, std::int32_t) override {}

    std::int32_t GetParamId() const { return IParameterController::GetParamId(); }
    std::int32_t GetOwnOrigin() const { return mOwnOrigin; }
    const ParamDescriptor& GetDescriptor() const { return *mDescriptor; }

    // The value text for a number text and a unit ("s-ms", "ms-s" with an optional " prec-<s>-<ms>",
    // or any other unit appended after a blank). Throws std::invalid_argument for a text that is no
    // number or a precision that is no digit.
    static std::string FormatValueText(const std::string& text, const std::string& unit);

private:
    // The live parameter, or null.
    BaseParameter* Live() const;
    bool IsMidiLearnOn() const;
    // A reserved parameter's value as a float; a data value is logged and counts as 0.
    static float FloatOf(const ParamValue& value);
    float ReservedFloat(std::int32_t id) const;
    void RegisterReserved();
    void UnregisterReserved();
    void UpdateLearnMarker(std::uint32_t id, const ParamValue& value, bool mapped, std::int32_t dest);
    bool FindMappedDestination(std::int32_t& dest) const;
    void RepaintMarkerOwner() const;

    juce::Component* mComponent;
    const ParamDescriptor* mDescriptor;
    ParamMappingMgr* mMappingMgr;
    std::int32_t mOwnOrigin = -1;
    // Reserved ids (-1 when not followed).
    std::int32_t mSelectedId = -1;
    std::int32_t mLearnId = -1;
    std::int32_t mAssignChangedId = -1;
    std::int32_t mMapModeId = -1;
    std::int32_t mMacroIndexId = -1;
    std::int32_t mMapTargetId = -1;
    std::vector<std::uint32_t> mReservedRegistrations;
};

} // namespace WrapperLib
} // namespace Velquin

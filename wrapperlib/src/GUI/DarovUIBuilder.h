#pragma once
// The plug-in's UI builder: binds the GUI XML's parameter names to the parameters of its slot, creates a
// DarovGuiParamController for every bound component, makes the parameter selector ("param-selector"), and
// writes the listing of the slot's parameters to "<desktop>/param.txt".
// The controller sets the parameter manager, descriptors, mapping manager and slot right after
// construction; none of them is owned.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin {
namespace WrapperLib {

class IParamManager;
class IParamSelectorHost;
class InstrumentParamDescProxy;
class ParamMappingMgr;

class DarovUIBuilder : public JuceVelquinLib::DeclarativeUI::UIBuilder
{
public:
    using IParameterController = JuceVelquinLib::DeclarativeUI::IParameterController;
    using IViewControlled = JuceVelquinLib::DeclarativeUI::IViewControlled;
    using SmartComponent = JuceVelquinLib::DeclarativeUI::SmartComponent;

    DarovUIBuilder(JuceVelquinLib::IPresetManager* presetManager,
                   JuceVelquinLib::IMidiAssignmentManager* midiAssignmentManager, SmartComponent* root,
                   std::uint32_t slotIndex);
    ~DarovUIBuilder() override;

    void SetParamManager(IParamManager* manager) { mParamManager = manager; }
    void SetParamDescProxy(const InstrumentParamDescProxy* proxy) { mParamDescProxy = proxy; }
    void SetMappingMgr(ParamMappingMgr* mapping);
    void SetSlotIndex(std::int32_t slot) { mSlotIndex = slot; }
    // The selector's mapping side; by default the controller's, made from the parameter manager, the
    // mapping manager and the descriptors once all are set. Shared with the selectors it serves.
    void SetParamSelectorHost(std::shared_ptr<IParamSelectorHost> host) { mSelectorHost = std::move(host); }
    // Whether a parameter selector accepts the builder's root as the plug-in's view component.
    void SetRootIsPluginView(bool accepted) { mRootIsPluginView = accepted; }

    IParameterController* CreateParameterController(std::int32_t paramId, juce::Component* component,
                                                    IViewControlled* view) override;
    void RebindParameterController(IParameterController* controller, std::int32_t paramId) override;
    // Skipped, and logged, when no desktop folder is known.
    void DumpParametersInfo(bool includeMidiControllerParams) override;
    // Names of the slot's parameters -> slot x 60000 + in-slot id (bit 31 kept for an internal one); -1
    // when unknown, or with strict parameters a CException.
    std::int32_t FindParameterForComponent(const std::string& componentName, const std::string& parameterName,
                                           bool& internal) override;
    SmartComponent* CreateFallbackComponent(XmlNode* node, const std::string& name) override;

    // "<desktop>/param.txt", or empty when no desktop folder is known.
    static std::string GetParamListingPath();

    IParamManager* GetParamManager() const { return mParamManager; }
    const InstrumentParamDescProxy* GetParamDescProxy() const { return mParamDescProxy; }
    ParamMappingMgr* GetMappingMgr() const { return mMappingMgr; }
    std::int32_t GetSlotIndex() const { return mSlotIndex; }

private:
    std::shared_ptr<IParamSelectorHost> SelectorHost();

    IParamManager* mParamManager = nullptr;
    const InstrumentParamDescProxy* mParamDescProxy = nullptr;
    ParamMappingMgr* mMappingMgr = nullptr;
    std::int32_t mSlotIndex = 0;
    std::shared_ptr<IParamSelectorHost> mSelectorHost;
    bool mRootIsPluginView = true;
};

} // namespace WrapperLib
} // namespace Velquin

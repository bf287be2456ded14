#pragma once
// One bound parameter as a widget sees it: value, data, texts, items, mapping, flags, the edit gesture,
// and setting a value with or without notification. One object binds one parameter to one view; the
// plug-in side implements it (and creates it through an IParameterControllerGenerator) and calls the view
// back with UpdateViewFromModel whenever the parameter changes.
// Thread: message.
#include "basictools/math/mapping/Mapping.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {
class MidiAssignable;
}

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IViewControlled;

// A data value's bytes, not owned.
struct ParamDataBlock
{
    const void* data = nullptr;
    std::size_t size = 0;
};

class IParameterController
{
public:
    IParameterController(std::int32_t paramId, IViewControlled* view) : mParamId(paramId), mView(view) {}
    IParameterController(const IParameterController&) = delete;
    IParameterController& operator=(const IParameterController&) = delete;
    virtual ~IParameterController() = default;

    // Normalised value; 0 (and a logged error) for a data parameter.
    virtual float GetValue() const = 0;
    virtual ParamDataBlock GetData() const = 0;
    virtual std::string GetDataAsString() const = 0;
    virtual bool HasName() const = 0;
    // Non-zero when the parameter has an item list.
    virtual std::int32_t IsDiscrete() const = 0;
    virtual std::int32_t GetNbDiscreteValues() const = 0;
    // int(n * value) limited to n - 1 for n items; 0 when n < 1 or that is below 1.
    virtual std::int32_t GetDiscreteIndex() const = 0;
    virtual std::int32_t IsResetable() const = 0;
    virtual float GetDefaultValue() const = 0;
    // The engine parameter the value is sent to, -1 for none.
    virtual std::int32_t GetEngineParamId() const = 0;
    virtual const std::string& GetName() const = 0;
    // The name the live parameter object gives.
    virtual std::string GetDisplayName() const = 0;
    virtual std::string GetValueText() const = 0;
    virtual const std::string& GetTextDesc() const = 0;
    virtual const std::string& GetUnit() const = 0;
    virtual std::vector<std::string> GetItemList() const = 0;
    virtual MappingTools::Mapping GetMapping() const = 0;
    virtual bool IsMidiAssignable() const = 0;
    virtual bool IsMappable() const = 0;
    // The parameter's kind: the host may automate it; it counts for the preset; it is the bypass.
    virtual bool CanAutomate() const = 0;
    virtual bool AffectsPreset() const = 0;
    // Part of the plug-in's state (what a setting comparison or a state copy takes): the same test.
    bool IsStateParameter() const { return AffectsPreset(); }
    virtual bool IsBypass() const = 0;
    virtual bool IsDataParameter() const = 0;
    // A data parameter whose size follows its value (a name); a fixed-size one refuses longer data.
    virtual bool IsVariableSize() const { return false; }
    // Open and close the host's edit gesture.
    virtual bool BeginEdit() = 0;
    virtual bool EndEdit() = 0;
    // Marks (or with `unselect` clears) the parameter as the target of MIDI learn; true when the parameter
    // takes part in learn or mapping.
    virtual bool SelectForAssignment(bool unselect, bool notify) = 0;
    // With `notify` the value is committed and the bound view's UpdateViewFromModel(id) runs before the
    // call returns; without it the view is not called back.
    virtual void SetValue(float normalised, bool notify) = 0;
    virtual void SetData(const void* data, std::size_t size, bool notify) = 0;
    virtual bool IsSelectedForAssignment() const = 0;
    // No parameter is selected for MIDI learn any more.
    virtual void ClearMidiAssignSelection() = 0;

    std::int32_t GetParamId() const { return mParamId; }
    IViewControlled* GetView() const { return mView; }
    MidiAssignable* GetMidiAssignable() const { return mMidiAssignable; }
    // Written by the MidiAssignable that attaches itself.
    void SetMidiAssignable(MidiAssignable* assignable) { mMidiAssignable = assignable; }

protected:
    std::int32_t mParamId;
    MidiAssignable* mMidiAssignable = nullptr; // not owned
    IViewControlled* mView;                    // not owned
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

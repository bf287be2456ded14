#pragma once
// What the mapping manager asks of the controller beyond parameter values: the current preset's identity,
// undo, host names, usage counts, the preset browser's slot switch, the hardware display and the reserved
// parameter tables; and the editor labels that show a mapping source's destination.
// Thread: message.
#include "basictools/Params/ParamValue.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Velquin {
namespace WrapperLib {

// The editor's label of a mapping source (the parameter selector). Registered with the manager while it
// exists.
class IMappingLabel
{
public:
    virtual ~IMappingLabel() = default;
    // The source position the label shows, -1 for the whole source.
    virtual std::int32_t GetPositionIndex() const = 0;
    virtual bool ShowsPrefix() const = 0;
    // Sets the text and repaints.
    virtual void SetLabelText(const std::string& text) = 0;
    virtual void SetMappedState(bool mapped) = 0;
    virtual bool GetMappedState() const = 0;
    // Shows the mapped indicator while an assignment mode is on.
    virtual void ShowMappedIndicator(bool show) = 0;
    // A hardware control's indicators: its destination has two steps, or is bipolar.
    virtual void ShowTwoStepIndicator(bool show) = 0;
    virtual void ShowBipolarIndicator(bool show) = 0;
    // Clicks on the label itself, and its click indicator.
    virtual void EnableClicks(bool enable) = 0;
};

class IParamMappingHost
{
public:
    struct PresetFlags
    {
        bool mMulti = false;
        bool mConverted = false;
        std::int32_t mConvertedSlot = 0;
        bool mFactory = false;
        std::int32_t mPlaylistPreset = 0;
        bool mPlaylistMappingInitialized = false;
    };

    virtual ~IParamMappingHost() = default;

    virtual bool HasPresetManager() = 0;
    virtual PresetFlags GetCurrentPresetFlags() = 0;
    // The current preset's stored bytes of the parameter of that name; false when it has none.
    virtual bool GetCurrentPresetValue(const std::string& name, std::string& bytes) = 0;
    // An undo system exists and is not replaying a change.
    virtual bool CanRecordUndo() = 0;
    virtual void AddUndoStep(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) = 0;
    virtual void AddParameterUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value, bool grouped) = 0;
    virtual void MarkPresetModified() = 0;
    virtual void CountUsageEvent(const std::string& category, const std::string& event) = 0;
    // Tells the host the parameter's new title.
    virtual void SetParamName(std::uint32_t id, const std::string& name) = 0;
    // The preset browser's switch of the controller tab to a slot; throws std::runtime_error without a
    // browser controller. message is shown on the hardware display.
    virtual bool SwitchControllerTab(std::int32_t fromTab, std::int32_t slot, std::string& message) = 0;
    virtual void ShowOnHardwareDisplay(const std::string& text) = 0;
    // Ids of the reserved parameters: the process-wide table (47 names) and the per-slot one (14 names);
    // -1 where the description has none.
    virtual std::int32_t GetControllerParamId(std::uint32_t slot, std::uint32_t index) const = 0;
    virtual std::int32_t GetReservedInternalParamId(std::uint32_t slot, std::uint32_t index) const = 0;
};

} // namespace WrapperLib
} // namespace Velquin

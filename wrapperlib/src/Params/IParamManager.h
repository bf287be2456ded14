#pragma once
// The controller's parameter interface: every change of a parameter's value, from any source, goes
// through SetParamValue with its origin (ParamOrigins.h); the live parameters and their bytes.
// Thread: SetParamValue from any thread (off the message thread the controller posts the call to it and
// answers true); the others on the message thread, or on the host's controller thread for the edit
// gestures.
#include "basictools/Params/IParamListener.h"
#include "basictools/Params/ParamValue.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace juce {
class Component;
}

namespace Velquin {
namespace JuceVelquinLib {
class IMidiAssignmentManager;
}
namespace WrapperLib {

class BaseParameter;

class IParamManager
{
public:
    virtual ~IParamManager() = default;
    // The controller's MIDI learn state; the audio thread reads its assignments and applies takeover on
    // its own row.
    virtual JuceVelquinLib::IMidiAssignmentManager* GetMidiAssignmentManager() = 0;
    // Clears the MIDI learn selection.
    virtual void ResetParamSelectedForMidiAssign() {}
    // The parameter selected for MIDI learn, -1 when none.
    virtual std::int32_t MIDICCAssignmentParamChanged() { return -1; }
    // The host edit gesture of a parameter.
    virtual void BeginEdit(std::int32_t origin, std::uint32_t globalId) = 0;
    virtual void EndEdit(std::int32_t origin, std::uint32_t globalId) = 0;
    // False when the value's kind or size does not fit the parameter, or no parameter has the id.
    virtual bool SetParamValue(std::int32_t origin, std::uint32_t globalId, const ParamValue& value) = 0;
    // Removes the listener from the live parameter of the id (an unknown id is reported and ignored).
    virtual void RemoveListener(std::uint32_t globalId, IParamListener* listener) = 0;
    // The parameter's bytes (a float gives its four bytes); false, leaving data alone, for an unknown id.
    virtual bool GetParamDataString(std::uint32_t globalId, std::string& data) = 0;
    // The live parameter of the id, or null.
    virtual BaseParameter* GetParameter(std::uint32_t globalId) = 0;

    // --- What the editor's parameter controllers use; a manager without an editor keeps the defaults.
    // Makes the parameter the MIDI learn target (or with unassign, clears its assignment); toggleLearn
    // switches learning on or off with it. component is the control that was clicked.
    virtual void SetLastSelectedParameterId(std::int32_t globalId, bool unassign, bool toggleLearn,
                                            juce::Component* component)
    {
    }
    // Hooks that reach the open editor view: a value set, an edit begun, an edit ended by a control.
    virtual void OnGuiParamValueSet(std::int32_t globalId, juce::Component* component) {}
    virtual void OnGuiBeginEdit(std::int32_t globalId, juce::Component* component) {}
    virtual void OnGuiEndEdit(std::int32_t globalId, juce::Component* component) {}
    // Adds the listener to the parameter (when it exists) and answers the origin code that the listener
    // gives its own changes: a new one for every registration.
    virtual std::uint32_t RegisterParamListener(std::uint32_t globalId, IParamListener* listener) { return 0; }
    virtual void UnregisterParamListener(std::uint32_t globalId, IParamListener* listener)
    {
        RemoveListener(globalId, listener);
    }
    virtual void MoveParamListener(IParamListener* listener, std::uint32_t oldId, std::uint32_t newId) {}
    // Slot 0's controller parameter by table index (ControllerParamIndex); null when absent.
    virtual BaseParameter* GetReservedParamInterface(std::uint32_t index) { return nullptr; }
    // The reserved internal parameter by table index and slot; std::out_of_range when absent.
    virtual BaseParameter* GetReservedInternalParamInterface(std::uint32_t index, std::uint32_t slot)
    {
        throw std::out_of_range("ParamInterface for reserved internal " + std::to_string(index) + " not found");
    }
};

} // namespace WrapperLib
} // namespace Velquin

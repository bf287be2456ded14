#pragma once
// A destination of the modulation routing ("modulationmanager"): a widget that shows and edits the amount
// by which the selected source modulates one of its parameters. The routing finds it on the component by
// type, rebinds the entries it names to the selected source's parameters (IViewControlled::SetParamIdForIndex)
// and tells it whether a source is selected. Indices are positions in the widget's parameter list, not ids.
// Thread: message.
#include <cstdint>

namespace Velquin::JuceVelquinLib {

class ModulationManagerDest
{
public:
    // The entry the routing binds to the source's amount parameter.
    virtual std::int32_t GetAmountParamIndex() = 0;
    // The entry for the source's activated parameter, -1 when the widget has none.
    virtual std::int32_t GetActivatedParamIndex() = 0;
    // The entry for the destination's assigned parameter, -1 when the widget has none.
    virtual std::int32_t GetAssignedParamIndex() = 0;
    // The destination's place among the routing's destinations, set once.
    virtual void SetDestinationIndex(std::uint64_t index) = 0;
    // The amount value that means no modulation.
    virtual float GetNeutralAmount() = 0;
    // Whether a source is selected for this destination.
    virtual void SetAssigned(bool assigned) = 0;

protected:
    // Never owned through the interface.
    ~ModulationManagerDest() = default;
};

} // namespace Velquin::JuceVelquinLib

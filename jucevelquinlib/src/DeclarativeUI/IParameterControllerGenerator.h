#pragma once
// The factory of parameter controllers, which the UI builder implements.
// Thread: message.
#include <cstdint>

namespace juce {
class Component;
}

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IParameterController;
class IViewControlled;

class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;
    // A new controller of that parameter for the view; the caller owns it.
    virtual IParameterController* CreateParameterController(std::int32_t paramId, juce::Component* component,
                                                            IViewControlled* view) = 0;
    // Points an existing controller at another parameter.
    virtual void RebindParameterController(IParameterController* controller, std::int32_t paramId) = 0;
    // Writes the listing of the generator's parameters, with the MIDI controller helpers when asked; the
    // default writes nothing.
    virtual void DumpParametersInfo(bool includeMidiControllerParams) {}
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

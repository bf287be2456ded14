#pragma once
// The interface of every action of the declarative UI: the object that listens to a component's events.
// Only its identity is needed by the build context so far; the events come with the smart component.
// Thread: message.

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class ISmartComponentListener
{
public:
    virtual ~ISmartComponentListener() = default;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

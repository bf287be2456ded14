#pragma once
// What the builder wires of a discrete converter action: its input from a named signal, its output to a
// named slot. Each answers whether the connection was made.
// Thread: message.
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class Signals;
class Slots;

class IDiscreteConverter
{
public:
    virtual ~IDiscreteConverter() = default;
    // Throws CException when the source has no such signal.
    virtual bool ConnectInputSignal(Signals* source, const std::string& signalName) = 0;
    virtual bool ConnectOutputSignal(Slots* target, const std::string& slotName) = 0;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

#pragma once
// Holds an action's busy flag up for a scope, so that the echoes of its own writes are turned away and the
// flag falls again on every way out.
// Thread: message.

namespace Velquin::JuceVelquinLib {

class BusyScope
{
public:
    explicit BusyScope(bool& busy) : mBusy(busy) { mBusy = true; }
    ~BusyScope() { mBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& mBusy;
};

} // namespace Velquin::JuceVelquinLib

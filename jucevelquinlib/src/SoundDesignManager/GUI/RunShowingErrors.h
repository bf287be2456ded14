#pragma once
// Nothing thrown may leave a click, a timer or a chooser's answer of the sound design tool: what an action
// throws is logged under the component's name and shown on the info bar with status 0.
// Thread: message.
#include <functional>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;

// where: the component, as the log names it ("sound design export tab"). False when the action threw.
bool RunShowingErrors(SoundDesigner& designer, const char* where, const std::function<void()>& action);

} // namespace Velquin::JuceVelquinLib::SoundDesignManager

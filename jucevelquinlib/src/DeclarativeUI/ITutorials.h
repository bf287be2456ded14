#pragma once
// What the builder asks of the editor's tutorial action: the tutorial names for the main menu, and a check
// that plays every step of one tutorial.
// Thread: message.
#include <cstddef>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class ITutorials
{
public:
    virtual ~ITutorials() = default;
    virtual std::vector<std::string> GetTutorialNames() const = 0;
    // Starts the tutorial, shows each of its steps once and closes it; throws what a step raises.
    virtual void CheckTutorial(std::size_t index) = 0;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

#pragma once
// What the root view needs of the GUI's "MessagePopup" child: showing the build error with no button to
// close it. The dialogs library's message popup implements it.
// Thread: message.
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IErrorPopup
{
public:
    virtual ~IErrorPopup() = default;
    virtual void ShowError(const std::string& title, const std::string& message) = 0;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

#pragma once
// Marks the component that the builder opens as the editor's about box: the builder shows the component
// named "AboutPanel" only when it is one, without knowing the widget's class.
// Thread: message.

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IAboutPanel
{
public:
    virtual ~IAboutPanel() = default;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

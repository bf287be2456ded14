#pragma once
// The about box ("aboutpanel"): an in-editor popup, darkening the editor, that writes the product's
// version, name, build architecture and build time into its text children the GUI file left empty
// (<name>_Version, <name>_Name, <name>_BuildArch, <name>_BuildTime), and closes on Escape, on a click
// beside it and on a click on its content ("AboutPanel_Content", "AboutPanel_ScrollableContent"). The
// builder opens the one named "AboutPanel".
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IAboutPanel.h"
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Velquin::JuceVelquinLib {

class AboutPanel : public ATopLevelComponent, public DeclarativeUI::IAboutPanel
{
public:
    static constexpr char kBuildArch[] = "64";
    static constexpr char kBuildTime[] = "_DEVBUILD";

    explicit AboutPanel(const std::string& name);
    ~AboutPanel() override;

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    DeclarativeUI::SmartComponent* GetContent() const { return mContent.getComponent(); }
    DeclarativeUI::SmartComponent* GetScrollableContent() const { return mScrollableContent.getComponent(); }

private:
    void Listen(DeclarativeUI::SmartComponent* component, bool listen);

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mContent;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mScrollableContent;
};

} // namespace Velquin::JuceVelquinLib

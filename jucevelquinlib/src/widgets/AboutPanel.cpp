/*
 * Fills the about box's empty labels once its children are loaded, then listens to its two content
 * components so that a click on either hides the box. Both are held by safe pointers and may be
 * absent, which Listen tolerates. Other clicks go on to the base class.
 */
#include "jucevelquinlib/src/widgets/AboutPanel.h"

#include "basictools/ProductTable.h"
#include "basictools/ProductVersion.h"

#include <utility>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

// The popup settings are fixed here, not read from the XML.
AboutPanel::AboutPanel(const std::string& name)
    : ATopLevelComponent(name, /*closeOnClick*/ true, /*closeOnEscape*/ true, /*darkeningParent*/ true,
                         /*resizeOnNewResOnly*/ false, /*centerOnOpening*/ true)
{
}

AboutPanel::~AboutPanel()
{
    // A content component that outlives this panel must not keep it as a listener; one already
    // deleted reads as null and is skipped.
    Listen(mContent.getComponent(), false);
    Listen(mScrollableContent.getComponent(), false);
}

void AboutPanel::Listen(SmartComponent* component, bool listen)
{
    if (component == nullptr)
        return;
    if (listen)
        component->AddListener(this);
    else
        component->RemoveListener(this);
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    const std::pair<const char*, const char*> texts[] = {{"_Version", kCurrentProductVersion},
                                                         {"_Name", kCurrentProductDisplayName},
                                                         {"_BuildArch", kBuildArch},
                                                         {"_BuildTime", kBuildTime}};
    // A text the GUI file gives is kept.
    for (const auto& [suffix, text] : texts)
        if (SmartComponent* label = GetChildByName(name + suffix, true); label != nullptr && label->GetText().empty())
            label->SetText(text);
    // The old components are released before the new lookup, so that loading again leaves no
    // listener on a replaced one. On the first load both are null.
    Listen(mContent.getComponent(), false);
    Listen(mScrollableContent.getComponent(), false);
    mContent = GetChildByName("AboutPanel_Content", false);
    mScrollableContent = GetChildByName("AboutPanel_ScrollableContent", true);
    Listen(mContent.getComponent(), true);
    Listen(mScrollableContent.getComponent(), true);
}

void AboutPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // The null test matters: an absent content also reads as null and would otherwise match a null
    // component.
    if (component != nullptr && (component == mContent.getComponent() || component == mScrollableContent.getComponent()))
    {
        Hide(std::string());
        return;
    }
    ATopLevelComponent::onSmartComponentClicked(component, event);
}

} // namespace Velquin::JuceVelquinLib

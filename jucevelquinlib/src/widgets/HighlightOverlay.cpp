/*
 * Fills its own area with the background colour, leaving holes where tip containers and named
 * indicators lie. Draw starts from the full local bounds and SubtractHighlightedAreas cuts one
 * rectangle for each of them that shows. Containers are kept as raw pointers, so each has to
 * unregister before it dies, and the destructor makes the remaining ones forget the overlay.
 * Indicators are looked up once the GUI is loaded and kept as SafePointers, so they may go without
 * notice.
 */
#include "jucevelquinlib/src/widgets/HighlightOverlay.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/HighlightContainer.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

HighlightOverlay* HighlightOverlay::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::XmlBuildContext& context)
{
    if (name != kName)
        VTHROW(std::string("highlight_overlay: must be named ") + kName);
    std::vector<std::string> leds;
    // A missing node or "leds" attribute is fine: the overlay then has no indicators to look for.
    if (node != nullptr)
        if (const XmlAttribute* attribute = node->first_attribute("leds"))
            SplitString(ApplyStringAliases(std::string(attribute->value(), attribute->value_size()),
                                           context.mStringConstants),
                        leds, ",", true);
    return new HighlightOverlay(name, std::move(leds));
}

HighlightOverlay::HighlightOverlay(const std::string& name, std::vector<std::string> ledNames)
    : OpenGLRenderedSmartComponent(name), mLedNames(std::move(ledNames))
{
    mContainers.reserve(300);
}

// The loop runs over a copy, so a container that unregisters from within ForgetOverlay cannot
// invalidate the iteration.
HighlightOverlay::~HighlightOverlay()
{
    // The containers outlive no overlay: they must not reach it any more.
    for (HighlightContainer* container : std::vector<HighlightContainer*>(mContainers))
        container->ForgetOverlay(this);
}

// Registering twice keeps one entry, so a container is tested and subtracted once per draw.
void HighlightOverlay::Register(HighlightContainer* container)
{
    if (std::find(mContainers.begin(), mContainers.end(), container) == mContainers.end())
        mContainers.push_back(container);
}

// Removing a container that is not in the list has no effect on it. The repaint lets the veil
// close over the hole the container left.
void HighlightOverlay::Unregister(HighlightContainer* container)
{
    mContainers.erase(std::remove(mContainers.begin(), mContainers.end(), container), mContainers.end());
    repaint();
}

void HighlightOverlay::InitAfterAllGUILoaded(juce::Component* root)
{
    // Built before the containers, a veil shown from the start still lies in front of them.
    if (isVisible())
        setAlwaysOnTop(true);
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    for (const std::string& name : mLedNames)
    {
        // A root that is no SmartComponent makes any listed name fail as not found; with no names
        // it goes unnoticed.
        SmartComponent* led = smartRoot != nullptr ? smartRoot->GetChildByName(name, true) : nullptr;
        if (led == nullptr)
            VTHROW("highlight_overlay: component " + name + " not found.");
        mLeds.emplace_back(led);
    }
}

namespace {

// Visible up to the veil's own parent: what JUCE's isShowing says of the view on the desktop, also for a
// view painted off it.
bool Shown(const juce::Component& component, const juce::Component* top)
{
    // The walk stops before the given top, whose own visibility is not tested. A component outside
    // it is checked up to its outermost parent.
    for (const juce::Component* c = &component; c != nullptr && c != top; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

} // namespace

void HighlightOverlay::Subtract(juce::RectangleList<int>& areas, const juce::Component& component) const
{
    // The bounds are relative to the component's parent, so they are converted from that parent's
    // coordinates to the veil's before the cut.
    areas.subtract(getLocalArea(component.getParentComponent(), component.getBounds()));
}

void HighlightOverlay::SubtractHighlightedAreas(juce::RectangleList<int>& areas) const
{
    // The test is HasTip and not IsHighlighted: the hole depends on a stored tip, whatever the
    // switches say.
    for (HighlightContainer* container : mContainers)
        if (container->HasTip() && Shown(*container, getParentComponent()))
            Subtract(areas, *container);
    for (const auto& led : mLeds)
        if (led != nullptr && Shown(*led, getParentComponent()))
            Subtract(areas, *led);
}

void HighlightOverlay::Draw(juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Its own area: a veil placed anywhere in its parent still covers itself.
    juce::RectangleList<int> areas(getLocalBounds());
    SubtractHighlightedAreas(areas);
    g.setColour(mBackgroundColour);
    g.fillRectList(areas);
}

// The veil is raised before it is shown, so that components built after it do not cover it; Hide
// gives that place up again.
void HighlightOverlay::Show(const std::string& text)
{
    setAlwaysOnTop(true);
    SmartComponent::Show(text);
}

void HighlightOverlay::Hide(const std::string& text)
{
    setAlwaysOnTop(false);
    SmartComponent::Hide(text);
}

} // namespace Velquin::JuceVelquinLib

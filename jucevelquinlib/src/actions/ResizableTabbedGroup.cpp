/*
 * Resizes a base component to fit the page that a tabbed group shows, for a free group and for one
 * bound to a parameter. The shared base class holds the base, the margins and the flags, and its
 * ResizeToPage does the fitting. Both group classes let their parent class switch the page first
 * and then call ResizeToPage, and they pass resize notices to FollowResizedPage. Each has its own
 * listener object for the base and drops the base when it is destroyed.
 */
#include "jucevelquinlib/src/actions/ResizableTabbedGroup.h"

#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

// ---- The base ----

void ResizableTabbedGroupBase::SetBaseComponent(SmartComponent* component, int width, int height)
{
    // Null removes the base but leaves the margins as they were.
    mBase = component;
    if (component == nullptr)
        return;
    // These become the margins that ResizeToPage adds to the page's size, whether given or taken
    // from the component.
    mBaseW = width > 0 ? width : component->getWidth();
    mBaseH = height > 0 ? height : component->getHeight();
    ListenToBase(component);
}

void ResizableTabbedGroupBase::ReadResizeAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context)
{
    // Without the attribute, a base set earlier stays in place.
    if (const XmlAttribute* named = node->first_attribute("base-component"))
    {
        mBase = context.FindComponent(std::string(named->value(), named->value_size()));
        if (mBase != nullptr)
            ListenToBase(mBase);
    }
    // The current value serves as the default, so an absent attribute changes nothing; unlike in
    // SetBaseComponent, the component's own size is not used.
    mBaseW = DeclarativeUI::UIBuilderUtils::GetOptionalIntAttribute("base-w", node, nullptr, mBaseW, context);
    mBaseH = DeclarativeUI::UIBuilderUtils::GetOptionalIntAttribute("base-h", node, nullptr, mBaseH, context);
    mResizeFlags =
        DeclarativeUI::UIBuilderUtils::GetOptionalIntAttribute("resize-flags", node, nullptr, mResizeFlags, context);
}

void ResizableTabbedGroupBase::ResizeToPage(SmartComponent* page)
{
    // Recorded before the early return, so GetCurrentPage is right even without a base.
    mCurrentPage = page;
    // A page resized by the base's own resize (a layout on the base) is not followed again.
    if (mBase == nullptr || mFitting)
        return;
    // With flags 2, a page of 400 by 250 and a height margin of 30, the base keeps its width and
    // becomes 280 high. With flags 3 and a width margin of 10 it becomes 410 by 280.
    const int width = (mResizeFlags & 1) != 0 ? (page != nullptr ? page->getWidth() : 0) + mBaseW : mBase->getWidth();
    const int height =
        (mResizeFlags & 2) != 0 ? (page != nullptr ? page->getHeight() : 0) + mBaseH : mBase->getHeight();
    // Set around SetSize because that call can resize the page and lead back here; the setter
    // restores the flag on every way out.
    const juce::ScopedValueSetter<bool> fitting(mFitting, true);
    mBase->SetSize(width, height);
}

void ResizableTabbedGroupBase::FollowResizedPage(const TabbedGroup& group, SmartComponent* component)
{
    // Works out the shown page from visibility: a visible off component comes first, then the
    // first visible tab page.
    SmartComponent* shown = nullptr;
    if (SmartComponent* off = group.GetOffComponent(); off != nullptr && off->isVisible())
        shown = off;
    else
        for (const TabbedGroup::Tab& tab : group.GetTabs())
            if (tab.page != nullptr && tab.page->isVisible())
            {
                shown = tab.page;
                break;
            }
    // Notices also come from other components, the base included, and those must not trigger a
    // fit.
    if (shown != nullptr && shown == component)
        ResizeToPage(shown);
}

bool ResizableTabbedGroupBase::ForgetBase(SmartComponent* component)
{
    // The null test keeps a null argument from matching when there is no base.
    if (component == nullptr || component != mBase)
        return false;
    mBase = nullptr;
    return true;
}

// ---- Free ----

std::unique_ptr<TabbedGroup> ResizableTabbedGroup::Create(XmlNode* node, const std::string& name,
                                                          DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::XmlBuildContext& context = builder.GetContext();
    std::unique_ptr<TabbedGroup> group;
    // The group is used through two unrelated base classes, so this second pointer is taken before
    // ownership moves into the TabbedGroup pointer.
    ResizableTabbedGroupBase* resizable = nullptr;
    if (const std::optional<std::int32_t> parameter = BoundParameter(node, name, context))
    {
        auto bound = std::make_unique<ResizableTabbedGroupControlled>(name, &builder, *parameter);
        resizable = bound.get();
        group = std::move(bound);
    }
    else
    {
        auto free = std::make_unique<ResizableTabbedGroup>(name);
        resizable = free.get();
        group = std::move(free);
    }
    group->ReadAttributes(node, name, context);
    // Read before the items are added, so that a selection made while building already fits the
    // base with the right margins.
    resizable->ReadResizeAttributes(node, context);
    AddItemsAndSelect(*group, node, name, builder);
    group->SetBuilt();
    return group;
}

void ResizableTabbedGroup::SetActive(int index, bool byClick)
{
    TabbedGroup::SetActive(index, byClick);
    // A bad index changed nothing (and was logged).
    if (GetTabs().size() != 1 && IsValidIndex(index))
        ResizeToPage(PageAt(index));
}

void ResizableTabbedGroup::SetToggleTab(bool on)
{
    TabbedGroup::SetToggleTab(on);
    // When the group is off and has no off component, the page counts as size 0 and the base
    // shrinks to the margin in the dimensions that follow.
    ResizeToPage(on ? PageAt(0) : GetOffComponent());
}

void ResizableTabbedGroup::onSmartComponentResized(SmartComponent* component)
{
    FollowResizedPage(*this, component);
}

void ResizableTabbedGroup::onSmartComponentDestroyed(SmartComponent* component)
{
    mBaseListening.Forget(component);
    // A component that was the base is not reported to the parent class; all others are.
    if (!ForgetBase(component))
        TabbedGroup::onSmartComponentDestroyed(component);
}

void ResizableTabbedGroup::ListenToBase(SmartComponent* base)
{
    // Done in the derived class because the listening object needs the complete listener, which
    // the shared base is not.
    mBaseListening.Listen(base);
}

// ---- Bound ----

void ResizableTabbedGroupControlled::UpdateViewFromModel(std::int32_t paramId)
{
    TabbedGroupControlled::UpdateViewFromModel(paramId);
    // Checked after the parent class has run; a frozen group leaves the base at its size.
    if (Frozen())
        return;
    const int index = GetPageIndexFromParameter();
    // For one tab the index acts as a switch: 0 fits the off component, 1 or more fits page 0.
    if (GetTabs().size() == 1)
        ResizeToPage(index > 0 ? PageAt(0) : GetOffComponent());
    else if (IsValidIndex(index))
        ResizeToPage(PageAt(index));
}

void ResizableTabbedGroupControlled::onSmartComponentResized(SmartComponent* component)
{
    FollowResizedPage(*this, component);
}

void ResizableTabbedGroupControlled::onSmartComponentDestroyed(SmartComponent* component)
{
    // Same order as in the free group: first stop listening, then decide whether the parent class
    // needs to know.
    mBaseListening.Forget(component);
    if (!ForgetBase(component))
        TabbedGroupControlled::onSmartComponentDestroyed(component);
}

void ResizableTabbedGroupControlled::ListenToBase(SmartComponent* base)
{
    mBaseListening.Listen(base);
}

} // namespace Velquin::JuceVelquinLib

/*
 * Keeps a vector of child components as list items and turns clicks, keys and slot calls into a
 * selection of item indices. SelectItem and ToggleItem update mSelection and mLastActive, recolour
 * backgrounds and emit the last active index. RefreshHighlights clears both members, so a caller
 * that needs the old last active index must read it first. The listener callbacks keep mItems,
 * mItemCount and the stored indices in step when items are hidden, resized or destroyed.
 */
#include "jucevelquinlib/src/widgets/SCList.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <array>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kBackgroundColour[] = "bg-color";
// Stands for two states: no active colour, which turns highlighting off, and a saved item colour
// that has not been read yet.
constexpr juce::uint32 kUnsetColour = 0x00000000u;

std::string Integer(int value)
{
    return FormatNumber(value, NumberFormat::kFixed, 0);
}

} // namespace

SCList* SCList::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    auto list = std::make_unique<SCList>(name, true);
    const auto flag = [&](const char* attribute, bool defaultValue) {
        return UIBuilderUtils::GetBoolAttributeWithMax(attribute, node, nullptr, defaultValue, context);
    };
    list->mFitOnChildResize = flag("fit-on-child-resize", false);
    list->mAllowEmptySelection = flag("allow-empty-selection", true);
    list->mAllowMultipleSelection = flag("allow-multiple-selection", true);
    list->mKeepSelectionOrder = flag("multi-select-order", false);
    if (const XmlAttribute* colour = node->first_attribute("active-color"))
        list->SetActiveColour(AColour::GetColourFromAttribute(colour, context));
    return list.release();
}

SCList::SCList(const std::string& name, bool wantsFocus) : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    setWantsKeyboardFocus(wantsFocus);
    RegisterSignal<void(const std::string&, int)>("SCList_LastActive", &mLastActiveSignal);
    RegisterSignal<void(const std::string&, int)>("SCList_CleanItem", &mCleanItemSignal);
    RegisterSlot<void(int)>("SCList_UpdateLastActive", [this](int index) {
        RefreshHighlights();
        SelectItem(index, true);
    });
}

SCList::~SCList()
{
    ClearItems();
}

void SCList::SetActiveColour(juce::Colour colour)
{
    mActiveColour = colour;
    mHighlighting = colour.getARGB() != kUnsetColour;
}

// The component must not be null. mItemCount is left alone, so the caller counts the item itself,
// as UpdateAfterChildrenLoading does.
void SCList::AddItem(SmartComponent* component, bool listed, bool owned)
{
    mItems.push_back(Item{listed, component, owned});
    component->AddListener(this);
    if (SmartComponent* clean = CleanButtonOf(component))
        clean->AddListener(this);
}

SmartComponent* SCList::CleanButtonOf(SmartComponent* item)
{
    return item != nullptr ? item->GetChildByName(item->getName().toStdString() + "_Clean", false) : nullptr;
}

// Gives -1 for a component that is no item. Clean buttons report to the same listener, and the
// resize, visibility and destroy callbacks drop them by this result.
int SCList::IndexOf(const SmartComponent* component) const
{
    for (std::size_t index = 0; index < mItems.size(); ++index)
        if (mItems[index].component == component)
            return static_cast<int>(index);
    return -1;
}

void SCList::UpdateAfterChildrenLoading()
{
    const std::string prefix = getName().toStdString() + "_Item_";
    // Names count from 1 and indices from 0: "list_Item_1" becomes index 0. If 1, 2 and 4 exist,
    // only the first two become items.
    for (int n = 1;; ++n)
    {
        SmartComponent* child = GetChildByName(prefix + Integer(n), false);
        if (child == nullptr)
            break;
        AddItem(child, true, false);
        ++mItemCount;
    }
}

void SCList::SetItemColour(int index, juce::Colour colour)
{
    if (SmartComponent* component = mItems[static_cast<std::size_t>(index)].component)
    {
        component->SetAttribute(kBackgroundColour, AttributeValue(colour));
        component->repaint();
    }
}

void SCList::HighlightItem(int index)
{
    if (!mHighlighting || !ValidItem(index))
        return;
    SmartComponent* component = mItems[static_cast<std::size_t>(index)].component;
    if (component == nullptr)
        return;
    // One saved colour serves all items: it is read from the first item highlighted and given back
    // to whichever is deselected, so the items need a common background.
    if (mSavedItemColour.getARGB() == kUnsetColour)
        mSavedItemColour = component->GetAttribute(kBackgroundColour).ToColour();
    SetItemColour(index, mActiveColour);
}

void SCList::SelectItem(int index, bool notify)
{
    HighlightItem(index);
    // With 5 items, 9 is recorded as 5 and -7 as -1. Such an index enters mSelection without
    // having an item, which is why RefreshHighlights tests ValidItem.
    mLastActive = std::clamp(index, -1, static_cast<int>(mItems.size()));
    mSelection.push_back(mLastActive);
    if (notify)
        EmitLastActive();
}

void SCList::RefreshHighlights()
{
    if (mHighlighting)
        for (const int index : mSelection)
            if (ValidItem(index))
                SetItemColour(index, mSavedItemColour);
    mSelection.clear();
    mLastActive = -1;
}

void SCList::EmitLastActive()
{
    mLastActiveSignal(getName().toStdString(), mLastActive);
}

void SCList::ToggleItem(int index)
{
    if (std::find(mSelection.begin(), mSelection.end(), index) == mSelection.end())
    {
        if (!mKeepSelectionOrder)
        {
            SelectItem(index, true);
            return;
        }
        // In selection order the item joins without becoming the last active one.
        mSelection.push_back(index);
        EmitLastActive();
        return;
    }
    // The same index can be in mSelection twice, since SelectItem adds without looking, so the
    // test is that all entries equal this one, not that the size is 1.
    const bool onlyOne = std::all_of(mSelection.begin(), mSelection.end(), [index](int i) { return i == index; });
    if (onlyOne && !mAllowEmptySelection)
        return;
    if (mHighlighting)
        SetItemColour(index, mSavedItemColour);
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), index), mSelection.end());
    if (mSelection.empty())
    {
        RefreshHighlights();
        return;
    }
    // Toggling 7 out of {2, 5, 7} makes 5 the last active one. In selection order, toggling 5 out
    // while 2 is last active leaves 2 in place.
    if (index == mLastActive || !mKeepSelectionOrder)
        mLastActive = mSelection.back();
    EmitLastActive();
}

void SCList::SelectRange(int clicked)
{
    // The anchor stays the last active item.
    const int anchor = mLastActive;
    RefreshHighlights();
    for (int index = std::min(clicked, anchor); index <= std::max(clicked, anchor); ++index)
        if (index != anchor)
            SelectItem(index, false);
    // The anchor is added last: a Shift click on 2 with anchor 5 selects 2, 3 and 4 silently, then
    // 5 with the one signal, and 5 is again the anchor for the next Shift click.
    SelectItem(anchor, true);
}

void SCList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    for (std::size_t index = 0; index < mItems.size(); ++index)
    {
        SmartComponent* item = mItems[index].component;
        if (item == nullptr)
            continue;
        const int i = static_cast<int>(index);
        // A clean button only sends its signal; the selection stays as it is. Returning at once
        // keeps the loop off mItems, which a slot may have changed.
        if (component != item && component == CleanButtonOf(item))
        {
            mCleanItemSignal(getName().toStdString(), i);
            return;
        }
        if (component != item)
            continue;
        if (event.mods.isCtrlDown() && mAllowMultipleSelection)
            ToggleItem(i);
        else if (event.mods.isShiftDown() && mAllowMultipleSelection && mLastActive >= 0)
            SelectRange(i);
        else
        {
            RefreshHighlights();
            SelectItem(i, true);
        }
        return;
    }
}

bool SCList::MoveByKey(int keyCode)
{
    const int current = mLastActive;
    const int shown = static_cast<int>(std::min<std::size_t>(mItemCount, mItems.size()));
    // A page is a tenth of the shown items, rounded up: 25 items give 3, so page down from index
    // 23 stops at 24.
    const int page = (shown + 9) / 10;
    int next = 0;
    const char* what = nullptr;
    if (keyCode == juce::KeyPress::upKey)
    {
        next = std::max(current - 1, 0);
        what = "Upkey";
    }
    else if (keyCode == juce::KeyPress::downKey)
    {
        next = std::min(current + 1, shown - 1);
        what = "Downkey";
    }
    else if (keyCode == juce::KeyPress::pageUpKey)
    {
        next = std::max(current - page, 0);
        what = "pageUpKey";
    }
    else if (keyCode == juce::KeyPress::pageDownKey)
    {
        next = std::min(current + page, shown - 1);
        what = "pageDownKey";
    }
    else
        return false;
    RefreshHighlights();
    SelectItem(next, false);
    CLog::Log(LogChannel::kGui, CLog::kNotice, what, " pressed on SCList ", getName().toStdString(),
              ", current idx = ", mLastActive);
    EmitLastActive();
    return true;
}

bool SCList::keyStateChanged(bool)
{
    // The callback does not say which key changed, so the held keys are asked for in this order
    // and the first one found wins.
    const std::array<int, 4> keys = {juce::KeyPress::upKey, juce::KeyPress::downKey,
                                                 juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey};
    for (const int key : keys)
        if (juce::KeyPress::isKeyCurrentlyDown(key))
            return MoveByKey(key);
    return false;
}

void SCList::ReorganizeToFit(int start)
{
    if (mReorganizing || start < 0)
        return;
    // Moving items and resizing the list can lead back into onSmartComponentResized. This flag
    // stops a second stacking inside the first, so each return from here on has to clear it.
    mReorganizing = true;
    mItemCount = 0;
    int y = 0;
    if (start > 0)
    {
        const SmartComponent* before =
            start - 1 < static_cast<int>(mItems.size()) ? mItems[static_cast<std::size_t>(start - 1)].component : nullptr;
        if (before == nullptr)
        {
            VLOG(LogChannel::kGui, CLog::kError, "SCList: ReorganizeToFit called with invalid index ", start,
                 " (size = ", mItems.size(), ")");
            mReorganizing = false;
            return;
        }
        y = before->getBottom();
    }
    for (std::size_t index = static_cast<std::size_t>(start); index < mItems.size(); ++index)
    {
        const Item& item = mItems[index];
        if (!item.listed || item.component == nullptr || !item.component->isVisible())
            continue;
        ++mItemCount;
        if (item.component->getY() != y)
            item.component->setTopLeftPosition(item.component->getX(), y);
        // Heights of 20, 30 and 25 with the second item hidden put the third at 20 and end at 45,
        // the list's new height.
        y = item.component->getBottom();
    }
    setBounds(getX(), getY(), getWidth(), y);
    mReorganizing = false;
}

void SCList::UpdateChildrenBounds()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::UpdateChildrenBounds();
        return;
    }
    const juce::Component::BailOutChecker alive(this);
    for (std::size_t index = 0; index < mItems.size() && !alive.shouldBailOut(); ++index)
        if (SmartComponent* component = mItems[index].component)
            component->setBounds(component->getX(), component->getY(), getWidth(), component->getHeight());
    if (alive.shouldBailOut())
        return;
    UpdateDrawablesSize();
    Emit(BuiltInSignal::HeightChanged, getHeight());
    if (alive.shouldBailOut())
        return;
    Emit(BuiltInSignal::WidthChanged, getWidth());
}

void SCList::onSmartComponentResized(SmartComponent* component)
{
    if (!mFitOnChildResize || mReorganizing)
        return;
    const int index = IndexOf(component);
    if (index >= 0)
        ReorganizeToFit(index);
}

// Used as a notice before the change, not as a veto. Comparing with the current visibility keeps a
// repeated show or hide from counting twice, and the test against 0 keeps the unsigned count from
// wrapping.
bool SCList::canSmartComponentChangeVisibility(SmartComponent* component, bool visible)
{
    if (IndexOf(component) >= 0 && component->isVisible() != visible)
    {
        if (visible)
            ++mItemCount;
        else if (mItemCount > 0)
            --mItemCount;
    }
    return true;
}

void SCList::onSmartComponentDestroyed(SmartComponent* component)
{
    // Only that item goes: the list still listens to the others and must let go of them later.
    const int index = IndexOf(component);
    if (index < 0)
        return;
    if (SmartComponent* clean = CleanButtonOf(component))
        clean->RemoveListener(this);
    if (component->isVisible() && mItemCount > 0)
        --mItemCount;
    mItems.erase(mItems.begin() + index);
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), index), mSelection.end());
    // Indices above the removed one move down by one, and this must come before mLastActive is
    // taken from back(). With {1, 3, 4}, last active 3 and item 3 gone, the selection becomes {1,
    // 3} and the last active index is 3, the former 4.
    for (int& selected : mSelection)
        if (selected > index)
            --selected;
    if (mLastActive == index)
        mLastActive = mSelection.empty() ? -1 : mSelection.back();
    else if (mLastActive > index)
        --mLastActive;
}

void SCList::ClearItems()
{
    for (const Item& item : mItems)
    {
        if (item.component == nullptr)
            continue;
        // Listening stops before the delete; otherwise the item's own destruction could reach
        // onSmartComponentDestroyed and erase from mItems during this loop. The clean button is
        // looked up while its item still exists.
        item.component->RemoveListener(this);
        if (SmartComponent* clean = CleanButtonOf(item.component))
            clean->RemoveListener(this);
        removeChildComponent(item.component);
        if (item.owned)
            delete item.component;
    }
    mItems.clear();
    mSelection.clear();
}

} // namespace Velquin::JuceVelquinLib

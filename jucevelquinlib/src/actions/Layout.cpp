/*
 * Lines up the direct children of one component in a row or a column and keeps their sizes and the
 * component's size in agreement. GetLayoutAttribute reads the XML into a config, the constructor
 * starts listening to the items and the layout component, and InitAfterAllGUILoaded does the first
 * arrangement. After that two passes share the work: UpdateLayout divides the layout's main size
 * among the items, while ResizeLayout stacks the items at their present sizes and fits the layout
 * round them. Both set sizes that come back as resize notices, so mUpdating and mResizing mark the
 * layout's own changes. Once any listened component is destroyed, mLayoutComponent is null and the
 * items are gone, and the passes do nothing.
 */
#include "jucevelquinlib/src/actions/Layout.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/TabbedGroup.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::XmlBuildContext;

namespace {

constexpr char kLabel[] = "layout";

// Drops the fraction toward zero, so 12.9 gives 12 and -3.7 gives -3. The clamp comes before the
// cast because casting a double outside the int range is undefined.
int TruncatedExpression(const XmlAttribute* attribute, const XmlBuildContext& context)
{
    const double value = std::trunc(ArithmeticExpression::evaluate(
        std::string(attribute->value(), attribute->value_size()), context.mNumberConstants));
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::string Aliased(const XmlAttribute* attribute, const XmlBuildContext& context)
{
    return ApplyStringAliases(std::string(attribute->value(), attribute->value_size()), context.mStringConstants);
}

// Needs the config's layout component and direction already set: the first is searched for the
// child, the second decides which attributes are allowed and which side is the length.
LayoutItem ReadItem(XmlNode* child, const LayoutConfig& config, const XmlBuildContext& context)
{
    const XmlAttribute* title = child->first_attribute("title");
    CheckRequiredAttribute(title, __FILE__, __LINE__, "title");
    const std::string name = Aliased(title, context);
    SmartComponent* component = config.layoutComponent->GetChildByName(name, false);
    if (component == nullptr)
        VTHROW("The layout child component " + name + " has not been found. Must be a DIRECT child of layout component "
               + config.layoutComponent->getName().toStdString());
    LayoutItem item;
    item.component = component;
    // The first of fixed-length, fixed-width and fixed-height that is present decides, and the
    // others are not read. The width and height forms are tied to one direction: in the wrong one
    // they throw even when their value is false.
    if (child->first_attribute("fixed-length") != nullptr)
    {
      item.fixedLength = GetOptionalBoolAttributeWithConstants(
          child->first_attribute("fixed-length"), kLabel,
          context.mNumberConstants, false);
      item.forceUpdate = GetOptionalBoolAttributeWithConstants(
          child->first_attribute("force-update"), kLabel,
          context.mNumberConstants, false);
    }
    else if (child->first_attribute("fixed-width") != nullptr)
    {
      item.fixedLength = GetOptionalBoolAttributeWithConstants(
          child->first_attribute("fixed-width"), kLabel,
          context.mNumberConstants, false);
      if (!config.horizontal)
        VTHROW("Can't have items with fixed-width in a vertical layout. Prefer "
               "to use fixed-length instead of "
               "fixed-width or fixed-height.");
    }
    else if (child->first_attribute("fixed-height") != nullptr)
    {
      item.fixedLength = GetOptionalBoolAttributeWithConstants(
          child->first_attribute("fixed-height"), kLabel,
          context.mNumberConstants, false);
      if (config.horizontal)
        VTHROW("Can't have items with fixed-height in an horizontal layout. "
               "Prefer to use fixed-length instead of "
               "fixed-width or fixed-height.");
    }
    if (const XmlAttribute* min = child->first_attribute("min-length"))
        item.minLength = TruncatedExpression(min, context);
    if (const XmlAttribute* max = child->first_attribute("max-length"))
        item.maxLength = TruncatedExpression(max, context);
    else if (const XmlAttribute* minWidth = child->first_attribute("min-width"))
    {
        item.minLength = TruncatedExpression(minWidth, context);
        if (!config.horizontal)
            VTHROW("Can't have items with min-width in a vertical layout. Prefer to use min-length instead of "
                   "min-width or min-height.");
    }
    else if (const XmlAttribute* minHeight = child->first_attribute("min-height"))
    {
        item.minLength = TruncatedExpression(minHeight, context);
        if (config.horizontal)
            VTHROW("Can't have items with min-height in an horizontal layout. Prefer to use min-length instead of "
                   "min-width or min-height.");
    }
    item.keepRatio = GetOptionalBoolAttributeWithConstants(
        child->first_attribute("keep-ratio"), kLabel, context.mNumberConstants,
        false);
    // A keep-ratio item gets its length from the cross size, so a fixed or minimum length could
    // contradict it. UpdateLayout accordingly applies no limits to such items.
    if (item.keepRatio && (item.fixedLength || item.minLength > 0))
        VTHROW("Layout item  " + name + ": can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")");
    item.length = static_cast<float>(config.horizontal ? component->getWidth() : component->getHeight());
    return item;
}

} // namespace

LayoutConfig Layout::GetLayoutAttribute(XmlNode* node, XmlBuildContext& context)
{
    LayoutConfig config;
    // Returns the config as constructed, before any component is looked up, so an ignored layout
    // does not throw over names that do not exist when hosted.
    if (context.mHosted && GetOptionalBoolAttributeWithConstants(
                               node->first_attribute("ignore-if-hosted"),
                               kLabel, context.mNumberConstants, false))
      return config;
    config.layoutComponent = context.mRootComponent;
    if (const XmlAttribute* attribute = node->first_attribute("component"))
    {
        const std::string name = Aliased(attribute, context);
        config.layoutComponent = context.FindComponent(name);
        if (config.layoutComponent == nullptr)
            VTHROW("The layout component " + name + " has not been found.");
    }
    if (const XmlAttribute* attribute = node->first_attribute("tabbed-group"))
    {
        const std::string name = Aliased(attribute, context);
        // The search does not stop at the first match: the last action with this name counts. If
        // that one is no TabbedGroup the cast gives null, and it is reported like a missing one.
        for (const auto& [key, action] : context.mActions)
            if (action != nullptr && action->GetName() == name)
                config.tabbedGroup = dynamic_cast<TabbedGroup*>(action);
        if (config.tabbedGroup == nullptr)
            VTHROW("The layout component " + name + " has not been found.");
    }
    config.horizontal = GetOptionalBoolAttributeWithConstants(
        node->first_attribute("horizontal"), kLabel, context.mNumberConstants,
        false);
    config.listenComps = ActionXml::Bool(node, "listen-comps", kLabel, true);
    if (config.layoutComponent == nullptr)
        VTHROW("The layout component  has not been found.");
    // Records the component's size at this moment, before any item has been arranged.
    if (GetOptionalBoolAttributeWithConstants(
            node->first_attribute("fixed-height"), kLabel,
            context.mNumberConstants, false))
      config.fixedHeight = config.layoutComponent->getHeight();
    if (GetOptionalBoolAttributeWithConstants(
            node->first_attribute("fixed-width"), kLabel,
            context.mNumberConstants, false))
      config.fixedWidth = config.layoutComponent->getWidth();
    // Must come after the component and the direction are set, since ReadItem uses both. Nodes
    // named group and replace add no item themselves but are accepted; other unknown tags throw.
    DeclarativeUI::UIBuilderUtils::ForEachChild(
        node, context,
        [&](XmlNode* child) {
            const std::string tag(child->name(), child->name_size());
            if (tag == "smartcomponent")
                config.items.push_back(ReadItem(child, config, context));
            else if (tag != "group" && tag != "replace")
                VTHROW("[LAYOUT] Unknown node " + tag);
        },
        0);
    return config;
}

Layout::Layout(const std::string& name, const LayoutConfig& config)
    : ISmartComponentListener(name),
      mHorizontal(config.horizontal),
      mFixedHeight(config.fixedHeight),
      mFixedWidth(config.fixedWidth),
      mListenComps(config.listenComps),
      mLayoutComponent(config.layoutComponent),
      mItems(config.items),
      mTabbedGroup(config.tabbedGroup)
{
    for (LayoutItem& item : mItems)
    {
        item.component->SetPlacementMode(SmartComponent::kFixed);
        mListening.Listen(item.component);
    }
    mListening.Listen(mLayoutComponent);
    RegisterSlot<void()>("resizelayout", [this] { ResizeLayout(mLayoutComponent); });
    // The index is a position in mItems, in the order the items were read from the XML. After
    // Forget the list is empty, so every index is refused, and then without a log entry because
    // the layout component is gone too.
    RegisterSlot<void(int)>("resize-end", [this](int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        {
            if (mLayoutComponent != nullptr)
                VLOG(LogChannel::kGui, CLog::kError, "Layout " + GetName() + ": no item ", VLOG_NAMED("index", index));
            return;
        }
        ResizeLayout(mItems[static_cast<std::size_t>(index)].component);
    });
}

Layout::~Layout() = default;

int Layout::MainSize(const SmartComponent& component) const
{
    return mHorizontal ? component.getWidth() : component.getHeight();
}

int Layout::CrossSize(const SmartComponent& component) const
{
    return mHorizontal ? component.getHeight() : component.getWidth();
}

// The length written in the XML times the component's scale, whatever its present size: 80 at
// scale 1.5 gives 120.
float Layout::XmlMainLength(const SmartComponent& component) const
{
    const auto& bounds = component.GetXmlBounds();
    return static_cast<float>(mHorizontal ? bounds[2] : bounds[3]) * component.GetScale();
}

// Compares names, not pointers, so the first item with the same name matches; -1 when there is
// none.
int Layout::ItemIndexByName(const SmartComponent& component) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component->getName() == component.getName())
            return static_cast<int>(i);
    return -1;
}

// The items hold plain pointers, so all of them are dropped together. The null layout component is
// what the other methods test before touching anything.
void Layout::Forget()
{
    mItems.clear();
    mLayoutComponent = nullptr;
}

void Layout::onSmartComponentDestroyed(SmartComponent* component)
{
    // Its children, the items, go with the layout component: either way nothing is left to arrange.
    mListening.Forget(component);
    Forget();
}

// Connects to the tabbed group, if there is one, then takes the items' present sizes as lengths,
// sizes the layout component, stacks the items and finally shares out the length. The lengths must
// be read before the layout is sized, because its size may be their sum.
void Layout::InitAfterAllGUILoaded()
{
    mInitialising = true;
    if (mTabbedGroup != nullptr
        && !DeclarativeUI::SignalConnector(mTabbedGroup, this).Connect("ChangeFinishedForComponent", "resize-end"))
    {
        // Reset here because the throw below skips the reset at the end.
        mInitialising = false;
        VTHROW("Layout " + GetName() + ": can't connect ChangeFinishedForComponent to resize-end");
    }
    for (LayoutItem& item : mItems)
        item.length = static_cast<float>(MainSize(*item.component));
    if (mLayoutComponent != nullptr)
    {
        int n = mHorizontal ? mFixedWidth : mFixedHeight;
        // Without a fixed main size the layout becomes as long as its shown items together; hidden
        // ones do not count.
        if (n <= 0)
        {
            float sum = 0.0f;
            for (const LayoutItem& item : mItems)
                if (item.component->GetWantedVisibility())
                    sum += item.length;
            n = static_cast<int>(sum);
        }
        if (mHorizontal)
            mLayoutComponent->SetSize(n, mLayoutComponent->getHeight());
        else
            mLayoutComponent->SetSize(mLayoutComponent->getWidth(), n);
        ResizeLayout(mLayoutComponent);
        UpdateLayout(true);
    }
    mInitialising = false;
}

void Layout::UpdateLayout(bool fitCrossSize)
{
    if (mLayoutComponent == nullptr)
        return;
    mUpdating = true;
    // Starts at minus the layout's size, so after the loop a positive excess means the shown items
    // are too long and a negative one means there is room left.
    float excess = -static_cast<float>(MainSize(*mLayoutComponent));
    for (const LayoutItem& item : mItems)
        if (item.component->GetWantedVisibility())
            excess += item.length;
    const int cross = CrossSize(*mLayoutComponent);

    float flexible = 0.0f;
    for (LayoutItem& item : mItems)
    {
        const bool shown = item.component->GetWantedVisibility();
        if (item.keepRatio)
        {
            // Scales the length with the cross size: an item 200 long and 50 across goes to 400
            // when the layout is 100 across. When the layout has no cross size, the ratio itself
            // is kept as the length, 200 / 50 = 4, and a later pass that finds the item 0 across
            // multiplies it back, 100 * 4 = 400.
            const int c = CrossSize(*item.component);
            float length = item.length;
            if (c == 0)
                length = static_cast<float>(cross) * item.length;
            else if (cross == 0)
                length = item.length / static_cast<float>(c);
            else if (c != cross)
                length = static_cast<float>(cross) * item.length / static_cast<float>(c);
            // Keeps the excess in step with the new length, so that the flexible items make up the
            // difference.
            if (shown)
                excess += length - item.length;
            item.length = length;
        }
        else if (item.fixedLength)
            item.length = XmlMainLength(*item.component);
        else if (shown)
            flexible += item.length;
    }
    // What is left for the flexible items, never below 0. Two shown items of 100 in a layout of
    // 150 have an excess of 50, so 200 - 50 = 150 is available and each gets 150 * 100 / 200 = 75.
    // In a layout of 300 the excess is -100 and each gets 150.
    const float available = std::max(0.0f, flexible - std::min(flexible, excess));
    for (LayoutItem& item : mItems)
    {
        if (item.fixedLength || item.keepRatio)
            continue;
        // When nothing is available the lengths shrink to shares that add up to about 1, so the
        // proportions survive: 60 and 20 become 0.75 and 0.25. Back at a size of 200 they grow to
        // 150 and 50. The last case covers shares whose sum was rounded to just under 1. Hidden
        // items are scaled by the same factor though they are not part of the sum.
        if (flexible >= 1.0f && available >= 1.0f)
            item.length = available * item.length / flexible;
        else if (flexible >= 1.0f)
            item.length = item.length / flexible;
        else if (available >= 1.0f)
            item.length = available * item.length;
    }

    int pos = 0;
    float sum = 0.0f;
    float carry = 0.0f;
    for (LayoutItem& item : mItems)
    {
        SmartComponent& component = *item.component;
        int n = 0;
        if (item.fixedLength)
        {
            n = static_cast<int>(XmlMainLength(component));
            // Stores the whole number, so the fraction cut off here does not reach the carry: 33
            // at scale 1.5 is 49.5 and counts as 49.
            item.length = static_cast<float>(n);
        }
        else if (item.keepRatio)
            n = static_cast<int>(item.length);
        else
        {
            // The stored length keeps its unclamped value: the next rescaling starts from it.
            const double scale = component.GetScale();
            // The carry hands the rounding error on to the next item, so the pixels add up to the
            // total. Three items of 33.33 in 100 become 33, 34 and 33, where rounding each alone
            // would leave a gap of one pixel.
            double r = std::round(static_cast<double>(item.length + carry));
            r = std::max(r, item.minLength * scale);
            r = std::min(r, item.maxLength * scale);
            n = static_cast<int>(std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
        }
        const int itemCross = fitCrossSize ? cross : CrossSize(component);
        const juce::Rectangle<int> rect = mHorizontal ? juce::Rectangle<int>(pos, 0, n, itemCross)
                                                      : juce::Rectangle<int>(0, pos, itemCross, n);
        mLayoutComponent->SetChildRelativeBounds(&component, rect.getX(), rect.getY(), rect.getWidth(),
                                                 rect.getHeight());
        SetItemBounds(&component, rect.getX(), rect.getY(), rect.getWidth(), rect.getHeight());
        // Forget has emptied mItems by then, so going on with the loop would use freed items.
        if (mLayoutComponent == nullptr)
            break; // a notice of the placement took the components away
        // A hidden item is placed too but takes no room, so the next item starts at the same
        // position. The size is read back from the component, so the next one starts where this
        // one really ends.
        if (component.GetWantedVisibility())
        {
            sum += item.length;
            pos += MainSize(component);
            carry = sum - static_cast<float>(pos);
        }
    }
    mUpdating = false;
}

// Stacks every item, not just the one given: the argument is only tested for null. Lengths stay as
// the components have them; across, each item is stretched to the layout component's size.
void Layout::ResizeLayout(SmartComponent* changed)
{
    if (mLayoutComponent == nullptr || changed == nullptr)
        return;
    // Resize notices of the items are ignored while this is set, since they come from the placing
    // below.
    mResizing = true;
    const int main = mHorizontal ? GetLayoutWidth() : GetLayoutHeight();
    int cross = 0;
    for (const LayoutItem& item : mItems)
        if (item.component->isVisible())
            cross = std::max(cross, CrossSize(*item.component));
    const int w = mHorizontal ? main : cross;
    const int h = mHorizontal ? cross : main;
    mLayoutComponent->SetParentSize(w, h);
    int pos = 0;
    // The size and the layout component are tested again on each turn because placing an item can
    // lead to Forget, which empties the list.
    for (std::size_t i = 0; i < mItems.size() && mLayoutComponent != nullptr; ++i)
    {
        SmartComponent& component = *mItems[i].component;
        const juce::Rectangle<int> rect =
            mHorizontal ? juce::Rectangle<int>(pos, 0, component.getWidth(), mLayoutComponent->getHeight())
                        : juce::Rectangle<int>(0, pos, mLayoutComponent->getWidth(), component.getHeight());
        mLayoutComponent->SetChildRelativeBounds(&component, rect.getX(), rect.getY(), rect.getWidth(),
                                                 rect.getHeight());
        SetItemBounds(&component, rect.getX(), rect.getY(), rect.getWidth(), rect.getHeight());
        // Hidden items do not advance the position: with widths 100, 50 (hidden) and 80 the items
        // start at 0, 100 and 100.
        if (mLayoutComponent != nullptr && component.GetWantedVisibility())
        {
            pos += MainSize(component);
            VLOG(LogChannel::kGui, CLog::kInfo,
                 std::string(mHorizontal ? "update width of layout " : "update height of layout ")
                     + ActionXml::IntText(pos) + " by adding component " + component.getName().toStdString());
        }
    }
    // Done with mResizing still set: the notice this raises may share out the lengths again, but
    // it does not set yet another size from their sum.
    SetLayoutSize(w, h);
    mResizing = false;
}

void Layout::SetItemBounds(SmartComponent* component, int x, int y, int w, int h)
{
    component->setBounds(x, y, w, h);
}

void Layout::SetLayoutSize(int w, int h)
{
    if (mLayoutComponent == nullptr || (!mHorizontal && mFixedHeight > 0))
        return;
    mLayoutComponent->SetSize(w, h);
}

// A fixed width wins. Otherwise a row adds up its shown items and is at least 1 wide, even with
// none shown, while a column is as wide as its widest item, hidden ones included. GetLayoutHeight
// mirrors this.
int Layout::GetLayoutWidth()
{
    if (mFixedWidth >= 0)
        return mFixedWidth;
    int result = 0;
    for (const LayoutItem& item : mItems)
    {
        if (mHorizontal && item.component->GetWantedVisibility())
            result += item.component->getWidth();
        else if (!mHorizontal)
            result = std::max(result, item.component->getWidth());
    }
    return mHorizontal ? std::max(result, 1) : result;
}

int Layout::GetLayoutHeight()
{
    if (mFixedHeight >= 0)
        return mFixedHeight;
    int result = 0;
    for (const LayoutItem& item : mItems)
    {
        if (!mHorizontal && item.component->GetWantedVisibility())
            result += item.component->getHeight();
        else if (mHorizontal)
            result = std::max(result, item.component->getHeight());
    }
    return mHorizontal ? result : std::max(result, 1);
}

// Two cases. When the layout component itself changed, its new size is shared among the items.
// When an item changed, the layout grows or shrinks with it, or, with a fixed main size, the other
// items give or take the difference.
void Layout::onSmartComponentResized(SmartComponent* component)
{
    if (!mListenComps || mLayoutComponent == nullptr)
        return;
    for (LayoutItem& item : mItems)
        if (item.fixedLength)
            item.length = item.forceUpdate ? static_cast<float>(MainSize(*item.component))
                                           : XmlMainLength(*item.component);
    if (component == mLayoutComponent)
    {
        // The layout's own placing resized it (a tabbed group fitting it to a page it placed, say): not
        // followed again, or the two would answer each other without end.
        if (mUpdating)
            return;
        UpdateLayout(true);
        if (mLayoutComponent == nullptr)
            return;
        if (HasFixedMainSize())
        {
            // The layout component's own size now counts as the fixed one.
            (mHorizontal ? mFixedWidth : mFixedHeight) = MainSize(*mLayoutComponent);
            return;
        }
        if (mResizing)
            return;
        // Without a fixed main size the layout closes up round its items. Two fixed items of 100
        // in a layout dragged to 500 bring it back to 200, while flexible items have just been
        // stretched to fill the 500.
        float sum = 0.0f;
        for (const LayoutItem& item : mItems)
            if (item.component->GetWantedVisibility())
                sum += item.length;
        // The SetSize calls below can come back into this method; the flag ends that inner call
        // before it sets a size again.
        mResizing = true;
        if (mHorizontal)
            mLayoutComponent->SetSize(static_cast<int>(sum), mLayoutComponent->getHeight());
        else
            mLayoutComponent->SetSize(mLayoutComponent->getWidth(), static_cast<int>(sum));
        mResizing = false;
        return;
    }
    // These sizes come from the layout's own placing; taking them as new lengths would replace the
    // unrounded ones.
    if (mUpdating || mResizing)
        return;
    const auto found = std::find_if(mItems.begin(), mItems.end(),
                                    [component](const LayoutItem& item) { return item.component == component; });
    if (found == mItems.end())
        return;
    const float newLength = static_cast<float>(MainSize(*component));
    if (!HasFixedMainSize())
        found->length = newLength;
    else
    {
        float total = 0.0f;
        for (const LayoutItem& item : mItems)
            total += item.length;
        const float old = found->length;
        // An item that holds all the length has nothing to take from the others: it keeps its length.
        if (total - old > 0.0f)
        {
            // Leaves at least 1 of the total to the other items. With three flexible items of 100,
            // resizing one to 160 gives d = 60, and each of the others loses 100 * 60 / 200 = 30,
            // so 160 + 70 + 70 is still 300. Had 400 been asked for, the item would get 299.
            const float c = std::max(0.0f, std::min(newLength, total - 1.0f));
            const float d = c - old;
            found->length += d;
            for (LayoutItem& item : mItems)
                if (&item != &*found && !item.fixedLength)
                    item.length -= item.length * d / (total - old);
        }
        // Only the main direction was shared out anew, so the items keep their own cross sizes
        // here.
        UpdateLayout(false);
    }
    ResizeLayout(component);
}

// Never refuses the change. It is treated like a resize of that component, so the stacking follows
// what is shown. With a tabbed group this is skipped, and the group's ChangeFinishedForComponent
// signal triggers the stacking through resize-end.
bool Layout::canSmartComponentChangeVisibility(SmartComponent* component, bool)
{
    if (mTabbedGroup == nullptr && mListenComps)
        onSmartComponentResized(component);
    return true;
}

} // namespace Velquin::JuceVelquinLib

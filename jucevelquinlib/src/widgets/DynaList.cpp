/*
 * Rows are made by deep-copying a hidden template child, stacked downwards and wired inside by
 * named signal connections. The XML is parsed into plain attributes first; the template is looked
 * up once the children are loaded, and until then AddElement adds nothing. Slots and the initial
 * count lead to AddElement and RemoveElements, which work at the end of mElements only. When a row
 * changes size, onSmartComponentResized restacks it and the rows after it, while mLayoutBusy keeps
 * the list's own moves from starting that pass again.
 */
#include "jucevelquinlib/src/widgets/DynaList.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/Shadower.h"
#include "jucevelquinlib/src/widgets/Spinner.h"
#include "jucevelquinlib/src/widgets/StatusBar.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Looks at the node alone, with no style fallback. The text is built with its explicit length, so
// it does not rely on a terminator, and aliases are replaced afterwards.
std::string OwnAttribute(XmlNode* node, const char* name, const XmlBuildContext& context)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, name, "connect");
    return ApplyStringAliases(std::string(attribute->value(), attribute->value_size()), context.mStringConstants);
}

} // namespace

// Padding, template name and count may come from the node or its predefined style; connections
// come only from the node's own "signals" children.
DynaListAttributes DynaList::GetDynaListAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    DynaListAttributes attributes;
    attributes.mPadding = UIBuilderUtils::GetOptionalIntAttribute("padding", node, style, 0, context);
    const XmlAttribute* templateName = UIBuilderUtils::GetAttribute("template-comp", node, style);
    // Checked before the read, so the empty default below never stands in for a missing name.
    CheckRequiredAttribute(templateName, __FILE__, __LINE__, "template-comp", name);
    attributes.mTemplateName =
        UIBuilderUtils::GetStringAttribute("template-comp", node, style, std::string(), context.mStringConstants);
    attributes.mInitialCount =
        UIBuilderUtils::GetOptionalUInt64Attribute("initial-nb-elem", node, style, 0, context, kMaxElements);
    UIBuilderUtils::ForEachExpandedChild(
        node, context, "signals",
        [&](XmlNode* signals) {
            UIBuilderUtils::ForEachExpandedChild(
                signals, context, "connect",
                [&](XmlNode* connect) {
                    // The order must match the fields of DynaListConnection. Braced initialisers
                    // run left to right, so with several attributes missing, "src" is reported
                    // before "signal", "dest" and "slot".
                    attributes.mConnections.push_back({OwnAttribute(connect, "src", context),
                                                       OwnAttribute(connect, "signal", context),
                                                       OwnAttribute(connect, "dest", context),
                                                       OwnAttribute(connect, "slot", context)});
                },
                UIBuilderUtils::kBindNumbers);
        },
        UIBuilderUtils::kBindNumbers);
    return attributes;
}

DynaList* DynaList::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    return new DynaList(name, GetDynaListAttributes(node, name, context));
}

DynaList::DynaList(const std::string& name, DynaListAttributes attributes)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), DynaListAttributes(std::move(attributes))
{
}

DynaList::~DynaList()
{
    // The rows hold this list as a listener, so it unregisters while it is still whole; otherwise
    // a late row event could reach a destroyed object.
    for (SmartComponent* row : mElements)
        row->RemoveListener(this);
}

bool DynaList::CreateSlot(const std::string& name)
{
    if (name == "Resize")
    {
        RegisterSlot<void(int)>("Resize", std::function<void(int)>([this](int n) {
                                    // A negative count means nothing.
                                    if (n >= 0)
                                        Guarded("Resize", [&] { Resize(n); });
                                }));
        return true;
    }
    if (name == "EmplaceBack")
    {
        RegisterSlot<void()>("EmplaceBack", std::function<void()>([this] { Guarded("EmplaceBack", [&] { AddElement(); }); }));
        return true;
    }
    if (name == "DeleteBack")
    {
        RegisterSlot<void()>("DeleteBack",
                             std::function<void()>([this] { Guarded("DeleteBack", [&] { RemoveElements(1); }); }));
        return true;
    }
    return SmartComponent::CreateSlot(name);
}

void DynaList::Guarded(const char* what, const std::function<void()>& call)
{
    // Work done before the throw is not undone: rows already added by a Resize stay.
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "DynaList " + getName().toStdString() + " " + what + ": " + e.what());
    }
}

SmartComponent* DynaList::FindInRow(SmartComponent* row, const std::string& name)
{
    if (row->getName().toStdString() == name)
        return row;
    return row->GetChildByName(name, true);
}

void DynaList::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mTemplate = GetChildByName(mTemplateName, false);
    if (mTemplate == nullptr)
        VTHROW(name + ": can't find template_comp '" + mTemplateName + "'. Must be a direct child of " + name + ".");
    // The template stays a child as the source of later copies, so it is hidden rather than
    // removed.
    mTemplate->setVisible(false);
    // Every row is a copy of the template: an end missing there would be missing in each row.
    for (const DynaListConnection& connection : DynaListAttributes::mConnections)
    {
        if (FindInRow(mTemplate, connection.mSourceName) == nullptr)
            VTHROW(name + ": can't find signal src " + connection.mSourceName);
        if (FindInRow(mTemplate, connection.mDestinationName) == nullptr)
            VTHROW(name + ": can't find signal dest " + connection.mDestinationName);
    }
    // Comes last, because adding rows needs mTemplate and relies on the connection ends checked
    // above.
    Resize(static_cast<std::int64_t>(mInitialCount));
}

void DynaList::Resize(std::int64_t n)
{
    if (n < 0)
        return;
    // Negative counts have already returned, so the cast keeps the value. A count that is too
    // large is refused whole, not cut down: asking for 300 leaves the present rows as they are.
    if (static_cast<std::uint64_t>(n) > kMaxElements)
    {
        VLOG(LogChannel::kGui, CLog::kError, "DynaList " + getName().toStdString() + ": refused to hold ",
             n, " rows (at most ", kMaxElements, ")");
        return;
    }
    const auto wanted = static_cast<std::size_t>(n);
    // Going from 5 rows to 3 removes the last two, and the loop below then has nothing to add.
    if (wanted < mElements.size())
        RemoveElements(mElements.size() - wanted);
    while (mElements.size() < wanted)
        AddElement();
}

void DynaList::SetListHeight(int height)
{
    setSize(getWidth(), height);
}

void DynaList::AddElement()
{
    if (mTemplate == nullptr)
        return;
    if (mElements.size() >= kMaxElements)
    {
        VLOG(LogChannel::kGui, CLog::kError, "DynaList " + getName().toStdString() + ": refused a row beyond ",
             kMaxElements);
        return;
    }
    // The cast drops the fraction: a scale of 1.5 and a padding of 5 give 7.5, so a gap of 7.
    // onSmartComponentResized must compute it the same way, or rows would shift on the first
    // restack.
    const int gap = static_cast<int>(GetScale() * static_cast<float>(mPadding));
    const int top = mElements.empty() ? 0 : mElements.back()->getBottom() + gap;
    // The count before insertion is the row number, so the third row gets 2. Since rows leave only
    // from the end, no two present rows share a number.
    const std::string prefix = FormatNumber(static_cast<double>(mElements.size()), NumberFormat::kFixed, 0);
    SmartComponent* row = CloneComponent(mTemplate, prefix);
    // Set before the list listens to the row, so this first sizing is not taken for a row's own
    // resize.
    row->setBounds(mTemplate->getX(), top, mTemplate->getWidth(), mTemplate->getHeight());
    row->setVisible(true);
    // Stored before the list's height is set, so a layout pass started by that change already
    // includes the new row.
    mElements.push_back(row);
    addAndMakeVisible(row);
    row->AddListener(this);
    SetListHeight(row->getBottom());
    AddOwnedChild(row);
    // CloneComponent does this for every descendant but not for the root it returns, so it is done
    // here, once the row has its parent and owner.
    row->UpdateAfterChildrenLoading();
    row->SetRenderContext(GetRenderContext());
    for (const DynaListConnection& connection : DynaListAttributes::mConnections)
    {
        // Copies carry the row number in their names: "knob" in the template is "2knob" in row 2.
        SmartComponent* source = FindInRow(row, prefix + connection.mSourceName);
        SmartComponent* destination = FindInRow(row, prefix + connection.mDestinationName);
        // Checked against the template when the list was built; a row of another shape is logged.
        if (source == nullptr || destination == nullptr)
        {
            VLOG(LogChannel::kGui, CLog::kError, "DynaList " + getName().toStdString() + ": row " + prefix +
                                                     " lacks " + connection.mSourceName + " or " +
                                                     connection.mDestinationName);
            continue;
        }
        SignalConnector(source, destination).Connect(connection.mSignalName, connection.mSlotName);
    }
}

// A k above the row count just empties the list. The row is detached from listener and parent
// before its ownership is given up, and is not touched after that.
void DynaList::RemoveElements(std::size_t k)
{
    for (std::size_t i = 0; i < k && !mElements.empty(); ++i)
    {
        SmartComponent* row = mElements.back();
        mElements.pop_back();
        row->RemoveListener(this);
        removeChildComponent(row);
        RemoveOwnedChild(row);
    }
    SetListHeight(mElements.empty() ? 1 : mElements.back()->getBottom());
}

// Null makes CloneComponent fall back to a plain SmartComponent. An override returns a new object,
// which the caller takes over, and receives the full name with its prefix already added.
SmartComponent* DynaList::CloneOtherComponent(SmartComponent*, const std::string&)
{
    return nullptr;
}

// Recursive, depth first. The caller must take ownership of the returned pointer; until then a
// unique_ptr holds the copy, so a throw midway releases it.
SmartComponent* DynaList::CloneComponent(SmartComponent* source, const std::string& prefix)
{
    const std::string name = prefix + source->getName().toStdString();
    std::unique_ptr<SmartComponent> copy;
    // The first matching cast wins, so a class derived from one of these is copied as that base
    // unless it is tested earlier. CloneOtherComponent is asked only when none of them match.
    if (auto* button = dynamic_cast<Button*>(source))
        copy = std::make_unique<Button>(name, button->IsToggleMode());
    else if (auto* shadower = dynamic_cast<Shadower*>(source))
    {
        // A loaded shadower keeps fractions of its height; the copy is given pixels, as the builder gives them.
        const float height = static_cast<float>(shadower->getHeight());
        // With a height of 40, a stored offset of 0.1 becomes 4 pixels. A zero height uses 1,
        // which passes the fractions on unchanged.
        const float scale = height > 0.0f ? height : 1.0f;
        copy = std::make_unique<Shadower>(name, shadower->GetOffsetX() * scale, shadower->GetOffsetY() * scale,
                                          shadower->GetRadius() * scale, shadower->GetAlpha());
    }
    else if (dynamic_cast<ProgressBar*>(source) != nullptr)
        copy = std::make_unique<ProgressBar>(name);
    else if (auto* spinner = dynamic_cast<Spinner*>(source))
        copy = std::make_unique<Spinner>(name, spinner->GetPeriod());
    else if (dynamic_cast<SmartComponentMouseGroup*>(source) != nullptr)
        copy = std::make_unique<SmartComponentMouseGroup>(name);
    else if (SmartComponent* other = CloneOtherComponent(source, name))
        copy.reset(other);
    else
        copy = std::make_unique<SmartComponent>(name);
    copy->setBounds(source->getBounds());
    copy->CopyAttributesFrom(*source);
    for (std::size_t i = 0; i < source->GetExtraDrawableCount(); ++i)
        copy->AddDrawable(SmartComponent::CopyDrawable(source->GetExtraDrawable(i)));
    // Children are added in source order, which keeps their stacking order. Each child's own
    // subtree is complete before its UpdateAfterChildrenLoading runs.
    for (std::size_t i = 0; i < source->GetOwnedChildCount(); ++i)
    {
        SmartComponent* child = CloneComponent(source->GetOwnedChild(i), prefix);
        copy->addAndMakeVisible(child);
        copy->AddOwnedChild(child);
        child->UpdateAfterChildrenLoading();
        child->SetRenderContext(GetRenderContext());
    }
    return copy.release();
}

// ---- Layout ----

void DynaList::UpdateChildrenBounds()
{
    // Widening the rows is no row's own resize.
    const bool wasBusy = mLayoutBusy;
    mLayoutBusy = true;
    for (SmartComponent* row : mElements)
        row->setBounds(row->getX(), row->getY(), getWidth(), row->getHeight());
    // Restored, not cleared: if this pass was started from within onSmartComponentResized, the
    // flag must stay set until that method ends.
    mLayoutBusy = wasBusy;
    if (!mElements.empty())
        SetListHeight(mElements.back()->getBottom());
    UpdateDrawablesSize();
    Emit(BuiltInSignal::HeightChanged, getHeight());
    Emit(BuiltInSignal::WidthChanged, getWidth());
}

void DynaList::onSmartComponentResized(SmartComponent* component)
{
    if (mLayoutBusy)
        return;
    // Only rows of this list are handled; an event from another component is ignored.
    const auto found = std::find(mElements.begin(), mElements.end(), component);
    if (found == mElements.end())
        return;
    mLayoutBusy = true;
    const int gap = static_cast<int>(GetScale() * static_cast<float>(mPadding));
    const auto index = static_cast<std::size_t>(found - mElements.begin());
    // c is the top for the next visible row. With a gap of 5, row 0 ending at 40 and row 1 grown
    // to 60, row 1 sits at 45 and ends at 105, so row 2 moves to 110.
    int c = index == 0 ? 0 : mElements[index - 1]->getBottom() + gap;
    for (std::size_t i = index; i < mElements.size(); ++i)
    {
        SmartComponent* row = mElements[i];
        // A hidden row leaves c alone, so the next visible row takes its place.
        if (!row->isVisible())
            continue;
        if (row->getY() != c)
            row->setTopLeftPosition(row->getX(), c);
        c = row->getBottom() + gap;
    }
    // The loop adds a gap after the last row too, and it is taken off here: if row 2 above is 30
    // high, c ends at 145 and the list is 140 high.
    SetListHeight(mElements.empty() ? 1 : c - gap);
    mLayoutBusy = false;
}

} // namespace Velquin::JuceVelquinLib

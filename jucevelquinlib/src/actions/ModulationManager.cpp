/*
 * Runs a modulation matrix editor in which one source or one destination is picked at a time and
 * the widgets are re-pointed at the parameter cells of that pick. Create turns the XML into
 * entries; the constructor registers signals and slots, then wires the entries to them; after
 * that, parameter changes, hovers and clicks drive the views. ShowSource and ShowDestination are
 * the two views, and picking a source clears the picked destination and vice versa. CellId maps a
 * pair to a parameter id and OnAmountChanged undoes it. Internally -1 means none, while selection
 * parameters and the focus and hover signals use 0 for none and index + 1 otherwise.
 */
#include "jucevelquinlib/src/actions/ModulationManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamRebind.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"
#include "jucevelquinlib/src/actions/SignalDispatcher.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/ModulationManagerDest.h"

#include <algorithm>
#include <limits>
#include <set>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::XmlBuildContext;
namespace Utils = DeclarativeUI::UIBuilderUtils;

namespace {

// The order is significant: the constructor copies the resolved ids by position into mRoleIds,
// which is then read with the Role constants. A title moved here without the matching constant
// would make one role use another role's parameters.
const std::vector<std::string> kRoleTitles = {"first-amount",        "current-mod-src",  "current-mod-dest",
                                              "first-activated",     "first-dest-assigned",
                                              "first-sidechain",     "first-sidechain-amount"};
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// The name is copied by its stored length, so the result does not depend on a terminating zero in
// the XML buffer.
std::string TagOf(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

std::string N(std::int64_t value)
{
    return ActionXml::IntText(value);
}

std::string Aliased(const XmlAttribute* attribute, const XmlBuildContext& context)
{
    return ApplyStringAliases(std::string(attribute->value(), attribute->value_size()), context.mStringConstants);
}

// Every value of the element's own attributes of that name, in attribute order.
std::vector<std::string> AllValues(const XmlNode* node, const std::string& name, const XmlBuildContext& context)
{
    std::vector<std::string> values;
    // The whole attribute list is walked because one element may repeat an attribute name, and
    // first_attribute with a name would return just the first of them. The order is kept since
    // callers pair values by position.
    for (const XmlAttribute* a = node->first_attribute(); a != nullptr; a = a->next_attribute())
        if (std::string(a->name(), a->name_size()) == name)
            values.push_back(Aliased(a, context));
    return values;
}

// A source widget: a built component that controls a parameter.
ModulationWidget SourceWidget(const std::string& manager, const char* label, const std::string& name,
                              XmlBuildContext& context)
{
    SmartComponent* component = context.FindComponent(name);
    if (component == nullptr)
        VTHROW(manager + ": " + label + " Component " + name + " not found.");
    // The component and its parameter interface are two views of one object, so the cast decides
    // whether the widget can later be re-pointed at a cell.
    auto* view = dynamic_cast<IViewControlled*>(component);
    if (view == nullptr)
        VTHROW(manager + ": " + label + " Component " + name + " doesn't control a parameter.");
    return {component, view};
}

// Turns one source element into as many entries as its longest attribute list, pairing the lists
// by position. With two titles and one amount, the first entry gets a button and an amount widget
// and the second a button alone. Both entries carry the same index, so code that loops over the
// entries can meet one source twice. An element with none of the five attributes makes no entry
// but still uses up an index, because the caller counts elements.
void ReadSource(XmlNode* node, std::uint64_t index, const std::string& manager, XmlBuildContext& context,
                ModulationManagerAttributes& attributes)
{
    const std::vector<std::string> titles = AllValues(node, "title", context);
    const std::vector<std::string> amounts = AllValues(node, "amount", context);
    const std::vector<std::string> scAmounts = AllValues(node, "sc-amount", context);
    const std::vector<std::string> sidechains = AllValues(node, "sidechain", context);
    const std::vector<std::string> activated = AllValues(node, "activated", context);
    const std::int32_t group = Utils::GetOptionalIntAttribute("group", node, nullptr, 0, context, kMaxInt);
    const std::int32_t scIndex =
        Utils::GetOptionalIntAttribute("sc-amount-param-index", node, nullptr, 0, context, kMaxInt);
    const std::size_t count = std::max({titles.size(), amounts.size(), scAmounts.size(), sidechains.size(),
                                        activated.size()});
    for (std::size_t k = 0; k < count; ++k)
    {
        ModulationSource source;
        source.index = index;
        source.group = group;
        source.sidechainAmountParamIndex = scIndex;
        if (k < titles.size())
        {
            // Buttons get a stricter check than the other widgets, because Construct later sets
            // the value that the button writes when pressed.
            SmartComponent* component = context.FindComponent(titles[k]);
            if (component == nullptr)
                VTHROW(manager + ": src: Component " + titles[k] + " not found.");
            auto* button = dynamic_cast<ButtonControlled*>(component);
            if (button == nullptr)
                VTHROW(manager + ": src: Component " + titles[k] + " not a buttoncontrolled.");
            source.button = button;
        }
        if (k < amounts.size())
            source.amount = SourceWidget(manager, "Amount", amounts[k], context);
        if (k < scAmounts.size())
            source.sidechainAmount = SourceWidget(manager, "sc-amount", scAmounts[k], context);
        if (k < sidechains.size())
            source.sidechain = SourceWidget(manager, "sidechain", sidechains[k], context);
        if (k < activated.size())
            source.activated = SourceWidget(manager, "activated", activated[k], context);
        attributes.sources.push_back(std::move(source));
    }
}

// Turns one destination element into entries that all share its index: one per component named in
// the titles, where a title may hold several names separated by semicolons. Selectors are then
// attached to these entries by position. The titles "a;b" with one selector give entry a with the
// selector and entry b without one.
void ReadDestination(XmlNode* node, std::uint64_t index, const std::string& manager, XmlBuildContext& context,
                     ModulationManagerAttributes& attributes)
{
    const XmlAttribute* onlyOne = node->first_attribute("only-one-src");
    const bool onlyOneSource =
        onlyOne != nullptr && GetBoolAttributeWithConstants(onlyOne, TagOf(node), context.mNumberConstants);
    // Groups that are not given stay 0, and GroupMembers tests all three places, so an element
    // that lists just group 2 is also found under group 0.
    std::array<std::int32_t, 3> groups{0, 0, 0};
    if (const XmlAttribute* group = node->first_attribute("group"))
    {
        std::vector<std::string> pieces;
        SplitString(Aliased(group, context), pieces, ",", false);
        if (pieces.size() > 3)
            VTHROW(manager + ": dests are currently limited to " + N(3) + " groups maximum.");
        for (std::size_t i = 0; i < pieces.size(); ++i)
            groups[i] = ActionXml::LeadingInt(pieces[i]);
    }
    std::vector<ModulationDestination> made;
    for (const std::string& value : AllValues(node, "title", context))
    {
        std::vector<std::string> names;
        SplitString(value, names, ";", false);
        for (const std::string& name : names)
        {
            SmartComponent* component = context.FindComponent(name);
            if (component == nullptr)
                VTHROW(manager + ": Component " + name + " not found.");
            auto* controlled = dynamic_cast<IViewControlled*>(component);
            if (controlled == nullptr)
                VTHROW(manager + ": Component " + name + " doesn't control a parameter.");
            // The component must offer two interfaces: one to re-point its parameters and one that
            // tells which of its parameters hold the amount, the activation and the assigned
            // state.
            auto* destination = dynamic_cast<ModulationManagerDest*>(component);
            if (destination == nullptr)
                VTHROW(manager + ": Component " + name + " doesn't have a parameter for modulation amount.");
            destination->SetDestinationIndex(index);
            ModulationDestination entry;
            entry.component = component;
            entry.controlled = controlled;
            entry.destination = destination;
            made.push_back(entry);
        }
    }
    const std::vector<std::string> selects = AllValues(node, "select", context);
    for (std::size_t k = 0; k < selects.size(); ++k)
    {
        SmartComponent* select = context.FindComponent(selects[k]);
        if (select == nullptr)
            VTHROW(manager + ": Component " + selects[k] + " not found.");
        // A selector beyond the last component gets an entry of its own with no component. As k
        // grows by one each round, a single added entry is enough to make made[k] valid.
        if (k >= made.size())
            made.emplace_back();
        made[k].select = select;
    }
    // The shared values are filled in last, so that entries created for a lone selector get them
    // as well.
    for (ModulationDestination& entry : made)
    {
        entry.index = index;
        entry.onlyOneSource = onlyOneSource;
        entry.groups = groups;
        attributes.destinations.push_back(entry);
    }
}

// These members take part in group slots and group signals only. They have no index and do not
// count as a source or destination.
void ReadMember(XmlNode* node, const std::string& manager, XmlBuildContext& context,
                ModulationManagerAttributes& attributes)
{
    const XmlAttribute* title = node->first_attribute("title");
    CheckRequiredAttribute(title, __FILE__, __LINE__, "title", "misc");
    const std::string name = Aliased(title, context);
    SmartComponent* component = context.FindComponent(name);
    if (component == nullptr)
        VTHROW(manager + ": src: Component " + name + " not found.");
    ModulationGroupMember member;
    member.group = Utils::GetRequiredIntAttribute("group", node, nullptr, context, "misc", kMaxInt);
    member.component = component;
    attributes.members.push_back(member);
}

// The pieces of a group list, each an expression over the constants.
std::vector<std::int32_t> GroupList(const std::string& text, const XmlBuildContext& context)
{
    std::vector<std::string> pieces;
    SplitString(text, pieces, ",", true);
    std::vector<std::int32_t> groups;
    // Each piece is evaluated with the number constants, and the cast drops any fraction: a piece
    // that evaluates to 2.9 names group 2.
    for (const std::string& piece : pieces)
        groups.push_back(static_cast<std::int32_t>(ArithmeticExpression::evaluate(piece, context.mNumberConstants)));
    return groups;
}

// Transparent white marks a colour that was not set, which is how Create tells whether colours are
// in use. An explicit transparent white would look the same as no attribute, so it is refused.
juce::Colour ReadColour(const XmlAttribute* attribute, const XmlNode* node, const XmlBuildContext& context,
                        const char* name)
{
    const juce::Colour colour = AColour::GetColourFromAttribute(attribute, context);
    if (colour.getARGB() == 0x00FFFFFFu)
        VTHROW(std::string("Cannot use transparentwhite colour for attribute ") + name + " on component " +
               TagOf(node) + "as it is the default value");
    return colour;
}

} // namespace

// ---- Creation ----

std::unique_ptr<DeclarativeUI::ISmartComponentListener> ModulationManager::Create(XmlNode* node,
                                                                                 const std::string& name,
                                                                                 XmlBuildContext& context)
{
    DeclarativeUI::ParametersAttributes parameters(node, name, context);
    XmlNode* style = Utils::GetStyleNode(node->first_attribute("predefined-style"), context.mPredefinedStyles,
                                         context.mStringConstants);
    ModulationManagerAttributes attributes;
    if (const XmlAttribute* a = Utils::GetAttribute("src-color-assigned", node, style))
        attributes.assignedColour = ReadColour(a, node, context, "src-color-assigned");
    const XmlAttribute* defaultColour = Utils::GetAttribute("src-color-default", node, style);
    if (defaultColour != nullptr)
        attributes.defaultColour = ReadColour(defaultColour, node, context, "src-color-default");
    // A default colour alone is enough to switch colouring on. The assigned colour is compared
    // with the unset marker, which ReadColour keeps out of the values it returns.
    attributes.useColours = defaultColour != nullptr || attributes.assignedColour.getARGB() != 0x00FFFFFFu;
    // The parameters arrive either as a list or as a single id, where -1 means none. A single id
    // counts as one and so fails the check for two below.
    const std::size_t given = parameters.ids.empty() ? (parameters.id == -1 ? 0 : 1) : parameters.ids.size();
    if (given < 2)
        VTHROW(name + ": ModulationManager requires at least 2 parameters: first mod amount and current mod src");
    const auto flag = [&](const char* attribute) {
        const XmlAttribute* a = Utils::GetAttribute(attribute, node, style);
        return a != nullptr && GetBoolAttributeWithConstants(a, TagOf(node), context.mNumberConstants);
    };
    attributes.hoverOnSource = flag("hover-on-src");
    attributes.signalAssignedToDest = flag("signal-assigned-to-dst");
    attributes.allowRemovePopup = flag("allow-rm-popup");

    // The position of an element among its kind becomes its index, through the counters that are
    // incremented as it is read. Both visits share these counters, so indices from the style
    // continue those from the node.
    const auto visit = [&](XmlNode* parent) {
        Utils::ForEachChild(
            parent, context,
            [&](XmlNode* child) {
                const std::string tag = TagOf(child);
                if (tag == "src")
                    ReadSource(child, attributes.sourceCount++, name, context, attributes);
                else if (tag == "dest")
                    ReadDestination(child, attributes.destinationCount++, name, context, attributes);
                else if (tag == "misc")
                    ReadMember(child, name, context, attributes);
            },
            0);
    };
    visit(node);
    if (style != nullptr)
    {
        // The counts are taken before the style is read, so that a change afterwards shows that
        // the style added elements. Sources may come from the node or from the style but not from
        // both, and the same holds for destinations. With 3 sources in the node, a style that adds
        // one moves the count to 4 and creation fails.
        const std::uint64_t sources = attributes.sourceCount;
        const std::uint64_t destinations = attributes.destinationCount;
        visit(style);
        if (destinations != 0 && attributes.destinationCount != destinations)
            VTHROW(name + ": can't have dest nodes in the predefined-style if there are dests in the "
                          "modulationmanager node. (the order would be ambiguous)");
        if (sources != 0 && attributes.sourceCount != sources)
            VTHROW(name + ": can't have src nodes in the predefined-style if there are srcs in the "
                          "modulationmanager node. (the order would be ambiguous)");
    }
    DeclarativeUI::ParamListSpec spec(std::move(parameters));
    spec.roles = kRoleTitles;
    auto manager = std::make_unique<ModulationManager>(name, context.mBuilder, std::move(spec), std::move(attributes));
    // Group slots and signals are created after the manager exists, because they collect their
    // members from its entries and register on it.
    Utils::ForEachExpandedChild(node, context, "slot", [&](XmlNode* child) { manager->CreateGroupSlot(child, context); },
                                0);
    Utils::ForEachExpandedChild(node, context, "signal",
                                [&](XmlNode* child) { manager->CreateGroupSignal(child, context); }, 0);
    return manager;
}

// Signals and slots are registered before Construct, which connects widgets to the slots by name
// and already emits the focused source. The role ids must be copied before it too, since every
// lookup there goes through mRoleIds. mAlive holds a pointer to the manager that a pending menu
// watches through a weak pointer, so its answer is dropped once the manager is gone.
ModulationManager::ModulationManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                     DeclarativeUI::ParamListSpec&& spec, ModulationManagerAttributes&& attributes)
    : ModulationManagerAttributes(std::move(attributes))
    , ISmartComponentListener(name)
    , IViewControlledWithParamList(generator, nullptr, std::move(spec))
    , mAlive(std::make_shared<ModulationManager*>(this))
{
    RegisterSignal<void(int)>("FocusedSrc", &mFocusedSource);
    RegisterSignal<void(int)>("HoveredDest", &mHoveredDest);
    // Sends the focus again on request, with a hovered source taking priority over the selected
    // one. With nothing hovered and nothing selected, -1 + 1 gives 0, the value for none.
    RegisterSlot<void()>("NotifyFocusedSrc", [this] {
        mFocusedSource((mHoveredSource != -1 ? mHoveredSource : mCurrentSource) + 1);
    });
    RegisterSlot<void()>("UnselectModSrc", [this] {
        if (mRoleIds[kCurrentSource] != -1)
            WriteSelection(mRoleIds[kCurrentSource], 0.0f);
    });
    RegisterSlot<void(int, float)>("SrcAmountChanged", [this](int id, float value) { OnAmountChanged(id, value); });
    RegisterSlot<void(int, float)>("SrcSCAmountChanged",
                                   [this](int id, float) { OnSidechainChanged(kFirstSidechainAmount, id); });
    RegisterSlot<void(int, float)>("SrcSCChanged", [this](int id, float) { OnSidechainChanged(kFirstSidechain, id); });
    if (signalAssignedToDest)
        RegisterSignal<void(int, int)>("SrcAssignedToCurrentDst", &mSourceAssignedToCurrentDest);
    CheckRequiredParam(name, kCurrentSource);
    CheckRequiredParam(name, kFirstAmount);
    for (std::size_t k = 0; k < kRoleCount; ++k)
        mRoleIds[k] = GetRoleIds()[k];
    Construct();
}

// Checks that the XML and the selection parameters agree in size, wires the widgets and then shows
// the state the parameters already have. A mismatch throws, as the value written by a button would
// otherwise select a different index.
void ModulationManager::Construct()
{
    const std::string& name = GetName();
    // This local hides the member of the same name: here it is the number of values of the
    // parameter, one more than the number of sources. Four sources need 5 values, as value 0
    // stands for none.
    const std::int32_t sourceCount = GetNbDiscreteValues(mRoleIds[kCurrentSource]);
    if (static_cast<std::uint64_t>(sourceCount) != this->sourceCount + 1)
        VTHROW(name + ": modulationmanager has " + N(static_cast<std::int64_t>(this->sourceCount)) +
               " sources, but the param for current mod source has " + N(sourceCount) +
               " discrete values. It should have " + N(static_cast<std::int64_t>(this->sourceCount + 1)) +
               " values. (counting the value 0 for no src)");
    if (mRoleIds[kCurrentDest] != -1)
    {
        // The destination selector is optional, but if present it follows the same rule of one
        // extra value for none.
        const std::int32_t destCount = GetNbDiscreteValues(mRoleIds[kCurrentDest]);
        if (static_cast<std::uint64_t>(destCount) != destinationCount + 1)
            VTHROW(name + ": modulationmanager has " + N(static_cast<std::int64_t>(destinationCount)) +
                   " destinations, but the param for current mod dest has " + N(destCount) +
                   " discrete values. It should have " + N(static_cast<std::int64_t>(destinationCount + 1)) +
                   " values. (counting the value 0 for no dest)");
    }
    // A selection button writes (index + 1) / (n - 1): pressing it selects its own index.
    const auto onValue = [](ButtonControlled& button, std::uint64_t index) {
        const std::int32_t n = button.GetNbDiscreteValues(button.GetParamIdFromIdx(std::int32_t{0}));
        // With n = 5, the button of index 2 writes 3 / 4 = 0.75. SelectionIndex reads it back as 5
        // x 0.75 = 3.75, cut to 3, minus one, which is 2 again. The test for zero avoids a
        // division by zero when the parameter has a single value.
        button.mOnValue = n - 1 == 0 ? 0.0f : static_cast<float>(index + 1) / static_cast<float>(n - 1);
    };
    for (ModulationSource& source : sources)
    {
        if (ButtonControlled* button = source.button)
        {
            // The button has to write the parameter that selects the source, since the value
            // stored in it below has a meaning for that parameter alone.
            if (button->GetParamIdFromIdx(std::int32_t{0}) != mRoleIds[kCurrentSource])
                VTHROW(name + ": src " + N(static_cast<std::int64_t>(source.index)) + ": component " +
                       button->getName().toStdString() + " should be a buttoncontrolled" +
                       " connected to the current-mod-src param.");
            onValue(*button, source.index);
            if (hoverOnSource)
                mListening.Listen(button);
        }
        // A change made through this widget comes back with its parameter id, from which
        // OnAmountChanged works out the cell. This keeps working after the widget is re-pointed,
        // because the id travels with the signal.
        ConnectSourceSignal(source.amount, "SrcAmountChanged",
                            "ModulationManager: Src Amount component should have a signal "
                            "ParameterValueChangedWithParamId");
        if (mRoleIds[kFirstSidechainAmount] != -1)
            ConnectSourceSignal(source.sidechainAmount, "SrcSCAmountChanged",
                                "ModulationManager: Src SC Amount component should have a signal "
                                "ParameterValueChangedWithParamId");
        if (mRoleIds[kFirstSidechain] != -1)
            ConnectSourceSignal(source.sidechain, "SrcSCChanged",
                                "ModulationManager: Src SC component should have a signal "
                                "ParameterValueChangedWithParamId");
        if (mRoleIds[kFirstActivated] != -1)
            ConnectSourceSignal(source.activated, "SrcSCAmountChanged",
                                "ModulationManager: Src Activated component should have a signal "
                                "ParameterValueChangedWithParamId");
    }
    for (ModulationDestination& entry : destinations)
    {
        // The manager listens to a slider for hover previews, and also for clicks when the
        // destination allows one source only, because a click is what clears the other sources.
        if (hoverOnSource || entry.onlyOneSource)
            mListening.Listen(entry.component);
        if (mRoleIds[kCurrentDest] != -1 && entry.select != nullptr)
        {
            // A selector need not be a button. Another kind of component is still listened to, for
            // hover and the remove menu, but gets no value to write.
            if (auto* button = dynamic_cast<ButtonControlled*>(entry.select.getComponent()))
            {
                if (button->GetParamIdFromIdx(std::int32_t{0}) != mRoleIds[kCurrentDest])
                    VTHROW(name + ": dest " + N(static_cast<std::int64_t>(entry.index)) + ": 'select' component " +
                           button->getName().toStdString() + " should be a buttoncontrolled" +
                           " connected to the current-mod-dest param.");
                onValue(*button, entry.index);
            }
            mListening.Listen(entry.select);
        }
        if (mRoleIds[kFirstDestAssigned] != -1 && entry.Controlled() != nullptr && entry.Dest() != nullptr)
        {
            // Assigned parameters are laid out one per destination, not one per pair, so the id is
            // the first one plus the destination index: a first id of 40 and index 3 give 43. A
            // negative position means that the widget has no such parameter.
            const std::int32_t p = entry.Dest()->GetAssignedParamIndex();
            if (p >= 0)
                ParamRebind::Entry(*entry.controlled, p,
                                   mRoleIds[kFirstDestAssigned] + static_cast<std::int32_t>(entry.index), name);
        }
    }
    // The first refresh comes last, when the widgets are connected and listened to, so that the
    // views match the stored selection from the start.
    UpdateViewFromModel(mRoleIds[kCurrentSource]);
    if (mRoleIds[kCurrentDest] != -1)
        UpdateViewFromModel(mRoleIds[kCurrentDest]);
}

// An entry without this widget is accepted and skipped. If the widget exists but the connection
// cannot be made, creation fails with the caller's message, since later changes would not reach
// the manager.
void ModulationManager::ConnectSourceSignal(const ModulationWidget& widget, const char* slot, const std::string& error)
{
    if (widget.component == nullptr)
        return;
    DeclarativeUI::SignalConnector connector(widget.component.getComponent(), this);
    if (!connector.Connect("ParameterValueChangedWithParamId", slot))
        VTHROW(error);
}

ModulationManager::~ModulationManager()
{
    // The timers are stopped first so that no hover callback starts on a manager that is being
    // taken apart.
    stopTimer(kSourceHoverTimer);
    stopTimer(kDestHoverTimer);
    mListening.LeaveAll();
    // The group dispatchers hold connections into the manager's slots: they go first.
    mGroupDispatchers.clear();
}

// ---- Cells and selections ----

std::int32_t ModulationManager::CellId(Role kind, std::int64_t source, std::int64_t destination) const
{
    // Returns the id of a pair's cell, with the sources of one destination next to each other. For
    // a first id of 100 and 4 sources, source 3 and destination 2 give 100 + 4 x 2 + 3 = 111. A
    // role that is not in use gives -1 silently, while an index out of range gives -1 and a log
    // entry, so callers must expect -1.
    const std::int32_t first = mRoleIds[kind];
    if (first == -1)
        return -1;
    if (source < 0 || static_cast<std::uint64_t>(source) >= sourceCount)
    {
        VLOG(LogChannel::kParam, CLog::kError, "ModulationManager: out of range src index.");
        return -1;
    }
    if (destination < 0 || static_cast<std::uint64_t>(destination) >= destinationCount)
    {
        VLOG(LogChannel::kParam, CLog::kError, "ModulationManager: out of range dest index.");
        return -1;
    }
    return first + static_cast<std::int32_t>(sourceCount) * static_cast<std::int32_t>(destination) +
           static_cast<std::int32_t>(source);
}

// The amount that counts as no modulation belongs to the destination widget, and the first entry
// of that index with a widget decides. If none is left, 0.5 is used. Assigned tests compare with
// this value exactly, so it must come from here and not from a constant.
float ModulationManager::NeutralAmount(std::int64_t destination)
{
    for (const ModulationDestination& entry : destinations)
        if (static_cast<std::int64_t>(entry.index) == destination && entry.Dest() != nullptr)
            return entry.Dest()->GetNeutralAmount();
    return 0.5f;
}

// Reads a selection parameter and returns a 0-based index, or -1 for none or when the parameter
// has no controller or no values.
std::int32_t ModulationManager::SelectionIndex(std::int32_t paramId)
{
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, paramId);
    if (controller == nullptr)
        return -1;
    const std::int32_t n = controller->GetNbDiscreteValues();
    if (n < 1)
        return -1;
    // The minimum is needed for the top of the range: with n = 5 and a value of 1.0 the product is
    // 5, which is one past the last value and is brought down to 4, meaning index 3. The result 0
    // stands for none and becomes -1.
    const auto k = std::min(static_cast<std::int32_t>(static_cast<float>(n) * controller->GetValue()), n - 1);
    return k >= 1 ? k - 1 : -1;
}

// The manager has one parameter entry per role, not one per cell, and points it at the cell it is
// about to use. Binding another cell of the same role moves that entry, so a controller should be
// fetched after the bind and used before the next one.
bool ModulationManager::BindCell(Role kind, std::int32_t cellId)
{
    if (mRoleIds[kind] == -1)
        return false;
    return ParamRebind::Entry(*this, static_cast<std::int32_t>(GetRoleEntries()[kind]), cellId, GetName());
}

// Callers pass the neutral amount as the fallback, so a cell that cannot be reached counts as not
// assigned.
float ModulationManager::ReadCell(Role kind, std::int32_t cellId, float fallback)
{
    if (!BindCell(kind, cellId))
        return fallback;
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, cellId);
    return controller == nullptr ? fallback : controller->GetValue();
}

void ModulationManager::WriteCell(Role kind, std::int32_t cellId, float value)
{
    // A cell that cannot be bound is skipped without an error, which lets callers write an
    // optional role without checking it first.
    if (BindCell(kind, cellId))
        ParamWrites::WriteValue(*this, cellId, value, false);
}

void ModulationManager::WriteSelection(std::int32_t paramId, float value)
{
    ParamWrites::WriteValue(*this, paramId, value, true);
}

void ModulationManager::SetButtonColour(ButtonControlled& button, bool assigned)
{
    button.SetTextColourInactive(assigned ? assignedColour : defaultColour);
}

// Reacts to the two selection parameters and ignores other ids. The early return for -1 matters
// because an unused destination role also has id -1 and would match the second comparison.
void ModulationManager::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId == -1)
        return;
    if (paramId == mRoleIds[kCurrentSource])
    {
        // The new index is stored before anything is shown or written, because the code below and
        // the views read it. A selected source then clears a selected destination, as the two
        // views are exclusive. The focus is sent even when the selection was cleared, as 0.
        mCurrentSource = SelectionIndex(paramId);
        ShowSource(mCurrentSource);
        if (mCurrentSource != -1 && mCurrentDestination != -1 && mRoleIds[kCurrentDest] != -1)
            WriteSelection(mRoleIds[kCurrentDest], 0.0f);
        mFocusedSource(mCurrentSource + 1);
    }
    else if (paramId == mRoleIds[kCurrentDest])
    {
        mCurrentDestination = SelectionIndex(paramId);
        ShowDestination(mCurrentDestination);
        if (mCurrentDestination != -1)
        {
            // A real selection replaces the hover preview, so the remembered hover and its pending
            // timer are dropped. Otherwise the old hover could come back once the selection is
            // cleared.
            mHoveredDestination = -1;
            stopTimer(kDestHoverTimer);
            if (mCurrentSource != -1)
                WriteSelection(mRoleIds[kCurrentSource], 0.0f);
        }
    }
}

// Shows one source across the destinations by pointing each slider at the cell of that source. It
// serves both the selected source and a hovered one, and so takes the index as an argument without
// touching mCurrentSource.
void ModulationManager::ShowSource(std::int32_t source)
{
    for (const ModulationDestination& entry : destinations)
    {
        ModulationManagerDest* dest = entry.Dest();
        if (source == -1)
        {
            // With no source, just the assigned mark is removed. The parameter bindings stay as
            // they were until the next source is shown.
            if (dest != nullptr)
                dest->SetAssigned(false);
            continue;
        }
        IViewControlled* controlled = entry.Controlled();
        // An entry made from a selector alone has no slider, so there is nothing to re-point.
        if (controlled == nullptr || dest == nullptr)
            continue;
        ParamRebind::Entry(*controlled, dest->GetAmountParamIndex(),
                           CellId(kFirstAmount, source, static_cast<std::int64_t>(entry.index)), GetName());
        if (mRoleIds[kFirstActivated] != -1 && dest->GetActivatedParamIndex() != -1)
            ParamRebind::Entry(*controlled, dest->GetActivatedParamIndex(),
                               CellId(kFirstActivated, source, static_cast<std::int64_t>(entry.index)), GetName());
        // The mark is set after the bindings, so the widget already refers to the cells of the new
        // source when it is told that it is assigned.
        dest->SetAssigned(true);
    }
}

// Shows one destination across the sources, selected or hovered: buttons are coloured by whether
// their amount differs from neutral, and the amount, sidechain and activation widgets are pointed
// at the cells of the pair.
void ModulationManager::ShowDestination(std::int32_t destination)
{
    // A hover is announced only while no destination is selected; otherwise 0 is sent. Hovering
    // destination 2 sends 3.
    mHoveredDest(mHoveredDestination != -1 && mCurrentDestination == -1 ? mHoveredDestination + 1 : 0);
    if (destination == -1)
    {
        if (useColours)
            for (const ModulationSource& source : sources)
                if (ButtonControlled* button = source.button)
                    SetButtonColour(*button, false);
        // Listeners keep a state per source, so with no destination each source is explicitly
        // reported as not assigned.
        if (signalAssignedToDest)
            for (std::uint64_t s = 0; s < sourceCount; ++s)
                mSourceAssignedToCurrentDest(0, static_cast<int>(s));
        return;
    }
    // A destination may have lost its entries when its components were destroyed, while its index
    // can still arrive from the parameter. In that case the view is left as it is.
    const bool known = std::any_of(destinations.begin(), destinations.end(), [destination](const auto& entry) {
        return static_cast<std::int64_t>(entry.index) == destination;
    });
    if (!known)
        return;
    const float neutral = NeutralAmount(destination);
    for (const ModulationSource& source : sources)
    {
        const auto s = static_cast<std::int64_t>(source.index);
        const std::int32_t amountId = CellId(kFirstAmount, s, destination);
        // The read goes through the manager's own entry, so it works for sources that have no
        // amount widget.
        const float value = ReadCell(kFirstAmount, amountId, neutral);
        if (useColours)
            if (ButtonControlled* button = source.button)
                SetButtonColour(*button, value != neutral);
        if (IViewControlled* view = source.amount.Get())
            ParamRebind::Entry(*view, 0, amountId, GetName());
        // This widget may hold several parameters, so the position to re-point is configurable,
        // whereas the other source widgets use their first one.
        if (IViewControlled* view = source.sidechainAmount.Get())
            ParamRebind::Entry(*view, source.sidechainAmountParamIndex,
                               CellId(kFirstSidechainAmount, s, destination), GetName());
        if (IViewControlled* view = source.sidechain.Get())
            ParamRebind::Entry(*view, 0, CellId(kFirstSidechain, s, destination), GetName());
        if (IViewControlled* view = source.activated.Get())
            ParamRebind::Entry(*view, 0, CellId(kFirstActivated, s, destination), GetName());
    }
    if (signalAssignedToDest)
        SignalAssignedSources(destination, neutral);
}

// Reports for every source whether it acts on the destination, either through its own amount or as
// the sidechain of another source's cell. The results are collected first and sent at the end,
// because a later cell can still mark an earlier source and each listener should get one final
// value.
void ModulationManager::SignalAssignedSources(std::int64_t destination, float neutral)
{
    // Both sidechain roles are needed: one tells which source is used and the other whether its
    // amount has an effect.
    const bool sidechains = mRoleIds[kFirstSidechain] != -1 && mRoleIds[kFirstSidechainAmount] != -1;
    std::vector<bool> assigned(static_cast<std::size_t>(sourceCount), false);
    for (std::uint64_t s = 0; s < sourceCount; ++s)
    {
        const auto source = static_cast<std::int64_t>(s);
        if (ReadCell(kFirstAmount, CellId(kFirstAmount, source, destination), neutral) != neutral)
            assigned[s] = true;
        if (!sidechains)
            continue;
        const std::int32_t sidechainId = CellId(kFirstSidechain, source, destination);
        if (!BindCell(kFirstSidechain, sidechainId))
            continue;
        DeclarativeUI::IParameterController* sidechain = ParamWrites::BoundController(*this, sidechainId);
        // The sidechain value is 1-based with 0 for none. If the cell of source 0 holds 3 and its
        // sidechain amount is not zero, source 2 is marked as assigned, even if its own amount is
        // neutral.
        const std::int32_t k = sidechain == nullptr ? 0 : sidechain->GetDiscreteIndex();
        // A value past the sources names none.
        if (k == 0 || static_cast<std::uint64_t>(k) > sourceCount)
            continue;
        const std::int32_t amountId = CellId(kFirstSidechainAmount, source, destination);
        if (!BindCell(kFirstSidechainAmount, amountId))
            continue;
        DeclarativeUI::IParameterController* amount = ParamWrites::BoundController(*this, amountId);
        // The test is made on the mapped value and not on the normalized one. For a linear range
        // from -1 to 1, a stored 0.5 maps to 0.0 and so counts as no effect.
        if (amount != nullptr && amount->GetMapping().NormalizedToValue(amount->GetValue()) != 0.0)
            assigned[static_cast<std::size_t>(k - 1)] = true;
    }
    for (std::uint64_t s = 0; s < sourceCount; ++s)
        mSourceAssignedToCurrentDest(assigned[s] ? 1 : 0, static_cast<int>(s));
}

// Finds the pair from the parameter id by reversing CellId, then updates the button colour and the
// assigned signals. Ids outside the block of amount cells are ignored.
void ModulationManager::OnAmountChanged(std::int32_t paramId, float value)
{
    const std::int32_t first = mRoleIds[kFirstAmount];
    if (first == -1 || paramId < first ||
        static_cast<std::uint64_t>(paramId - first) >= sourceCount * destinationCount)
        return;
    // With a first id of 100 and 4 sources, id 111 gives r = 11, so d = 11 / 4 = 2 and s = 11 % 4
    // = 3. The range test above also rules out a division by zero, as no r is below a product of
    // zero.
    const auto r = static_cast<std::uint64_t>(paramId - first);
    const auto d = static_cast<std::int64_t>(r / sourceCount);
    const std::uint64_t s = r % sourceCount;
    const float neutral = NeutralAmount(d);
    if (useColours)
        for (const ModulationSource& source : sources)
            if (source.index == s)
                if (ButtonControlled* button = source.button)
                    SetButtonColour(*button, neutral != value);
    // The signals describe the selected destination only, so a change in another one is not
    // reported.
    if (!signalAssignedToDest || d != mCurrentDestination)
        return;
    // With sidechains in use, a source whose own amount became neutral can still act through
    // another cell, so the whole set is worked out again. Without them, the one changed source is
    // enough.
    if (mRoleIds[kFirstSidechain] != -1 && mRoleIds[kFirstSidechainAmount] != -1)
        SignalAssignedSources(d, neutral);
    else
        mSourceAssignedToCurrentDest(value != neutral ? 1 : 0, static_cast<int>(s));
}

// Uses the same id layout as OnAmountChanged but needs the destination alone: a sidechain change
// can affect a source other than the one the cell belongs to, so the full set is reported again.
void ModulationManager::OnSidechainChanged(Role kind, std::int32_t paramId)
{
    const std::int32_t first = mRoleIds[kind];
    if (first == -1 || paramId < first ||
        static_cast<std::uint64_t>(paramId - first) >= sourceCount * destinationCount)
        return;
    const auto d = static_cast<std::int64_t>(static_cast<std::uint64_t>(paramId - first) / sourceCount);
    const float neutral = NeutralAmount(d);
    if (signalAssignedToDest && d == mCurrentDestination)
        SignalAssignedSources(d, neutral);
}

// ---- Hover, click and the remove menu ----

void ModulationManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    // Records what is hovered and leaves the display to the timer. Starting a timer that is
    // already running restarts it, so the preview appears once the pointer has settled.
    for (const ModulationSource& source : sources)
        if (source.button != nullptr && source.button.getComponent() == component)
        {
            mHoveredSource = static_cast<std::int32_t>(source.index);
            startTimer(kSourceHoverTimer, kHoverDelayMs);
            return;
        }
    // A selected destination keeps its view, so hovering other destinations has no effect. Source
    // buttons are handled above and are not subject to this rule.
    if (mCurrentDestination != -1)
        return;
    for (const ModulationDestination& entry : destinations)
        if (component != nullptr && (entry.component == component || entry.select == component))
        {
            // The slider and its selector both stand for the same destination, so either of them
            // starts the preview.
            mHoveredDestination = static_cast<std::int32_t>(entry.index);
            startTimer(kDestHoverTimer, kHoverDelayMs);
            return;
        }
}

void ModulationManager::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    for (const ModulationSource& source : sources)
        if (source.button != nullptr && source.button.getComponent() == component)
        {
            // Leaving is delayed like entering. When the pointer moves on to another button before
            // the delay ends, the entry sets the new index and restarts the timer, so the view
            // does not fall back to the selection in between.
            if (mHoveredSource != -1)
            {
                mHoveredSource = -1;
                startTimer(kSourceHoverTimer, kHoverDelayMs);
            }
            return;
        }
    if (mCurrentDestination != -1)
        return;
    for (const ModulationDestination& entry : destinations)
        if (component != nullptr && (entry.component == component || entry.select == component))
        {
            if (mHoveredDestination != -1)
            {
                mHoveredDestination = -1;
                startTimer(kDestHoverTimer, kHoverDelayMs);
            }
            return;
        }
}

void ModulationManager::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped, so stopping here makes each hover delay fire once.
    stopTimer(timerId);
    // A hover preview that fails is logged and dropped: nothing leaves JUCE's timer.
    try
    {
        ShowHovered(timerId);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[ModulationManager] ", GetName(), ": ", e.what());
    }
}

// Uses the hover state at the moment the timer fires, not at the moment it was started, so quick
// moves end in a single update to the latest state.
void ModulationManager::ShowHovered(int timerId)
{
    if (timerId == kSourceHoverTimer)
    {
        if (mHoveredSource != -1)
        {
            mFocusedSource(mHoveredSource + 1);
            ShowSource(mHoveredSource);
        }
        else
        {
            mFocusedSource(mCurrentSource + 1);
            // When the hover ends, the stored selection is read again and shown through the normal
            // path, which also removes the assigned marks if no source is selected.
            UpdateViewFromModel(mRoleIds[kCurrentSource]);
        }
    }
    else if (timerId == kDestHoverTimer)
        ShowDestination(mCurrentDestination != -1 ? mCurrentDestination : mHoveredDestination);
}

// Handles two kinds of clicks: one on the slider of a destination limited to one source, and a
// right click on a selector, which opens the remove menu.
void ModulationManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    const auto slider = std::find_if(destinations.begin(), destinations.end(),
                                     [component](const auto& entry) { return entry.component == component; });
    if (slider != destinations.end())
    {
        // The selected source takes over the destination: the amounts of all the others are set to
        // neutral. With 4 sources and source 1 selected, the cells of 0, 2 and 3 are written.
        // Without a selected source there is no owner to keep, so nothing is cleared.
        if (slider->onlyOneSource && mCurrentSource != -1)
        {
            const auto d = static_cast<std::int64_t>(slider->index);
            const float neutral = NeutralAmount(d);
            for (std::uint64_t s = 0; s < sourceCount; ++s)
                if (static_cast<std::int32_t>(s) != mCurrentSource)
                    WriteCell(kFirstAmount, CellId(kFirstAmount, static_cast<std::int64_t>(s), d), neutral);
        }
        return;
    }
    if (!allowRemovePopup || !event.mods.isRightButtonDown())
        return;
    const auto select = std::find_if(destinations.begin(), destinations.end(),
                                     [component](const auto& entry) { return entry.select == component; });
    if (select != destinations.end())
        ShowRemovePopup(*select);
}

// Selects the destination and offers a menu for removing the sources that modulate it. The menu
// answers asynchronously, so what the answer needs is copied into the callback.
void ModulationManager::ShowRemovePopup(const ModulationDestination& entry)
{
    // Taken now: the menu answers later, and the entry may be gone by then.
    const auto d = static_cast<std::int64_t>(entry.index);
    SmartComponent* select = entry.select;
    if (select == nullptr)
        return;
    // Writes the same value a selector button would, as the parameter has destinationCount + 1
    // values. For d = 1 and 4 destinations this is 2 / 4 = 0.5, which SelectionIndex reads as 5 x
    // 0.5 = 2.5, cut to 2, so index 1.
    if (mRoleIds[kCurrentDest] != -1)
        WriteSelection(mRoleIds[kCurrentDest],
                       destinationCount == 0 ? 0.0f
                                             : static_cast<float>(d + 1) / static_cast<float>(destinationCount));
    const float neutral = NeutralAmount(d);
    std::vector<std::int64_t> listed;
    for (const ModulationSource& source : sources)
    {
        const auto s = static_cast<std::int64_t>(source.index);
        // Several entries can share a source index, and without this check such a source would
        // appear in the menu more than once.
        if (std::find(listed.begin(), listed.end(), s) != listed.end())
            continue;
        if (ReadCell(kFirstAmount, CellId(kFirstAmount, s, d), neutral) != neutral)
            listed.push_back(s);
    }
    auto request = std::make_unique<DeclarativeUI::MenuRequest>();
    request->menu.setLookAndFeel(&select->getLookAndFeel());
    if (listed.empty())
    {
        // The disabled item only informs the user, so its callback has nothing to do.
        request->menu.addItem(1, "No modulation assigned", false);
        DeclarativeUI::AsyncPopups::ShowMenu(*select, std::move(request), [](int) {});
        return;
    }
    std::vector<std::string> items;
    if (DeclarativeUI::IParameterController* controller =
            ParamWrites::BoundController(*this, mRoleIds[kCurrentSource]))
        items = controller->GetItemList();
    request->menu.addSectionHeader("Modulators");
    for (std::size_t j = 0; j < listed.size(); ++j)
    {
        // The names come from the source selection parameter, whose item 0 stands for none, so
        // source s has item s + 1. If the list is too short, the name is left out of the text.
        const auto item = static_cast<std::size_t>(listed[j] + 1);
        // Menu ids start at 1 because JUCE returns 0 when a menu is dismissed. With sources 0 and
        // 2 listed, ids 1 and 2 remove them and id 3 removes both.
        request->menu.addItem(static_cast<int>(j + 1),
                              "Remove " + (item < items.size() ? items[item] : std::string()));
    }
    if (listed.size() >= 2)
    {
        request->menu.addSeparator();
        request->menu.addItem(static_cast<int>(listed.size() + 1), "Remove All");
    }
    // The manager may be destroyed while the menu is open, so the callback holds a weak pointer
    // and gives up if it can no longer be locked.
    std::weak_ptr<ModulationManager*> alive = mAlive;
    DeclarativeUI::AsyncPopups::ShowMenu(*select, std::move(request), [alive, d, listed, neutral](int result) {
        const std::shared_ptr<ModulationManager*> manager = alive.lock();
        if (manager == nullptr || result <= 0)
            return;
        std::vector<std::int64_t> cleared;
        // The second condition matches the rule used when the menu was built: the item that
        // removes all exists only for two or more sources.
        if (static_cast<std::size_t>(result) == listed.size() + 1 && listed.size() >= 2)
            cleared = listed;
        else if (static_cast<std::size_t>(result) <= listed.size())
            cleared.push_back(listed[static_cast<std::size_t>(result - 1)]);
        (*manager)->ApplyRemoval(d, cleared, neutral);
    });
}

// Sets the chosen cells back to their unassigned state for each role in use. The destination is
// shown again at the end, after the writes, so that colours and signals are worked out from the
// new values.
void ModulationManager::ApplyRemoval(std::int64_t destination, const std::vector<std::int64_t>& cleared,
                                     float neutral)
{
    for (std::int64_t s : cleared)
    {
        WriteCell(kFirstAmount, CellId(kFirstAmount, s, destination), neutral);
        // Activation returns to 1, so a source that is assigned here again later does not start
        // switched off.
        if (mRoleIds[kFirstActivated] != -1)
            WriteCell(kFirstActivated, CellId(kFirstActivated, s, destination), 1.0f);
        if (mRoleIds[kFirstSidechain] != -1)
            WriteCell(kFirstSidechain, CellId(kFirstSidechain, s, destination), 0.0f);
        if (mRoleIds[kFirstSidechainAmount] != -1)
            WriteCell(kFirstSidechainAmount, CellId(kFirstSidechainAmount, s, destination), neutral);
    }
    ShowDestination(static_cast<std::int32_t>(destination));
}

// Drops the listener record and the entries that refer to the component. The counts of sources and
// destinations stay unchanged and the remaining entries keep their stored index, so cell ids do
// not shift. This is why code here uses entry.index and not the position in the vector.
void ModulationManager::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    const auto dest = std::find_if(destinations.begin(), destinations.end(), [component](const auto& entry) {
        return entry.component.getComponent() == component || entry.select.getComponent() == component;
    });
    if (dest != destinations.end())
        destinations.erase(dest);
    const auto source = std::find_if(sources.begin(), sources.end(), [component](const auto& entry) {
        return entry.button != nullptr && entry.button.getComponent() == component;
    });
    if (source != sources.end())
        sources.erase(source);
}

// ---- Group slots and signals ----

std::vector<SmartComponent*> ModulationManager::GroupMembers(const std::vector<std::int32_t>& groups) const
{
    // Collects the living components of the given groups: source buttons, then destinations, then
    // the other members. The order matters to CreateGroupSignal, which numbers its inputs by
    // position in this list.
    const auto in = [&groups](std::int32_t group) {
        return std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    std::vector<SmartComponent*> members;
    for (const ModulationSource& source : sources)
        if (source.button != nullptr && in(source.group))
            members.push_back(source.button.getComponent());
    for (const ModulationDestination& entry : destinations)
        if (entry.component != nullptr && std::any_of(entry.groups.begin(), entry.groups.end(), in))
            members.push_back(entry.component);
    for (const ModulationGroupMember& member : this->members)
        if (member.component != nullptr && in(member.group))
            members.push_back(member.component);
    return members;
}

namespace {

std::string RequiredText(XmlNode* node, const char* attribute, const std::string& context,
                         const XmlBuildContext& build)
{
    const XmlAttribute* found = Utils::GetAttribute(attribute, node, nullptr);
    CheckRequiredAttribute(found, __FILE__, __LINE__, attribute, context);
    return Aliased(found, build);
}

// The slot is stored without its type, so the signature asked for must be exactly the one it was
// registered with; boost throws bad_any_cast if they differ.
template <typename Sig>
std::function<Sig> SlotOf(DeclarativeUI::Slots& owner, const std::string& name)
{
    DeclarativeUI::SignalSlotEntry entry;
    if (!owner.GetSlot(name, entry))
        VTHROW("ModulationManager: no slot " + name);
    return boost::any_cast<std::function<Sig>>(entry.value);
}

} // namespace

// Makes one slot on the manager that forwards its call to the named slot of each member of the
// groups. The forwarding is done by an internal dispatcher whose mode depends on the argument
// type.
void ModulationManager::CreateGroupSlot(XmlNode* node, XmlBuildContext& context)
{
    const std::string& name = GetName();
    const std::string title = RequiredText(node, "title", name, context);
    const XmlAttribute* transfer = Utils::GetAttribute("transfer-to-group", node, nullptr);
    CheckRequiredAttribute(transfer, __FILE__, __LINE__, "transfer-to-group", title);
    const std::vector<std::int32_t> groups = GroupList(Aliased(transfer, context), context);
    // The slot attribute names what is called on the members, while the title is the name under
    // which the manager offers the combined slot.
    const std::string slot = RequiredText(node, "slot", name, context);
    const std::string type = RequiredText(node, "type", name, context);
    std::string mode;
    if (type == "void")
        mode = "SignalAllVoid";
    else if (type == "int")
        mode = "SignalAllInt";
    else if (type == "string")
        mode = "SignalAllString";
    else
        VTHROW(name + ": slot \"type\" must be \"string\", \"int\" or \"void\".");
    auto dispatcher = std::make_unique<SignalDispatcher>(name + "_internal_dispatcher", mode, 0,
                                                         std::vector<std::string>{});
    for (SmartComponent* member : GroupMembers(groups))
        dispatcher->AddTarget(member, member->getName().toStdString(), slot);
    // The dispatcher's slots have to exist before SlotOf looks one up by its mode name below.
    dispatcher->CreateSlots();
    if (type == "void")
        RegisterSlot<void()>(title, SlotOf<void()>(*dispatcher, mode));
    else if (type == "int")
        RegisterSlot<void(int)>(title, SlotOf<void(int)>(*dispatcher, mode));
    else
        RegisterSlot<void(const std::string&)>(title, SlotOf<void(const std::string&)>(*dispatcher, mode));
    // The registered slot refers to the dispatcher, so the manager keeps it for the rest of its
    // life.
    mGroupDispatchers.push_back(std::move(dispatcher));
}

// Combines one int signal from each member of the groups into a single signal of the manager. A
// value goes from the member to its own numbered input on the dispatcher, is combined there with
// Or or And, and comes back through a slot of the manager that emits the result.
void ModulationManager::CreateGroupSignal(XmlNode* node, XmlBuildContext& context)
{
    const std::string& name = GetName();
    const std::string title = RequiredText(node, "title", name, context);
    const XmlAttribute* from = Utils::GetAttribute("from-group", node, nullptr);
    CheckRequiredAttribute(from, __FILE__, __LINE__, "from-group", title);
    const std::vector<std::int32_t> groups = GroupList(Aliased(from, context), context);
    const std::string signal = RequiredText(node, "signal", name, context);
    const std::string type = RequiredText(node, "type", name, context);
    const std::string combine = RequiredText(node, "combine", name, context);
    if (type != "int")
        VTHROW(name + ": signal \"type\" only supports \"int\".");
    if (combine != "Or" && combine != "And")
        VTHROW(name + ": signal \"combine\" method must be \"Or\" or \"And\".");
    const std::vector<SmartComponent*> members = GroupMembers(groups);
    auto& out = mGroupSignals[title];
    out = std::make_unique<boost::signals2::signal<void(int)>>();
    RegisterSignal<void(int)>(title, out.get());
    // The slot captures the address of the signal itself, not of its owner in the map. The unique
    // pointer keeps that address unchanged when other group signals are added.
    boost::signals2::signal<void(int)>* emitted = out.get();
    RegisterSlot<void(int)>(title, [emitted](int value) { (*emitted)(value); });
    // The dispatcher is told the number of members so that it has an input for each of them.
    auto dispatcher = std::make_unique<SignalDispatcher>(name + "_internal_dispatcher", combine,
                                                         static_cast<std::int32_t>(members.size()),
                                                         std::vector<std::string>{});
    // The target is the manager's own slot registered above under the same title, so that
    // registration has to come first.
    dispatcher->AddTarget(this, name, title);
    dispatcher->CreateSlots();
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        DeclarativeUI::SignalConnector connector(members[i], dispatcher.get());
        // Input names join the method and the position: two members combined with Or are connected
        // to Or_0 and Or_1. The inputs are created by CreateSlots above, so connecting has to
        // follow it.
        connector.Connect(signal, combine + "_" + N(static_cast<std::int64_t>(i)));
    }
    mGroupDispatchers.push_back(std::move(dispatcher));
}

} // namespace Velquin::JuceVelquinLib

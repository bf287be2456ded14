// The actions section of a GUI XML file: signal connections ("connect", "multi_connect") and the action
// factory.
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/IAboutPanel.h"
#include "jucevelquinlib/src/DeclarativeUI/IDiscreteConverter.h"
#include "jucevelquinlib/src/DeclarativeUI/IFocusableSearchBar.h"
#include "jucevelquinlib/src/DeclarativeUI/ITutorials.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderInternal.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

#include <algorithm>
#include <array>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

using namespace UIBuilderInternal;

namespace {

// Tags that CreateAction treats as known; a tag outside the table goes to CreateProductAction. The
// count is part of the type: one name too many does not compile, while a count that is too large
// leaves empty views at the end, which the empty-tag test in CreateAction keeps from matching.
constexpr std::array<std::string_view, 43> kActionTags = {
    "abcomparison", "animated-layout", "animation", "click_and_drag_selector", "component-animator",
    "component-flasher", "copyselector", "data_dispatcher", "discrete_constant_converter",
    "discrete_param_converter", "discrete_signal_converter", "env_tabbed_group", "envelopepanelmanager",
    "exclusive_combobox", "function-generator", "group_dispatcher", "groupvoicemanager", "knob-mover", "layout",
    "linkedcompparamdispatcher", "localpresetmanager", "modmatrixmanager", "modulationmanager", "mouse_dispatcher",
    "mouseboundsscroll", "ms-component-animator", "msegpanelmanager", "multicomponentlistener", "multienvautozoom",
    "param_block_modifier", "param_block_selector", "param_copier", "positionner", "relative-positionner",
    "resizable_tabbed_group", "signal_dispatcher", "sliding_tabbed_group", "tabbed_group", "tuto_action",
    "unisonpolyconstrainer", "view_linked", "view_linked_controlled", "view_linked_group",
};

// Sources that a secondary view does not connect: their widgets exist in the main view only.
constexpr std::array<std::string_view, 3> kMainViewOnlySources = {"Smart_preset_browser", "Toolbar_Preset_Lib",
                                                                  "Toolbar_MidiConfig_AssignOn"};

// Stands for an action whose class is not available: it listens to nothing and has no signals or slots.
class InertAction : public ISmartComponentListener
{
public:
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

} // namespace

// The vector is filled from the table on the first call and shared afterwards, so the returned
// reference stays valid while the program runs. The views point at string literals and need no
// owner.
const std::vector<std::string_view>& GetActionFactoryTags()
{
    static const std::vector<std::string_view> tags(kActionTags.begin(), kActionTags.end());
    return tags;
}

// Components are searched before actions, so a component wins where both bear the name.
// BuildActionsNode refuses an action named like an existing component, but AttachComponent checks
// only the components, so a component built later can still share an action's name. Null means
// that the name is unknown or that the action has no signals, as with an inert action.
Signals* UIBuilder::FindSignalSource(const std::string& name) const
{
    if (SmartComponent* component = mContext.FindComponent(name))
        return component;
    return dynamic_cast<Signals*>(mContext.FindAction(name));
}

// Same search order as FindSignalSource, for the receiving end. The cast is needed because
// mActions holds plain listeners, and only some of their classes also have slots; a null entry or
// a class without slots gives null, which callers report as a destination not found.
Slots* UIBuilder::FindSlotDestination(const std::string& name) const
{
    if (SmartComponent* component = mContext.FindComponent(name))
        return component;
    return dynamic_cast<Slots*>(mContext.FindAction(name));
}

// Turns each child element into one entry of mActions, keyed by its title. The elements are
// handled in file order, and a connection looks its ends up at once, so an action must stand
// before the connections that use it. Components must already be built by then.
bool UIBuilder::BuildActionsNode(XmlNode* section)
{
    bool result = true;
    UIBuilderUtils::ForEachChild(
        section, mContext,
        [&](XmlNode* child) {
            const std::string tag = NameOf(child);
            // A nested actions element is only a grouping: its children land in the same mActions
            // map, and the element itself needs no title.
            if (tag == "actions")
            {
                BuildActionsNode(child);
                return;
            }
            if (mContext.mRecordUsedNames)
                mContext.mUsedNames.insert(tag);
            const std::int64_t t0 = NowMicroseconds();
            // The title is required even for a connection. Aliases are replaced before the name is
            // used, so the duplicate checks below compare final names.
            const std::string name =
                ApplyStringAliases(RequiredOwnAttribute(child, "title"), mContext.mStringConstants);
            VLOG(LogChannel::kGui, CLog::kNotice, "[XML] Add actions " + tag + " (" + name + ")");
            // Stays null for the two connection tags, so they enter mActions as a title without an
            // object. Code that walks the map must therefore expect null values.
            ISmartComponentListener* action = nullptr;
            // The build call stands left of && so that it runs even when an earlier connection has
            // already made result false.
            if (tag == "connect")
                result = BuildConnect(child) && result;
            else if (tag == "multi_connect")
                result = BuildMultiConnect(child) && result;
            else
            {
                action = CreateAction(child, tag, name);
                if (action == nullptr)
                    VTHROW("Actions - Node not existing " + tag + " title = " + name);
            }
            // Times add up per tag in microseconds: two actions of one tag taking 300 and 500 give
            // an entry of 800.
            mActionBuildTimes[tag] += static_cast<std::int32_t>(NowMicroseconds() - t0);
            // The duplicate checks run after the action has been made. On a clash the object is
            // already in mOwnedActions, but it never gets an entry under the name.
            if (mContext.mComponents.count(name) != 0)
                VTHROW("Name already used for component " + name + ".");
            if (mContext.mActions.count(name) != 0)
                VTHROW("ComponentListener " + name + " already found.");
            mContext.mActions[name] = action;
        },
        UIBuilderUtils::kBindNumbers);
    return result;
}

// Picks the maker of an action in a fixed order: product action for unknown tags, converter,
// registered creator, and finally an inert action. Null makes BuildActionsNode throw; it comes
// from a product action that is not made or from a converter creator that makes nothing. For the
// other known tags, a creator that makes nothing ends in an inert action instead.
ISmartComponentListener* UIBuilder::CreateAction(XmlNode* node, const std::string& tag, const std::string& name)
{
    // Tags are compared by hash, so that the same value serves the table, the registry and the
    // switch. TagHash must stay usable at compile time for the case labels, and two labels with
    // equal hashes would not compile.
    const std::uint64_t hash = TagHash(tag);
    const bool known = !tag.empty() && std::any_of(kActionTags.begin(), kActionTags.end(),
                                                    [hash](std::string_view t) { return TagHash(t) == hash; });
    if (!known)
        return CreateProductAction(node, name);
    // The converters' creator makes them; the builder wires them.
    if (hash == TagHash("discrete_constant_converter") || hash == TagHash("discrete_signal_converter")
        || hash == TagHash("discrete_param_converter"))
        return CreateDiscreteConverter(node, tag, name, hash == TagHash("discrete_param_converter"));
    // The builder keeps ownership in mOwnedActions, and mActions only gets the raw pointer.
    // Growing the vector moves the unique_ptr objects, not the actions, so pointers handed out
    // earlier stay valid.
    if (const WidgetRegistry::ActionCreator* creator = WidgetRegistry::Instance().FindAction(hash))
        if (std::unique_ptr<ISmartComponentListener> made = (*creator)(node, name, *this))
        {
            mOwnedActions.push_back(std::move(made));
            return mOwnedActions.back().get();
        }
    // Reached when no creator made the action. The cases only check the element, so that a wrong
    // reference in the XML is still reported although the resulting action does nothing.
    switch (hash)
    {
    case TagHash("discrete_constant_converter"):
    case TagHash("discrete_signal_converter"):
    case TagHash("discrete_param_converter"):
        return CreateDiscreteConverter(node, tag, name, hash == TagHash("discrete_param_converter"));
    case TagHash("animation"):
    case TagHash("knob-mover"):
        // The animated component must exist even while the animation itself has no effect.
        GetComponentFromAttribute(node->first_attribute("component"), "component", name, true);
        break;
    case TagHash("tabbed_group"):
        // The temporary is dropped at once; only the reading of the element in its constructor
        // matters here. Without a default element, or without param on it, nothing is read.
        if (XmlNode* start = node->first_node("default"); start != nullptr && start->first_attribute("param") != nullptr)
            ParametersAttributes(start, name, mContext);
        break;
    default:
        break;
    }
    return CreateInertAction(tag);
}

// The log line appears once per tag, but each call makes its own InertAction, so every title still
// gets a separate object in mActions.
ISmartComponentListener* UIBuilder::CreateInertAction(const std::string& tag)
{
    LogUnavailableOnce("action", tag);
    mOwnedActions.push_back(std::make_unique<InertAction>());
    return mOwnedActions.back().get();
}

// Makes the converter, then connects its input and its output, each of which may be left out. The
// new object stays in a local unique_ptr until both ends are connected, so a throw on the way
// destroys it and mOwnedActions never holds a half-wired converter.
ISmartComponentListener* UIBuilder::CreateDiscreteConverter(XmlNode* node, const std::string& tag,
                                                            const std::string& name, bool parameterConverter)
{
    // The behaviours make the converter; without them the ends are checked but not connected.
    const WidgetRegistry::ActionCreator* creator = WidgetRegistry::Instance().FindAction(TagHash(tag));
    std::unique_ptr<ISmartComponentListener> made;
    IDiscreteConverter* converter = nullptr;
    // Three outcomes: a creator that makes nothing returns null and so fails the build, a made
    // object that is not an IDiscreteConverter throws, and a missing creator leaves converter null
    // and goes on with checks alone.
    if (creator != nullptr)
    {
        made = (*creator)(node, name, *this);
        if (made == nullptr)
            return nullptr;
        converter = dynamic_cast<IDiscreteConverter*>(made.get());
        if (converter == nullptr)
            VTHROW("[discrete converter] " + name + " is no converter");
    }
    else if (!parameterConverter && tag == "discrete_constant_converter")
    {
        if (node->first_attribute("constant") == nullptr)
            VTHROW("Attribute (constant) required not defined");
        // The value is thrown away; the call is made so that a constant that cannot be read is
        // reported even without a converter.
        UIBuilderUtils::GetRequiredUInt64Attribute("constant", node, nullptr, mContext, name);
    }
    const auto aliased = [&](const char* attribute) {
        return ApplyStringAliases(ValueOf(node->first_attribute(attribute)), mContext.mStringConstants);
    };
    const bool hasSource = node->first_attribute("src") != nullptr;
    // src and signal must come together or not at all. With src alone the test reads true != false
    // and throws; the same happens with signal alone, while both absent gives false != false and
    // skips the input side.
    if (hasSource != (node->first_attribute("signal") != nullptr))
        VTHROW("[discrete converter] can't have attribute src without attribute signal.");
    if (hasSource)
    {
        const std::string src = aliased("src");
        const std::string signal = aliased("signal");
        Signals* source = FindSignalSource(src);
        if (source == nullptr)
            VTHROW("Connector src (" + src + ") not found on component or listener");
        // The lookup above runs in either case, but the signal name itself is only tested when
        // there is a converter to connect.
        if (converter != nullptr && !converter->ConnectInputSignal(source, signal))
            VTHROW("Cannot connect signal " + signal + " from component  (" + src + ") to discrete converter (" + name
                   + ")");
    }
    // Same pairing rule as for the input, now for dest and slot.
    const bool hasDestination = node->first_attribute("dest") != nullptr;
    if (hasDestination != (node->first_attribute("slot") != nullptr))
        VTHROW("[discrete converter] can't have attribute dest without attribute slot.");
    if (hasDestination)
    {
        const std::string dest = aliased("dest");
        const std::string slot = aliased("slot");
        Slots* destination = FindSlotDestination(dest);
        if (destination == nullptr)
            VTHROW("Connector dest (" + dest + ") not found on component or listener");
        if (converter != nullptr && !converter->ConnectOutputSignal(destination, slot))
            VTHROW("Cannot connect discrete converter (" + name + ") to slot " + slot + " for component (" + dest + ")");
    }
    // made is null here only when no creator was registered, since a creator that returned null
    // has already left the method.
    if (made == nullptr)
        return CreateInertAction(tag);
    mOwnedActions.push_back(std::move(made));
    return mOwnedActions.back().get();
}

// Resolves the three widgets of one tab and hands them to the callback. Each attribute may be
// missing, so add must accept null for any of the pointers; an attribute that names an unknown
// widget throws before add is called.
void UIBuilder::AddTabbedGroupItem(XmlNode* controller, const std::string& groupName,
                                   const TabbedGroupItemAdder& add)
{
    SmartComponent* control = GetComponentFromAttribute(controller->first_attribute("control"), "control", groupName, false);
    SmartComponent* page = GetComponentFromAttribute(controller->first_attribute("component"), "component", groupName, false);
    SmartComponent* off =
        GetComponentFromAttribute(controller->first_attribute("component_off"), "component_off", groupName, false);
    add(control, page, off);
}

// Enters the root under a fixed name, so that lookups by name, such as the ends of a connection,
// can reach it. Unlike AttachComponent this overwrites an earlier entry without a duplicate check.
void UIBuilder::SetViewComponent(SmartComponent* root)
{
    mContext.mComponents[kViewComponentName] = root;
}

// Replaces the one global listener on the components registered at the time of the call. Null only
// removes the old one. Components attached later are not in the map yet and are not covered by
// this loop.
void UIBuilder::SetGlobalListener(ISmartComponentListener* listener)
{
    // Setting the same listener again changes nothing, not even for components added since the
    // first call.
    if (listener == mGlobalListener)
        return;
    // The null test is needed because AttachComponent stores whatever its lookup by name returns,
    // which can be null.
    for (const auto& [name, component] : mContext.mComponents)
        if (component != nullptr)
        {
            if (mGlobalListener != nullptr)
                component->RemoveListener(mGlobalListener);
            if (listener != nullptr)
                component->AddListener(listener);
        }
    mGlobalListener = listener;
}

void UIBuilder::OpenAboutBox()
{
    // Only an about panel is opened: another component bearing the name is left alone.
    SmartComponent* panel = mContext.FindComponent("AboutPanel");
    if (panel != nullptr && dynamic_cast<IAboutPanel*>(panel) != nullptr)
    {
        panel->Show(std::string());
        return;
    }
    VLOG(LogChannel::kGui, CLog::kError, "No component called AboutPanel");
}

void UIBuilder::FocusSearchBar()
{
    // A component of another class than the browser's search bar is left alone.
    SmartComponent* bar = mContext.FindComponent("searchbar");
    if (bar == nullptr)
        VLOG(LogChannel::kGui, CLog::kError, "No component called searchbar");
    else if (auto* focusable = dynamic_cast<IFocusableSearchBar*>(bar))
        focusable->FocusForTyping();
}

// Walks the owned actions from the newest back, whatever their titles, and uses the first one that
// offers tutorials. This relies on mOwnedActions keeping the order of creation. Without such an
// action the list is empty.
std::vector<std::string> UIBuilder::GetTutorialNames() const
{
    // The tutorial action last created.
    for (auto action = mOwnedActions.rbegin(); action != mOwnedActions.rend(); ++action)
        if (const auto* tutorials = dynamic_cast<const ITutorials*>(action->get()))
            return tutorials->GetTutorialNames();
    return {};
}

// Tries the tutorials one after the other and stops at the first that throws. The exception does
// not leave the method: the caller gets false and finds the tutorial's name in mLastError. Having
// no tutorials to check counts as valid.
bool UIBuilder::CheckTutorialsAreValid()
{
    // Only the action named "TutorialAction" is checked; an inert one has no tutorials.
    auto* tutorials = dynamic_cast<ITutorials*>(mContext.FindAction("TutorialAction"));
    if (tutorials == nullptr)
        return true;
    const std::vector<std::string> names = tutorials->GetTutorialNames();
    // The index links both calls: tutorial i of CheckTutorial is reported as names[i], so the two
    // must use the same order.
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        try
        {
            tutorials->CheckTutorial(i);
        }
        catch (...)
        {
            mLastError = "[XML] Fail to load tutorial " + names[i];
            VLOG(LogChannel::kGui, CLog::kError, mLastError);
            return false;
        }
    }
    return true;
}

// Makes nothing, so with this implementation a tag outside kActionTags ends in the throw of
// BuildActionsNode.
ISmartComponentListener* UIBuilder::CreateProductAction(XmlNode*, const std::string&)
{
    return nullptr;
}

// Connects one signal of one source to a slot of one destination or of several. Failures throw;
// true means connected, or skipped on purpose in a secondary view.
bool UIBuilder::BuildConnect(XmlNode* element)
{
    const std::string src = ApplyStringAliases(RequiredOwnAttribute(element, "src"), mContext.mStringConstants);
    Signals* source = FindSignalSource(src);
    // Tested before the null check, because in a secondary view these sources may be absent
    // without being an error. The other attributes are not read in that case, so their absence
    // goes unnoticed too.
    if (mContext.mSlotIndex != 0
        && std::find(kMainViewOnlySources.begin(), kMainViewOnlySources.end(), src) != kMainViewOnlySources.end())
        return true;
    if (source == nullptr)
        VTHROW("Connector src (" + src + ") not found on component or listener");
    const auto read = [&](const char* attribute) {
        return ApplyStringAliases(RequiredOwnAttribute(element, attribute), mContext.mStringConstants);
    };
    const std::string signal = read("signal");
    const std::string slot = read("slot");
    const std::string dest = read("dest");
    const std::int32_t subname = UIBuilderUtils::GetOptionalIntAttribute("subname", element, nullptr, 0, mContext);
    const auto fail = [&](const std::string& destination) {
        VTHROW("Cannot connect signal " + signal + " from component  (" + src + ") to slot " + slot
               + " for component (" + destination + ")");
    };

    // A star takes every registered name; a positive subname takes each name that contains dest.
    // With dest "osc" and subname 1, "osc1" and "main_osc" both match, while with subname 0 only a
    // widget or action called exactly "osc" is used.
    if (dest == "*" || subname > 0)
    {
        const bool all = dest == "*";
        // Each matching component has to accept the connection: the first that does not ends the
        // build with its name in the message.
        for (const auto& [name, component] : mContext.mComponents)
            if (component != nullptr && (all || name.find(dest) != std::string::npos)
                && !SignalConnector(source, component).Connect(signal, slot))
                fail(name);
        // Actions are treated more leniently than components: one without slots, or without this
        // particular slot, is passed over. Asking GetSlot first keeps a star from failing on
        // actions that have nothing to do with the signal.
        for (const auto& [name, action] : mContext.mActions)
        {
            auto* slots = dynamic_cast<Slots*>(action);
            SignalSlotEntry entry;
            if (slots != nullptr && slots->GetSlot(slot, entry) && (all || name.find(dest) != std::string::npos))
                SignalConnector(source, slots).Connect(signal, slot);
        }
        return true;
    }
    Slots* destination = FindSlotDestination(dest);
    if (destination == nullptr)
        VTHROW("Component dest (" + dest + ") not found on component or listener");
    if (!SignalConnector(source, destination).Connect(signal, slot))
        fail(dest);
    return true;
}

// Connects every listed source to every listed destination with the same signal and slot. The
// element is read completely before the first connection is made, so an unknown child or a missing
// name throws with nothing connected yet.
bool UIBuilder::BuildMultiConnect(XmlNode* element)
{
    const std::string signal =
        ApplyStringAliases(RequiredOwnAttribute(element, "signal"), mContext.mStringConstants);
    const std::string slot = ApplyStringAliases(RequiredOwnAttribute(element, "slot"), mContext.mStringConstants);
    const XmlAttribute* self = element->first_attribute("self_connection");
    // A missing attribute means true, so self connections are made unless the XML turns them off.
    const bool selfConnection =
        self == nullptr || GetBoolAttributeWithConstants(self, NameOf(element), mContext.mNumberConstants);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (XmlNode* child = FirstElement(element); child != nullptr; child = FollowingElement(child))
    {
        const std::string tag = NameOf(child);
        const XmlAttribute* name = child->first_attribute("name");
        if ((tag != "src" && tag != "dest") || name == nullptr)
            VTHROW("[multi_connect] Unknown node " + tag + ", or missing name attribute");
        (tag == "src" ? sources : destinations)
            .push_back(ApplyStringAliases(ValueOf(name), mContext.mStringConstants));
    }
    // At least one src and one dest are required; an empty list would otherwise pass without
    // connecting anything.
    if (sources.empty() || destinations.empty())
        VTHROW("[multi_connect] Missing sources or destinations");
    for (const std::string& src : sources)
        for (const std::string& dest : destinations)
        {
            // Names are compared after alias replacement. With sources A and B, destinations A and
            // C and self_connection off, A to A is left out and A to C, B to A and B to C are
            // made; by default all four are.
            if (!selfConnection && src == dest)
                continue;
            Signals* source = FindSignalSource(src);
            if (mContext.mSlotIndex != 0
                && std::find(kMainViewOnlySources.begin(), kMainViewOnlySources.end(), src)
                       != kMainViewOnlySources.end())
                return true;
            if (source == nullptr)
                VTHROW("[multi_connect] Connector src (" + src + ") not found on component or listener");
            Slots* destination = FindSlotDestination(dest);
            if (destination == nullptr)
                VTHROW("[multi_connect] Component dest (" + dest + ") not found on component or listener");
            if (!SignalConnector(source, destination).Connect(signal, slot))
                VTHROW("[multi_connect] Cannot connect signal " + signal + " from component  (" + src + ") to slot "
                       + slot + " for component (" + dest + ")");
        }
    return true;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

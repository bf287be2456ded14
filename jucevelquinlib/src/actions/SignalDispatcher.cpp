/*
 * Receives calls on named slots and passes them on to the slots of its child targets, changed
 * according to one mode string. Create parses the children into mTargets and then calls
 * CreateSlots, which checks the settings for the mode, gives each child a typed output signal
 * through BindTargets and registers the incoming slots. At run time those slots go through Invoke,
 * InvokeAll or TransferToChild, with Reindex or UpdateLogic in between for the modes that need
 * them. A child is addressed by its position in mTargets, so the order of the XML children
 * matters. Targets must all be added before CreateSlots runs.
 */
#include "jucevelquinlib/src/actions/SignalDispatcher.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <boost/signals2/signal.hpp>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SignalType;
using DeclarativeUI::Slots;

namespace {

using VoidSig = void();
using IntSig = void(int);
using IntIntSig = void(int, int);
using StringSig = void(const std::string&);
using StringIntSig = void(const std::string&, int);
using DoubleIntSig = void(double, int);

// Outside the values 0 and 1 that UpdateLogic stores, so the first result always counts as a
// change.
constexpr std::int32_t kNothingSent = std::numeric_limits<std::int32_t>::min();

// BindTarget registers and connects by this name, so both uses must build it from the same index.
std::string OutputName(std::size_t index)
{
    return "target_" + ActionXml::IntText(static_cast<std::int64_t>(index));
}

// Accepts "_" or plain digits; an empty piece, a sign or a space is refused. Reindex can therefore
// use a negative number to mean "send nothing".
bool IsReindexArgument(const std::string& argument)
{
    return argument == "_"
        || (!argument.empty()
            && std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

} // namespace

std::vector<std::string> SignalDispatcher::SplitArguments(const std::string& text)
{
    std::vector<std::string> pieces;
    SplitString(text, pieces, ",", true);
    return pieces;
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener> SignalDispatcher::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    // Kept as written, while the dispatcher's name, the titles and the slot names go through the
    // string aliases.
    const std::string mode = ActionXml::Required(node, "slot_transfered");
    // atoi; a negative count generates nothing.
    const std::int32_t count = std::max(0, ActionXml::LeadingInt(ActionXml::Text(node, "nb-generated-slots", "0")));
    std::vector<std::string> arguments;
    if (ActionXml::Find(node, "arguments") != nullptr)
        arguments = SplitArguments(ActionXml::Text(node, "arguments"));
    auto dispatcher = std::make_unique<SignalDispatcher>(ApplyStringAliases(name, context.mStringConstants), mode,
                                                         count, std::move(arguments));
    DeclarativeUI::UIBuilderUtils::ForEachChild(
        node, context,
        [&](XmlNode* child) {
            const std::string tag(child->name(), child->name_size());
            if (tag != "target")
                throw CException("[SIGNAL DISPATCHER] Unknown node " + tag, "SignalDispatcher::Create", __LINE__);
            // A child without a title is a placeholder that keeps its position. With children A,
            // empty, B, index 1 does nothing and index 2 still reaches B.
            if (ActionXml::Find(child, "title") == nullptr)
            {
                if (child->first_attribute() != nullptr)
                    VTHROW("SignalDispatcher : a child with no title can't have any attributes");
                dispatcher->AddTarget(nullptr, std::string(), std::string());
                return;
            }
            const std::string title = ApplyStringAliases(ActionXml::Text(child, "title"), context.mStringConstants);
            // Components are searched first, so a component hides an action of the same title.
            Slots* target = context.FindComponent(title);
            if (target == nullptr)
            {
                DeclarativeUI::ISmartComponentListener* action = context.FindAction(title);
                if (action == nullptr)
                    VTHROW("The SignalDispatcher target component " + title + " has not been found.");
                // Not every action has slots: the cast succeeds just for listeners that also
                // derive from Slots.
                target = dynamic_cast<Slots*>(action);
                if (target == nullptr)
                    VTHROW("The SignalDispatcher target component " + title + " has no slots.");
            }
            const std::string slot = ApplyStringAliases(ActionXml::Required(child, "slot"), context.mStringConstants);
            dispatcher->AddTarget(target, title, slot);
        },
        0);
    // Has to follow the children, because the checks count them and the binding walks over the
    // whole list.
    dispatcher->CreateSlots();
    return dispatcher;
}

// Stores the settings without checking them; the rules depend on the mode and are applied in
// CreateSlots.
SignalDispatcher::SignalDispatcher(const std::string& name, const std::string& mode, std::int32_t generatedSlots,
                                   std::vector<std::string> arguments)
    : ISmartComponentListener(name), mMode(mode), mGeneratedSlots(std::max(0, generatedSlots)),
      mArguments(std::move(arguments))
{
}

SignalDispatcher::~SignalDispatcher() = default;

// A null target makes a placeholder. The output stays empty until BindTargets runs, and Invoke
// skips an empty one.
void SignalDispatcher::AddTarget(Slots* target, const std::string& targetName, const std::string& slotName)
{
    DispatchTarget added;
    added.target = target;
    added.targetName = targetName;
    added.slotName = slotName;
    mTargets.push_back(std::move(added));
}

// ---- Checks ----

void SignalDispatcher::CheckNoArguments() const
{
    if (!mArguments.empty())
        VTHROW("SignalDispatcher " + GetName() + ": \"arguments\" are useless for slot " + mMode);
}

// For modes that call child 0 alone; having no child is allowed and makes the slots do nothing.
void SignalDispatcher::CheckAtMostOneChild() const
{
    if (mTargets.size() > 1)
        VTHROW("The SignalDispatcher " + GetName() + " cannot have more than one child for slot " + mMode);
}

void SignalDispatcher::CheckExactlyOneChild() const
{
    if (mTargets.size() != 1)
        VTHROW("The SignalDispatcher " + GetName() + " must have exactly one child for slot " + mMode);
}

// For the logic modes: without inputs there would be nothing to combine, and without children
// nobody to tell.
void SignalDispatcher::CheckCountRequired() const
{
    if (mGeneratedSlots == 0)
        VTHROW("SignalDispatcher " + GetName() + ": slot " + mMode + " requires a 'nb-generated-slots' attribute");
    if (mTargets.empty())
        VTHROW("The SignalDispatcher " + GetName() + " must have at least one child for slot " + mMode);
}

void SignalDispatcher::CheckCountUnused() const
{
    if (mGeneratedSlots != 0)
        VTHROW("SignalDispatcher " + GetName() + ": slot " + mMode + " doesn't use 'nb-generated-slots' attribute.");
}

// The list is the mapping table of the Reindex modes, so it must exist and hold valid entries
// before a slot can be called.
void SignalDispatcher::CheckReindexArguments() const
{
    if (mArguments.empty())
        VTHROW("SignalDispatcher " + GetName() + ": must have an \"arguments\" attribute for slot " + mMode);
    for (const std::string& argument : mArguments)
        if (!IsReindexArgument(argument))
            VTHROW("SignalDispatcher " + GetName() + ": bad argument \"" + argument + "\"  for " + mMode
                   + ". Expected integer or \"_\".");
}

// ---- Binding ----

template <typename Sig>
void SignalDispatcher::BindTarget(std::size_t index, DispatchTarget& target)
{
    // Held by shared pointer so that its address stays fixed when the target moves; mOutputs gets
    // the raw pointer, and target.output keeps the signal alive.
    auto signal = std::make_shared<boost::signals2::signal<Sig>>();
    mOutputs.RegisterSignal<Sig>(OutputName(index), signal.get());
    // A placeholder's output has no slot: calling it does nothing.
    if (target.target != nullptr)
        DeclarativeUI::SignalConnector(&mOutputs, target.target).Connect(OutputName(index), target.slotName);
    // Stored without its type, so Invoke has to ask for exactly the signature used here.
    target.output = std::move(signal);
}

// The mode dictates one signature for all children. The text form is used in the error message
// alone.
void SignalDispatcher::BindTargets(SignalType type, const char* typeText)
{
    for (std::size_t index = 0; index < mTargets.size(); ++index)
    {
        DispatchTarget& target = mTargets[index];
        // A placeholder has no slot to check but still receives an output of the right type below.
        if (target.target != nullptr)
        {
            DeclarativeUI::SignalSlotEntry entry;
            if (!target.target->GetSlot(target.slotName, entry))
                VTHROW("The SignalDispatcher " + GetName() + " cannot connect to unknown slot " + target.slotName
                       + " for component " + target.targetName);
            // The types must be equal; arguments are not converted to suit a different slot.
            if (entry.type != type)
                VTHROW("The SignalDispatcher " + GetName() + " should connect to a slot " + typeText
                       + " for component " + target.targetName);
        }
        target.slotType = type;
        switch (type)
        {
        case DeclarativeUI::e_void_void: BindTarget<VoidSig>(index, target); break;
        case DeclarativeUI::e_void_int: BindTarget<IntSig>(index, target); break;
        case DeclarativeUI::e_void_int_int: BindTarget<IntIntSig>(index, target); break;
        case DeclarativeUI::e_void_string: BindTarget<StringSig>(index, target); break;
        case DeclarativeUI::e_void_string_int: BindTarget<StringIntSig>(index, target); break;
        case DeclarativeUI::e_void_double_int: BindTarget<DoubleIntSig>(index, target); break;
        default: break;
        }
    }
}

// ---- Calls ----

template <typename Sig, typename... Args>
void SignalDispatcher::Invoke(std::size_t index, Args&&... args)
{
    // Also what makes the modes with at most one child harmless when there is none: index 0 is
    // then out of range.
    if (index >= mTargets.size())
        return;
    using Signal = boost::signals2::signal<Sig>;
    // Another signature is skipped; a child that went has no connection left.
    if (const auto* signal = boost::any_cast<std::shared_ptr<Signal>>(&mTargets[index].output))
        (**signal)(std::forward<Args>(args)...);
}

template <typename Sig, typename... Args>
void SignalDispatcher::InvokeAll(Args&&... args)
{
    // Each child gets its own copy of the arguments; a child may call back into the dispatcher.
    for (std::size_t index = 0; index < mTargets.size(); ++index)
        Invoke<Sig>(index, args...);
}

// The index comes from the caller at run time, so a bad one is logged and dropped, whereas Invoke
// alone would ignore it silently.
template <typename Sig, typename... Args>
void SignalDispatcher::TransferToChild(std::int32_t index, Args&&... args)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mTargets.size())
    {
        VLOG(LogChannel::kGui, CLog::kError,
             "The SignalDispatcher " + GetName() + " doesnt have children index " + ActionXml::IntText(index));
        return;
    }
    Invoke<Sig>(static_cast<std::size_t>(index), std::forward<Args>(args)...);
}

// Looks up the incoming index in the arguments and returns the number there, or -1 for "send
// nothing". With "2,_,0", index 0 gives 2, index 1 gives -1 without a message, index 2 gives 0,
// and index 3 gives -1 with a logged error.
std::int32_t SignalDispatcher::Reindex(std::int32_t index) const
{
    // A negative index turns into a huge unsigned one, so the single comparison below covers both
    // ends; -1 is logged as 18446744073709551615.
    const auto position = static_cast<std::uint64_t>(static_cast<std::int64_t>(index));
    const bool known = position < mArguments.size();
    if (known && mArguments[position] == "_")
        return -1;
    if (!known || mTargets.empty())
    {
        VLOG(LogChannel::kGui, CLog::kError,
             "Index " + juce::String(static_cast<juce::uint64>(position)).toStdString()
                 + " out of range for SignalDispatcher " + GetName()
                 + (mMode == "ReindexInt1" ? " in Reindex_IdxFirst mode." : " in Reindex mode."));
        return -1;
    }
    return ActionXml::LeadingInt(mArguments[position]);
}

// The state vector holds the inputs followed by one extra cell for the last result sent. For "And"
// with two inputs, And_0(1) sends 0 because it is the first result, And_1(5) sends 1, And_1(3)
// sends nothing, and And_0(0) sends 0.
void SignalDispatcher::UpdateLogic(bool isAnd, std::size_t input, std::int32_t value)
{
    const std::size_t count = mLogicState.size() - 1;
    mLogicState[input] = value;
    bool result = isAnd;
    // An input counts as true when it is above 0, so negative values are false. The start value is
    // the neutral one: true for and, false for or.
    for (std::size_t i = 0; i < count; ++i)
        result = isAnd ? (result && mLogicState[i] > 0) : (result || mLogicState[i] > 0);
    std::int32_t& last = mLogicState[count];
    if (last != kNothingSent && (last > 0) == result)
        return;
    // Stored before the children are called, since a child may call an input again and that call
    // must compare with the new result.
    last = result ? 1 : 0;
    // The void modes signal when the result becomes true. A change to false is still recorded
    // above, so that the next rise signals again.
    if (mMode == "And" || mMode == "Or")
        InvokeAll<IntSig>(last);
    else if (result)
        InvokeAll<VoidSig>();
}

void SignalDispatcher::RegisterLogicSlots(const std::string& prefix, bool isAnd)
{
    // The inputs start as 0, hence false, including those meant to be fed through the "Not" slots,
    // until their first call.
    mLogicState.assign(static_cast<std::size_t>(mGeneratedSlots) + 1, 0);
    mLogicState.back() = kNothingSent;
    for (std::int32_t i = 0; i < mGeneratedSlots; ++i)
    {
        const auto input = static_cast<std::size_t>(i);
        const std::string index = ActionXml::IntText(i);
        // The plain and the "Not" slot write the same input cell, so the last call of either wins.
        // "Not" turns 0 into 1 and anything else, negatives included, into 0.
        RegisterSlot<IntSig>(prefix + "_" + index, [this, isAnd, input](int value) { UpdateLogic(isAnd, input, value); });
        RegisterSlot<IntSig>(prefix + "Not_" + index,
                             [this, isAnd, input](int value) { UpdateLogic(isAnd, input, value == 0 ? 1 : 0); });
    }
}

// Picks the group of modes, and each group returns once its slots exist. Children are bound before
// the slot is registered, so a slot that can be called already has its outputs.
void SignalDispatcher::CreateSlots()
{
    const std::string& m = mMode;
    if (m == "TransfertVoidToChildren" || m == "TransfertIntToChildren" || m == "TransfertStringToChildren")
    {
        CheckNoArguments();
        if (m == "TransfertVoidToChildren")
        {
            BindTargets(DeclarativeUI::e_void_void, "void(void)");
            RegisterSlot<IntSig>(m, [this](int index) { TransferToChild<VoidSig>(index); });
        }
        else if (m == "TransfertIntToChildren")
        {
            BindTargets(DeclarativeUI::e_void_int, "void(int)");
            // The index comes last in the incoming call and is used up here: a call with (7, 2)
            // sends 7 to child 2.
            RegisterSlot<IntIntSig>(m, [this](int value, int index) { TransferToChild<IntSig>(index, value); });
        }
        else
        {
            BindTargets(DeclarativeUI::e_void_string, "void(string)");
            RegisterSlot<StringIntSig>(
                m, [this](const std::string& text, int index) { TransferToChild<StringSig>(index, text); });
        }
        return;
    }
    // The reverse of the modes above: the slot that was called supplies the number. With three
    // generated slots, calling Void_AddIdx_2 sends 2 to the child. A count of 0 registers no slot
    // at all.
    if (m == "Void_AddIdx" || m == "String_AddIdx" || m == "Double_AddIdx")
    {
        CheckNoArguments();
        CheckAtMostOneChild();
        if (m == "Void_AddIdx")
            BindTargets(DeclarativeUI::e_void_int, "void(int)");
        else if (m == "String_AddIdx")
            BindTargets(DeclarativeUI::e_void_string_int, "void(string,int)");
        else
            BindTargets(DeclarativeUI::e_void_double_int, "void(double,int)");
        for (std::int32_t i = 0; i < mGeneratedSlots; ++i)
        {
            const std::string slot = m + "_" + ActionXml::IntText(i);
            // Without a child a call does nothing.
            if (m == "Void_AddIdx")
                RegisterSlot<VoidSig>(slot, [this, i] { Invoke<IntSig>(0, static_cast<int>(i)); });
            else if (m == "String_AddIdx")
                RegisterSlot<StringSig>(slot, [this, i](const std::string& text) {
                    // The number is captured by value, so each slot keeps its own.
                    Invoke<StringIntSig>(0, text, static_cast<int>(i));
                });
            else
                RegisterSlot<void(double)>(slot,
                                           [this, i](double value) { Invoke<DoubleIntSig>(0, value, static_cast<int>(i)); });
        }
        return;
    }
    // The same call goes to all children in their XML order, so no index is involved.
    if (m == "SignalAllVoid" || m == "SignalAllInt" || m == "SignalAllString")
    {
        CheckNoArguments();
        if (m == "SignalAllVoid")
        {
            BindTargets(DeclarativeUI::e_void_void, "void(void)");
            RegisterSlot<VoidSig>(m, [this] { InvokeAll<VoidSig>(); });
        }
        else if (m == "SignalAllInt")
        {
            BindTargets(DeclarativeUI::e_void_int, "void(int)");
            RegisterSlot<IntSig>(m, [this](int value) { InvokeAll<IntSig>(value); });
        }
        else
        {
            BindTargets(DeclarativeUI::e_void_string, "void(string)");
            RegisterSlot<StringSig>(m, [this](const std::string& text) { InvokeAll<StringSig>(text); });
        }
        return;
    }
    if (m == "And" || m == "AndVoid" || m == "Or" || m == "OrVoid")
    {
        CheckNoArguments();
        const bool isVoid = m == "AndVoid" || m == "OrVoid";
        // The void variants need children without arguments, and the others receive the result as
        // 0 or 1.
        BindTargets(isVoid ? DeclarativeUI::e_void_void : DeclarativeUI::e_void_int, isVoid ? "void(void)" : "void(int)");
        CheckCountRequired();
        const bool isAnd = m == "And" || m == "AndVoid";
        // The void modes share these prefixes: in mode "AndVoid" the slots are And_0 and AndNot_0,
        // not AndVoid_0.
        RegisterLogicSlots(isAnd ? "And" : "Or", isAnd);
        return;
    }
    if (m == "ReindexVoid" || m == "ReindexInt1" || m == "ReindexInt2" || m == "ReindexString")
    {
        CheckAtMostOneChild();
        CheckReindexArguments();
        if (m == "ReindexVoid")
        {
            BindTargets(DeclarativeUI::e_void_int, "void(int)");
            RegisterSlot<IntSig>(m, [this](int index) {
                // A negative result covers both "_" and a bad index; in either case the child is
                // not called.
                if (const std::int32_t mapped = Reindex(index); mapped >= 0)
                    Invoke<IntSig>(0, static_cast<int>(mapped));
            });
        }
        else if (m == "ReindexInt1")
        {
            BindTargets(DeclarativeUI::e_void_int_int, "void(int,int)");
            // The index is the first argument here: with "2,_,0", a call with (0, 9) sends (2, 9).
            RegisterSlot<IntIntSig>(m, [this](int index, int value) {
                if (const std::int32_t mapped = Reindex(index); mapped >= 0)
                    Invoke<IntIntSig>(0, static_cast<int>(mapped), value);
            });
        }
        else if (m == "ReindexInt2")
        {
            BindTargets(DeclarativeUI::e_void_int_int, "void(int,int)");
            // Here the index is the second argument: with the same list, (9, 0) sends (9, 2).
            RegisterSlot<IntIntSig>(m, [this](int value, int index) {
                if (const std::int32_t mapped = Reindex(index); mapped >= 0)
                    Invoke<IntIntSig>(0, value, static_cast<int>(mapped));
            });
        }
        else
        {
            BindTargets(DeclarativeUI::e_void_string_int, "void(string,int)");
            // The text passes through unchanged and the index alone is mapped.
            RegisterSlot<StringIntSig>(m, [this](const std::string& text, int index) {
                if (const std::int32_t mapped = Reindex(index); mapped >= 0)
                    Invoke<StringIntSig>(0, text, static_cast<int>(mapped));
            });
        }
        return;
    }
    // These modes discard the incoming values and use the call as a bare trigger for the one
    // child.
    if (m == "DropInt" || m == "DropIntInt" || m == "DropString")
    {
        CheckNoArguments();
        CheckExactlyOneChild();
        BindTargets(DeclarativeUI::e_void_void, "void()");
        CheckCountUnused();
        if (m == "DropInt")
            RegisterSlot<IntSig>(m, [this](int) { Invoke<VoidSig>(0); });
        else if (m == "DropIntInt")
            RegisterSlot<IntIntSig>(m, [this](int, int) { Invoke<VoidSig>(0); });
        else
            RegisterSlot<StringSig>(m, [this](const std::string&) { Invoke<VoidSig>(0); });
        return;
    }
    if (m == "DropStringInt")
    {
        // Neither the arguments nor the number of children are checked in this mode; without
        // children no slot is registered.
        BindTargets(DeclarativeUI::e_void_void, "void()");
        CheckCountUnused();
        // One registration per child under one name: the registry keeps the first.
        for (std::size_t index = 0; index < mTargets.size(); ++index)
            RegisterSlot<StringIntSig>(m, [this, index](const std::string&, int) { Invoke<VoidSig>(index); });
        return;
    }
    // Reached when no group above matched, so an unknown mode stops the build of the dispatcher
    // instead of leaving it without slots.
    VTHROW("The SignalDispatcher " + GetName() + " cannot handle slot " + m);
}

} // namespace Velquin::JuceVelquinLib

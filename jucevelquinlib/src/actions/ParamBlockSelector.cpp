/*
 * Makes a set of views show another block of parameters by shifting the parameter ids they are
 * bound to when a selector parameter changes. Create reads the blocks and hands the named
 * components, their descendants and actions to AddTarget, which records the block each bound entry
 * belongs to. Later UpdateViewFromModel reads the selector's index and SetBlockIndex moves all
 * targets by the distance from mCurrentIndex. Because moves are relative, mCurrentIndex must
 * always match the block the targets really stand on. Targets have to be added before
 * InitAfterAllGUILoaded, which connects the editors and makes the first move.
 */
#include "jucevelquinlib/src/actions/ParamBlockSelector.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;
using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::XmlBuildContext;

namespace {

std::string Aliased(const std::string& text, const XmlBuildContext& context)
{
    return ApplyStringAliases(text, context.mStringConstants);
}

// The descendants of `parent`, depth first in child order; an excluded name prunes its subtree.
void WalkChildren(juce::Component& parent, const std::vector<std::string>& excluded,
                  const std::function<void(juce::Component&)>& visit)
{
    for (int i = 0; i < parent.getNumChildComponents(); ++i)
    {
        juce::Component* child = parent.getChildComponent(i);
        if (std::find(excluded.begin(), excluded.end(), child->getName().toStdString()) != excluded.end())
            continue;
        visit(*child);
        WalkChildren(*child, excluded, visit);
    }
}

} // namespace

// The selector is created with its blocks before any target is read, since AddTarget sorts entries
// into those blocks. Components and actions are looked up by title in the context and so must
// already be known there. Any mismatch throws.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> ParamBlockSelector::Create(XmlNode* node,
                                                                                  const std::string& name,
                                                                                  XmlBuildContext& context)
{
    const std::int32_t s = ParamBlocks::ReadStartValue(node, context, name);
    std::vector<ParamBlocks::Block> blocks =
        ParamBlocks::ReadBlocks(ParamBlocks::StartParams(node), s, context, name);
    ParamBlocks::RequireBlocks(blocks, name);
    const DeclarativeUI::ParametersAttributes param(node, name, node->first_attribute("param"), context);
    if (param.id < 0)
        VTHROW(name + ": Param id not found " + param.name);
    auto selector = std::make_unique<ParamBlockSelector>(name, context.mBuilder, param.id, std::move(blocks));
    const std::int32_t maxBlock =
        DeclarativeUI::UIBuilderUtils::GetOptionalIntAttribute("max-block", node, nullptr, 0, context);
    // Only a positive max-block sets a limit: 8 allows indexes 0 to 7. Without one, no limit is
    // set here.
    if (maxBlock > 0)
        selector->SetMaxIndex(maxBlock - 1);

    for (XmlNode* child = node->first_node("smartcomponent"); child != nullptr;
         child = child->next_sibling("smartcomponent"))
    {
        const std::string componentName = Aliased(ActionXml::Required(child, "title"), context);
        SmartComponent* component = context.FindComponent(componentName);
        if (component == nullptr)
            VTHROW(name + ": smartcomponent " + componentName + " not found.");
        bool includeChildren = false;
        if (const XmlAttribute* include = child->first_attribute("include-children"))
            includeChildren = GetBoolAttributeWithConstants(include, "smartcomponent", context.mNumberConstants);
        // A component that is not a view itself is still accepted with include-children, where it
        // serves as a mere container for views.
        auto* view = dynamic_cast<IViewControlled*>(component);
        if (!includeChildren && view == nullptr)
            VTHROW(name + ": if include-children is false, smartcomponent \"" + componentName
                   + "\" must be a IViewControlled.");
        // The named component is added before its descendants and is not tested against the
        // exclude names, which apply only below it.
        if (view != nullptr)
            selector->AddTarget(componentName, view, component);
        std::vector<std::string> excluded;
        // The exclude attribute may be repeated on one element, each occurrence giving one name.
        for (const XmlAttribute* e = child->first_attribute("exclude"); e != nullptr; e = e->next_attribute("exclude"))
            excluded.push_back(Aliased(std::string(e->value(), e->value_size()), context));
        if (includeChildren)
            WalkChildren(*component, excluded, [&](juce::Component& descendant) {
                // Descendants that are not views are passed over, but the walk still goes into
                // their children. One that is a view without being a SmartComponent is added with
                // a null component and is not listened to.
                if (auto* controlled = dynamic_cast<IViewControlled*>(&descendant))
                    selector->AddTarget(descendant.getName().toStdString(), controlled,
                                        dynamic_cast<SmartComponent*>(&descendant));
            });
        else if (!excluded.empty())
            VTHROW(name + ": exclude is accepted only if include-children is true");
    }

    for (XmlNode* child = node->first_node("action"); child != nullptr; child = child->next_sibling("action"))
    {
        const std::string actionName = Aliased(ActionXml::Required(child, "title"), context);
        DeclarativeUI::ISmartComponentListener* action = context.FindAction(actionName);
        if (action == nullptr)
            VTHROW(name + ": action " + actionName + " not found.");
        auto* view = dynamic_cast<IViewControlled*>(action);
        if (view == nullptr)
            VTHROW(name + ": action \"" + actionName + "\" is not a IViewControlled.");
        if (child->first_attribute("include-children") != nullptr)
            VTHROW(name + ": include-children is not accepted on actions.");
        // An action has no component to pass, so its target is neither listened to nor matched
        // when a component is destroyed.
        selector->AddTarget(actionName, view, nullptr);
    }
    return selector;
}

ParamBlockSelector::ParamBlockSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                       std::int32_t selectorId, std::vector<ParamBlocks::Block> blocks)
    : ISmartComponentListener(name), IViewControlled(generator, selectorId, nullptr), mBlocks(std::move(blocks)),
      mListening(*this)
{
    // The id distance across all selectable blocks must fit in 32 bits, because SetBlockIndex
    // narrows its offsets to that width. The product is formed in 64 bits so that the test itself
    // cannot overflow: 8 values with a block size of 500 give 4000.
    const auto items = static_cast<std::int64_t>(GetParameterController(selectorId)->GetNbDiscreteValues());
    for (const ParamBlocks::Block& block : mBlocks)
        if (items * static_cast<std::int64_t>(block.size) > std::numeric_limits<std::int32_t>::max())
            VTHROW(name + ": Block size is way too big, there must be a problem in the parameters you gave.");
    RegisterSignal<void(int)>("BlockUpdating", &mBlockUpdating);
    RegisterSignal<void()>("BlockUpdated", &mBlockUpdated);
}

ParamBlockSelector::~ParamBlockSelector() = default;

// Makes a controller just to ask for its name and frees it on return. If none is created the name
// is empty, so the error texts that use it can still be built.
std::string ParamBlockSelector::ParamNameOf(std::int32_t id)
{
    const std::unique_ptr<IParameterController> controller(GetGenerator()->CreateParameterController(id, nullptr, this));
    return controller == nullptr ? std::string() : controller->GetName();
}

// Tells whether an id belongs to a real parameter: a temporary controller must be created for it
// and must have a name. SetBlockIndex relies on this to detect a move past the last parameter.
bool ParamBlockSelector::NamesParameter(std::int32_t id)
{
    if (id < 0)
        return false;
    const std::unique_ptr<IParameterController> controller(GetGenerator()->CreateParameterController(id, nullptr, this));
    return controller != nullptr && controller->HasName();
}

std::string ParamBlockSelector::BlockListText()
{
    std::string text;
    for (const ParamBlocks::Block& block : mBlocks)
    {
        if (!text.empty())
            text += "  or ";
        const auto start = static_cast<std::int32_t>(block.start);
        const auto end = static_cast<std::int32_t>(block.start + block.size);
        text += "between " + ParamNameOf(start) + " (id " + ActionXml::IntText(start) + ") and " + ParamNameOf(end)
                + " (id " + ActionXml::IntText(end) + ").\n";
    }
    return text;
}

// Sorts every entry of the view into one of the blocks and remembers the result by entry position,
// so the view must keep the number and order of its entries afterwards. The ranges tested are
// those of block 0, hence targets must be added before the first shift. A single entry outside all
// blocks throws, and the target is then not stored.
void ParamBlockSelector::AddTarget(const std::string& targetName, IViewControlled* view, SmartComponent* component)
{
    Target target{view, component, {}};
    for (std::size_t i = 0; i < view->GetEntries().size(); ++i)
    {
        const std::int32_t id = view->GetParamIdFromIdx(i);
        // As an unsigned number a negative id becomes huge and falls outside the block ranges; -1
        // turns into 4294967295.
        const auto u = static_cast<std::uint32_t>(id);
        std::size_t found = mBlocks.size();
        for (std::size_t b = 0; b < mBlocks.size(); ++b)
        {
            // Subtracting the start, rather than adding the size to it, avoids overflow at the top
            // of the range. With start 100 and size 5, ids 100 to 104 match and 105 does not.
            if (u < mBlocks[b].start || u - mBlocks[b].start >= mBlocks[b].size)
                continue;
            // The search goes on after a match so that a second one reveals overlapping blocks. An
            // entry in two blocks would have no single size to be shifted by.
            if (found != mBlocks.size())
                VTHROW(GetName() + ": blocks managed by the same param_block_selector can't overlap !");
            found = b;
        }
        if (found == mBlocks.size())
            VTHROW("ParamBlockSelector '" + GetName() + "': Bad parameter in target \"" + targetName + "\":\n  Got param "
                   + ParamNameOf(id) + " (id " + ActionXml::IntText(id) + ").\n  But expected a param " + BlockListText()
                   + "  You might want to add \"" + targetName
                   + "\" to the exclude list, or check the block-start-param attributes.\n");
        target.blockOfEntry.push_back(found);
    }
    // Listening lets onSmartComponentDestroyed drop the target before its view pointer is used
    // again.
    if (component != nullptr)
        mListening.Listen(component);
    mTargets.push_back(std::move(target));
}

void ParamBlockSelector::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId != GetParamIdFromIdx(std::size_t{0}))
        return;
    const std::int32_t index = GetParameterController(paramId)->GetDiscreteIndex();
    // Without a change of block nothing is shifted and no signal is sent.
    if (index == mCurrentIndex)
        return;
    // The unsigned comparison also refuses a negative index, as -1 becomes larger than any limit.
    // A negative mMaxIndex means that no limit applies.
    if (mMaxIndex >= 0 && static_cast<std::uint32_t>(index) > static_cast<std::uint32_t>(mMaxIndex))
        return;
    // The result is not needed: after a refusal mCurrentIndex is unchanged, so the next update
    // tries again.
    SetBlockIndex(index);
}

void ParamBlockSelector::InitAfterAllGUILoaded()
{
    // A multi-segment editor is told of every move, so that it does not echo its edited point's values into
    // the host while its entries change block one by one.
    for (const Target& target : mTargets)
        if (auto* editor = dynamic_cast<BasicMultiPointEnvelopEditor*>(target.component))
            if (!DeclarativeUI::SignalConnector(this, editor).Connect("BlockUpdating", "UpdatingParamBlock"))
                VTHROW("Cannot connect signal BlockUpdating from ParamBlockSelector to slot UpdatingParamBlock from "
                       "BasicMultiPointEnvelopEditor");
    // The selector parameter may already stand on another block when the interface is loaded. This
    // first move comes after the connections so that the editors are told of it too.
    UpdateViewFromModel(GetParamIdFromIdx(std::size_t{0}));
}

// Returns false, with no signal sent and nothing moved, if any target would land on an id that
// names no parameter.
bool ParamBlockSelector::SetBlockIndex(std::int32_t index)
{
    // The step counts blocks from the current one and may be negative. Going from block 1 to block
    // 3 gives a step of 2; with a block size of 5 an entry at id 107 moves by 10 to 117. Each
    // entry uses the size of its own block, so one view can mix blocks of different sizes.
    const std::int64_t step = static_cast<std::int64_t>(index) - mCurrentIndex;
    const auto offsetOf = [&](const Target& target, std::size_t entry) {
        return static_cast<std::int32_t>(step * mBlocks[target.blockOfEntry[entry]].size);
    };
    // Every new id is checked before anything moves: a block past the last parameter leaves all as it was.
    for (const Target& target : mTargets)
        for (std::size_t i = 0; i < target.blockOfEntry.size(); ++i)
        {
            // The sum is taken in 64 bits and its range tested before narrowing, so an overflow
            // cannot turn into a valid-looking id.
            const std::int64_t id = static_cast<std::int64_t>(target.view->GetEntries()[i].paramId) + offsetOf(target, i);
            if (id < 0 || id > std::numeric_limits<std::int32_t>::max() || !NamesParameter(static_cast<std::int32_t>(id)))
            {
                VLOG(LogChannel::kParam, CLog::kError, GetName(), ": block ", index,
                     " names no parameter for every target; the targets stay on block ", mCurrentIndex);
                return false;
            }
        }
    // Sent before the first shift and matched by the 0 afterwards, so that listeners can hold back
    // while the entries are partly on the old and partly on the new block.
    mBlockUpdating(1);
    for (const Target& target : mTargets)
        target.view->ShiftParamIds([&](std::size_t entry) { return offsetOf(target, entry); });
    // Set before the closing signals, so a listener that triggers UpdateViewFromModel from them
    // finds the index already current and causes no second shift.
    mCurrentIndex = index;
    mBlockUpdating(0);
    mBlockUpdated();
    return true;
}

// Removes every target recorded for the component, since its view pointer belongs to the same
// object and must not be shifted after this.
void ParamBlockSelector::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    mTargets.erase(std::remove_if(mTargets.begin(), mTargets.end(),
                                  [component](const Target& t) { return t.component == component; }),
                   mTargets.end());
}

} // namespace Velquin::JuceVelquinLib

/*
 * Runs a two-click copy and paste over a row of icons, keeping the choice in parameters. The first
 * click selects the source, fires "TrigCopy" and enters paste mode; a later click selects the
 * destination, opens an undo transaction and fires "TrigPaste". The copying itself is left to
 * whoever receives these signals, and that receiver must call the "PasteDone" slot, which closes
 * the transaction and returns to copy mode. The parameter list is positional: the selection, then
 * the icons' selected flags, then link flags after nb-components places. Linked icons are marked
 * together when one of them is the destination.
 */
#include "jucevelquinlib/src/actions/CopySelector.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"
#include "jucevelquinlib/src/widgets/CopyIcon.h"

#include <algorithm>
#include <exception>

namespace Velquin::JuceVelquinLib {

namespace {

constexpr char kTag[] = "[Copy Selector] ";

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> CopySelector::Create(XmlNode* node, const std::string& name,
                                                                            DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    std::vector<std::int32_t> ids = params.ids;
    // A single parameter given by id is treated as a list of one.
    if (ids.empty() && params.id != -1)
        ids.push_back(params.id);
    const std::int32_t count = ActionXml::LeadingInt(ActionXml::Text(node, "nb-components", "6"));
    if (count < 0)
        VTHROW(std::string(kTag) + "nb-components must not be negative");
    const bool showOnCopy = ActionXml::Text(node, "show-on-copy") == "1";

    std::vector<XmlNode*> components;
    for (XmlNode* child = node->first_node("component"); child != nullptr; child = child->next_sibling("component"))
        components.push_back(child);
    // The selection, one selected flag per icon and at most one link flag per component: any other count
    // would be read past the list or leave icons without their flag.
    const std::size_t least = 1 + components.size();
    // With nb-components 6 and two icons, 3 to 13 parameters are accepted.
    const std::size_t most = 1 + 2 * static_cast<std::size_t>(count);
    if (ids.size() < least || ids.size() > most)
        VTHROW(std::string(kTag) + name + ": param holds " + ActionXml::IntText(static_cast<std::int64_t>(ids.size()))
               + " parameters; it needs from " + ActionXml::IntText(static_cast<std::int64_t>(least)) + " to "
               + ActionXml::IntText(static_cast<std::int64_t>(most)));

    auto selector = std::make_unique<CopySelector>(name, context.mBuilder, context.mBuilder->GetPresetManager(), ids,
                                                   static_cast<std::uint64_t>(count), showOnCopy);
    selector->SetTransactionName(ActionXml::Text(node, "transaction_name"));
    const XmlAttribute* copy = node->first_attribute("copy-text");
    const XmlAttribute* copied = node->first_attribute("copied-text");
    const XmlAttribute* paste = node->first_attribute("paste-text");
    // The texts are used as a set: if one of the three is missing, the icons keep their own.
    if (copy != nullptr && copied != nullptr && paste != nullptr)
        selector->SetTexts({copy->value(), copied->value(), paste->value()});
    for (XmlNode* child : components)
    {
        const XmlAttribute* attribute = child->first_attribute("name");
        if (attribute == nullptr)
            VTHROW(std::string(kTag) + "A component has no name.");
        const std::string componentName(attribute->value(), attribute->value_size());
        DeclarativeUI::SmartComponent* component = context.FindComponent(componentName);
        if (component == nullptr)
            VTHROW(std::string(kTag) + "Component " + componentName + " does not exist.");
        auto* icon = dynamic_cast<CopyIcon*>(component);
        if (icon == nullptr)
            VTHROW(std::string(kTag) + "Component " + componentName + " is not an CopyIcon.");
        selector->AddIcon(icon);
    }
    return selector;
}

CopySelector::CopySelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           IPresetManager* presets, const std::vector<std::int32_t>& ids, std::uint64_t nbComponents,
                           bool showOnCopy)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mIds(ids), mNbComponents(nbComponents),
      mLinkBits(nbComponents, false), mShowOnCopy(showOnCopy), mPresets(presets), mListening(*this)
{
    RegisterSignal<void()>("TrigCopy", &mTrigCopy);
    RegisterSignal<void()>("TrigPaste", &mTrigPaste);
    RegisterSlot<void()>("PasteDone", [this] { PasteDone(); });
}

CopySelector::~CopySelector()
{
    // An editor closed mid-paste: later edits must not join this paste's step.
    CloseTransaction();
}

void CopySelector::AddIcon(CopyIcon* icon)
{
    // The order of adding matters: the icon at place i of this list owns the flag at position i +
    // 1 of mIds.
    mIcons.push_back(icon);
    mListening.Listen(icon);
    if (mHasTexts)
        icon->SetText(mTexts.copy);
}

void CopySelector::Write(std::size_t position, float value)
{
    if (position < mIds.size())
        ParamWrites::WriteValue(*this, mIds[position], value, true);
}

void CopySelector::SelectIcon(std::uint64_t k)
{
    const std::int32_t n = GetParameterController(mIds[0])->GetNbDiscreteValues();
    // Normalises the index to 0..1: with 7 discrete values, icon 3 is written as 3 / 6 = 0.5. One
    // value or fewer would divide by zero or less, so 0 is written.
    Write(0, n - 1 > 0 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f);
    mCurrentIndex = k;
    const std::size_t icons = mIcons.size();
    // Links count in paste mode alone, as the source of a copy is a single icon. An index of 0
    // means no selection and clears the flags of all icons in the loop below.
    const bool linked = mMode == kPasteMode && k >= 1 && GetLinkBit(k - 1);
    for (std::size_t i = 1; i <= icons; ++i)
    {
        const bool selected = linked ? GetLinkBit(i - 1) : i == k;
        Write(i, selected ? 1.0f : 0.0f);
    }
}

void CopySelector::UpdateIcons()
{
    for (CopyIcon* icon : mIcons)
    {
        icon->SetMode(mMode);
        if (mHasTexts)
        {
            // In paste mode the current icon shows the "copied" text and the others offer to
            // paste.
            if (mMode == kCopyMode)
                icon->SetText(mTexts.copy);
            else
                icon->SetText(static_cast<std::uint64_t>(icon->GetIndex()) == mCurrentIndex ? mTexts.copied
                                                                                             : mTexts.paste);
        }
        icon->repaint();
    }
}

void CopySelector::OpenTransaction(std::int32_t destination)
{
    // A second destination before "PasteDone" stays in the transaction this selector opened.
    if (mOpenUndo != nullptr)
        return;
    IUndoSystem* undo = mPresets != nullptr ? mPresets->GetUndoSystem() : nullptr;
    // A transaction someone else opened is joined but not recorded in mOpenUndo, so
    // CloseTransaction leaves its end to its owner.
    if (undo == nullptr || undo->IsTransactionOpen())
        return;
    std::string name = mTransactionName.empty() ? GetName() : mTransactionName;
    // The first '@' of a configured name becomes the destination index: "Paste to @" with 3 reads
    // "Paste to 3". The fallback name is used as it is.
    if (const std::size_t at = name.find('@'); at != std::string::npos && !mTransactionName.empty())
        name.replace(at, 1, ActionXml::IntText(destination));
    undo->BeginTransaction(name, true);
    mOpenUndo = undo;
}

void CopySelector::CloseTransaction()
{
    IUndoSystem* undo = mOpenUndo;
    // Cleared before the call below, so that a failing end is not tried again.
    mOpenUndo = nullptr;
    if (undo == nullptr)
        return;
    // The destructor comes through here too, and an exception leaving it would terminate the
    // program.
    try
    {
        undo->EndTransaction(false);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, kTag, GetName(), ": closing the paste's transaction failed: ", e.what());
    }
}

void CopySelector::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    auto* icon = dynamic_cast<CopyIcon*>(component);
    if (icon == nullptr || std::find(mIcons.begin(), mIcons.end(), icon) == mIcons.end())
        return;
    const std::int32_t index = icon->GetIndex();
    // Selecting comes before the signals, so that their receivers find the clicked icon in the
    // parameters. A negative index is raised to 0, as the unsigned cast would turn it into a huge
    // number.
    SelectIcon(static_cast<std::uint64_t>(std::max(0, index)));
    if (mMode == kCopyMode)
    {
        mTrigCopy();
        mMode = kPasteMode;
        if (mShowOnCopy)
            for (CopyIcon* each : mIcons)
                each->setVisible(true);
        icon->StartHighlight();
        UpdateIcons();
        return;
    }
    // Opened after the selection is written, which keeps that write out of the transaction opened
    // here.
    OpenTransaction(index);
    mTrigPaste();
}

void CopySelector::PasteDone()
{
    // Closing first keeps the selection reset in FinishPaste out of the paste's undo step.
    CloseTransaction();
    FinishPaste();
}

void CopySelector::FinishPaste()
{
    // Taken now because SelectIcon(0) below overwrites mCurrentIndex.
    const std::uint64_t k = mCurrentIndex;
    const bool linked = k >= 1 && GetLinkBit(k - 1);
    for (std::size_t i = 0; i < mIcons.size(); ++i)
    {
        const bool highlighted = linked ? GetLinkBit(i) : i + 1 == k;
        if (highlighted)
            mIcons[i]->StartHighlight();
        else if (mShowOnCopy && mIcons[i]->GetStatus() != CopyIcon::kShownStatus)
            mIcons[i]->setVisible(false);
    }
    // The mode changes before the two calls below, since both read it: the flags are cleared
    // without links and the icons get their copy text back.
    mMode = kCopyMode;
    SelectIcon(0);
    UpdateIcons();
}

void CopySelector::UpdateViewFromModel(std::int32_t paramId)
{
    const auto found = std::find(mIds.begin(), mIds.end(), paramId);
    if (found == mIds.end())
        return;
    const auto p = static_cast<std::uint64_t>(found - mIds.begin());
    // Changes to the selection and the selected flags are ignored here, as this class writes those
    // itself. With nb-components 6, position 7 is link bit 0 and position 12 is link bit 5.
    if (p <= mNbComponents)
        return;
    const std::uint64_t bit = p - mNbComponents - 1;
    if (bit < mLinkBits.size())
        mLinkBits[bit] = GetParameterController(paramId)->GetValue() > 0.0f;
}

void CopySelector::onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component)
{
    mListening.Forget(component);
    mIcons.clear();
}

} // namespace Velquin::JuceVelquinLib

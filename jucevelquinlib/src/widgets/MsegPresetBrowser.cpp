/*
 * Pages a row of preset buttons through a smaller set of slot components and loads the clicked
 * preset into the chosen envelope. Children are found by name at load, checked against the linked
 * preset manager once the GUI is complete, and then laid out from mFirstVisible, the index of the
 * first preset on the page. Clicks either move that index or go through LoadPreset, which wraps
 * the load in an undo transaction, and LoadPresetInto, which announces success or shows the error.
 * The manager must be linked before InitAfterAllGUILoaded runs.
 */
#include "jucevelquinlib/src/widgets/MsegPresetBrowser.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IUndoSystem.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kPresetLoadedSignal[] = "PresetLoaded";
constexpr char kMessagePopupName[] = "MessagePopup";
constexpr char kTransactionName[] = "MSEG Envelope : Preset Load";

std::string NumberText(std::size_t n)
{
    return juce::String(static_cast<juce::uint64>(n)).toStdString();
}

// Children B + kind + 1, 2, ... up to the first missing one.
std::vector<SmartComponent*> NumberedChildren(SmartComponent& owner, const std::string& prefix)
{
    std::vector<SmartComponent*> children;
    // The next number is the count so far plus one, so children numbered 1, 2 and 4 give two
    // entries.
    while (SmartComponent* child = owner.GetChildByName(prefix + NumberText(children.size() + 1), false))
        children.push_back(child);
    return children;
}

} // namespace

MsegPresetBrowser::MsegPresetBrowser(const std::string& name, UIBuilder* builder, std::int32_t paramId)
    : SmartComponent(name), IViewControlled(builder, paramId, this), ISmartComponentListener(name), mBuilder(builder)
{
    RegisterSignal<void()>(kPresetLoadedSignal, &mPresetLoaded);
}

MsegPresetBrowser::~MsegPresetBrowser()
{
    mSlots.clear();
    // The listeners are removed before the base class is destroyed, so that a button going away
    // later does not call back into an object whose derived part is gone.
    ForgetChildren();
    ClearEntries();
}

MsegPresetBrowser* MsegPresetBrowser::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // Held by a unique_ptr so that an exception while the step is read frees the browser; release
    // hands it to the caller.
    std::unique_ptr<MsegPresetBrowser> browser(new MsegPresetBrowser(name, context.mBuilder, parameters.id));
    if (const XmlAttribute* step = node->first_attribute("scroll-step"))
    {
        const std::int64_t value = ParseLeadingInteger(std::string(step->value(), step->value_size()));
        // A step below one would never move, or wrap round the unsigned page arithmetic.
        browser->mScrollStep = value < 1 ? 1 : static_cast<std::uint64_t>(value);
    }
    return browser.release();
}

// Drops the listeners together with the pointers. A second call finds nothing left to do, so both
// the destructor and the destruction callback can use it. The slots stay, as they carry no
// listener.
void MsegPresetBrowser::ForgetChildren()
{
    for (SmartComponent* button : mPresetButtons)
        button->RemoveListener(this);
    if (mLeft != nullptr)
        mLeft->RemoveListener(this);
    if (mRight != nullptr)
        mRight->RemoveListener(this);
    mPresetButtons.clear();
    mLeft = nullptr;
    mRight = nullptr;
}

void MsegPresetBrowser::UpdateAfterChildrenLoading()
{
    // The names derive from the browser's own: "B" expects B_ScrollLeft, B_ScrollRight, B_Slot1
    // onwards and B_Preset1 onwards. A missing scroll button throws; the number of preset buttons
    // is checked later, against the manager.
    const std::string name = getName().toStdString();
    mLeft = GetChildByName(name + "_ScrollLeft", false);
    if (mLeft == nullptr)
        VTHROW("Mseg Preset Browser : No left scroll button defined");
    mLeft->AddListener(this);
    mRight = GetChildByName(name + "_ScrollRight", false);
    if (mRight == nullptr)
        VTHROW("Mseg Preset Browser : No right scroll button defined");
    mRight->AddListener(this);
    mSlots = NumberedChildren(*this, name + "_Slot");
    mPresetButtons = NumberedChildren(*this, name + "_Preset");
    for (SmartComponent* button : mPresetButtons)
        button->AddListener(this);
}

void MsegPresetBrowser::InitAfterAllGUILoaded(juce::Component* root)
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        VTHROW("Mseg Preset Browser : no manager linked.");
    // Button i loads factory preset i, so a differing count would leave a button without a preset
    // or a preset without a button.
    if (manager->GetFactoryPresets().size() != mPresetButtons.size())
        VTHROW("Mseg Preset Browser : Number of buttons and presets don't match.");
    auto* rootComponent = dynamic_cast<SmartComponent*>(root);
    mMessagePopup = rootComponent != nullptr
                        ? dynamic_cast<MessagePopup*>(rootComponent->GetChildByName(kMessagePopupName, true))
                        : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kMessagePopupName + " not found");
    // Sets mTarget before the first click can use it.
    UpdateViewFromModel(-1);
    UpdateVisiblePresets();
}

void MsegPresetBrowser::UpdateVisiblePresets()
{
    const std::uint64_t slots = mSlots.size();
    const std::uint64_t presets = mPresetButtons.size();
    for (std::uint64_t i = 0; i < presets; ++i)
    {
        SmartComponent* button = mPresetButtons[i];
        // The first test also guards the subtraction, which is unsigned and would wrap for presets
        // before the page. With mFirstVisible 2, three slots and six presets, presets 2, 3 and 4
        // take slots 0, 1 and 2, and the right button stays enabled.
        if (i >= mFirstVisible && i - mFirstVisible < slots)
        {
            button->setVisible(true);
            button->toFront(false);
            button->setBounds(mSlots[i - mFirstVisible]->getBounds());
        }
        else
        {
            button->setVisible(false);
            button->toBack();
        }
    }
    if (mLeft != nullptr)
        mLeft->setEnabled(mFirstVisible != 0);
    // Presets that fit in the slots leave nothing to the right.
    if (mRight != nullptr)
        mRight->setEnabled(mFirstVisible + slots < presets);
}

void MsegPresetBrowser::UpdateChildrenBounds()
{
    // The base call comes first because the preset buttons copy their bounds from the slots. The
    // check skips the layout before the children are known and after they have been forgotten.
    SmartComponent::UpdateChildrenBounds();
    if (!mSlots.empty() && !mPresetButtons.empty() && mLeft != nullptr && mRight != nullptr)
        UpdateVisiblePresets();
}

void MsegPresetBrowser::UpdateViewFromModel(std::int32_t paramId)
{
    // No target parameter bound: no envelope is chosen, and a load says so.
    IParameterController* controller = GetParameterController(paramId);
    // Item 0 of the parameter means no envelope and gives -1, the same as an unbound parameter;
    // item 1 gives target 0.
    mTarget = controller != nullptr ? static_cast<std::int64_t>(controller->GetDiscreteIndex()) - 1 : -1;
}

void MsegPresetBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // After ForgetChildren the scroll pointers are null, and a null component would match mLeft
    // below.
    if (component == nullptr)
        return;
    const std::uint64_t slots = mSlots.size();
    const std::uint64_t presets = mPresetButtons.size();
    if (component == mLeft)
    {
        if (mFirstVisible == 0)
            return;
        // Compares before subtracting, as the index is unsigned: from 5 with step 2 the page moves
        // to 3, from 2 with step 5 it stops at 0.
        mFirstVisible = mScrollStep < mFirstVisible ? mFirstVisible - mScrollStep : 0;
        UpdateVisiblePresets();
        return;
    }
    if (component == mRight)
    {
        if (mFirstVisible + slots >= presets)
            return;
        // The last page stays full: ten presets, four slots and step 4 go from 4 to 6, not 8. The
        // difference cannot wrap, because the check above has returned unless there are more
        // presets than slots.
        mFirstVisible = std::min(presets - slots, mFirstVisible + mScrollStep);
        UpdateVisiblePresets();
        return;
    }
    const auto found = std::find(mPresetButtons.begin(), mPresetButtons.end(), component);
    // The button's position in the list is the preset's index in the manager.
    if (found != mPresetButtons.end())
        LoadPreset(static_cast<std::size_t>(found - mPresetButtons.begin()));
}

void MsegPresetBrowser::LoadPreset(std::size_t index)
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return;
    IPresetManager* presets = mBuilder != nullptr ? mBuilder->GetPresetManager() : nullptr;
    IUndoSystem* undo = presets != nullptr ? presets->GetUndoSystem() : nullptr;
    // Inside another open transaction (a macro action) the load is part of that one.
    const bool recording = undo != nullptr && !undo->IsTransactionOpen();
    if (recording)
        undo->BeginTransaction(kTransactionName, false);
    try
    {
        LoadPresetInto(*manager, index, recording ? undo : nullptr);
    }
    catch (const std::exception& e)
    {
        // Out of a click it would end the editor; the transaction still closes, or every later edit joins it.
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": preset load ignored: ", e.what());
    }
    if (recording)
        undo->EndTransaction(true);
}

void MsegPresetBrowser::LoadPresetInto(LocalPresetManager& manager, std::size_t index, IUndoSystem* undo)
{
    // Without a chosen envelope mTarget is -1, which the cast turns into the largest size_t value.
    // A false return leads to the popup below.
    if (manager.LoadPreset(static_cast<std::int64_t>(index), static_cast<std::size_t>(mTarget)))
    {
        if (undo != nullptr)
        {
            // Recorded after the values, so undo and redo announce the shape once it is in place; the
            // history outlives the editor.
            juce::Component::SafePointer<MsegPresetBrowser> self(this);
            // One function serves both undo and redo, since either only has to announce that the
            // shape changed. The SafePointer turns null once the browser is deleted, and the step
            // then does nothing but still reports success.
            const auto announce = [self] {
                if (self != nullptr)
                    self->mPresetLoaded();
                return true;
            };
            undo->AddLambdaChange(announce, announce, std::string());
        }
        // Announces the load itself, whether or not an undo step was recorded.
        mPresetLoaded();
    }
    else if (mMessagePopup != nullptr)
    {
        // A refused load is not an exception: the manager's text goes to the user, and LoadPreset
        // still closes its transaction.
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Error");
        mMessagePopup->SetMessage(manager.GetErrorText());
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true);
        mMessagePopup->Show(std::string());
    }
}

// Only the scroll and preset buttons report here, as the slots have no listener. The emptied
// button list then makes UpdateChildrenBounds skip the page layout.
void MsegPresetBrowser::onSmartComponentDestroyed(SmartComponent*)
{
    // Whichever child goes first, the page is never laid out again and no other child is touched.
    ForgetChildren();
}

} // namespace Velquin::JuceVelquinLib

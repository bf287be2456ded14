/*
 * Ties a selectable list of items to one selection parameter and one to three groups of
 * per-partial parameters. User picks go from the list through SetLastActive into the parameters,
 * inside one undo transaction; parameter changes come back through UpdateViewFromModel, which
 * redraws the items concerned. UpdateItem is the one place that derives an item's status and look,
 * so hovering, notifications and the end of a blink all lead to it. The items must be loaded, and
 * their colours saved, before the initial selection is made. A timer shared by all items runs the
 * blinking.
 */
#include "jucevelquinlib/src/widgets/PartialSelector.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/actions/ComponentFlasher.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/SelectorAttributes.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

std::string Number(std::int64_t value)
{
    return FormatNumber(static_cast<double>(value), NumberFormat::kFixed, 0);
}

} // namespace

PartialSelector* PartialSelector::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* attr) { return UIBuilderUtils::GetAttribute(attr, node, style); };
    // The length is passed on because a parsed attribute value need not end in a null character.
    const auto text = [&](const XmlAttribute* a) {
        return ApplyStringAliases(std::string(a->value(), a->value_size()), context.mStringConstants);
    };
    const auto flag = [&](const char* attr, const XmlNode* from, bool byDefault = false) {
        return UIBuilderUtils::GetBoolAttributeWithMax(attr, node, from, byDefault, context);
    };
    const ParametersAttributes parameters(node, name, context);
    PartialSelectorLooks looks;
    std::int32_t partials = kMaxPartials;
    if (const XmlAttribute* a = attribute("nb-partial"))
        partials = SelectorAttributes::LeadingInt(*a);
    looks.usesAlphas = flag("uses-alphas", style);
    looks.flashPartial = flag("flash-partial", style);
    // The image path alone decides the mode: with it the looks are file suffixes and the colour
    // attributes are not read, without it they are colours.
    if (const XmlAttribute* path = attribute("partial-img-path"))
    {
        looks.imageMode = true;
        looks.imagePath = text(path);
        const XmlAttribute* suffix = attribute("partial-default-img");
        // Required in image mode, because the three other suffixes fall back on it.
        if (suffix == nullptr)
            VTHROW("Partial Editor - Missing default image suffix");
        looks.defaultSuffix = text(suffix);
        const auto orDefault = [&](const char* attr) {
            const XmlAttribute* a = attribute(attr);
            return a != nullptr ? text(a) : looks.defaultSuffix;
        };
        looks.selectedSuffix = orDefault("partial-selected-img");
        looks.disabledSuffix = orDefault("partial-disabled-img");
        looks.activeSuffix = orDefault("partial-active-img");
    }
    else
    {
        const auto colour = [&](const char* attr) {
            const XmlAttribute* a = attribute(attr);
            // An absent colour becomes fully transparent, so the item shows what lies behind it.
            return a != nullptr ? AColour::GetColourFromAttribute(a, context) : juce::Colour(0x00000000u);
        };
        looks.selectedColour = colour("partial-selected-color");
        looks.defaultColour = colour("partial-default-color");
        looks.activeColour = colour("partial-active-color");
        looks.hoverColour = colour("partial-hover-color");
    }
    // Held by a unique_ptr while the settings below are applied, so a throw on the way frees the
    // selector.
    auto selector = std::make_unique<PartialSelector>(name, context.mBuilder, BoundIds(parameters), partials, looks);
    // The list's own defaults.
    selector->SetAllowEmptySelection(flag("allow-empty-selection", style, true));
    // Unlike the neighbouring flags, this one is read without the style node, so setting it in the
    // predefined style has no effect here.
    selector->SetAllowMultipleSelection(flag("allow-multiple-selection", nullptr, true));
    selector->SetKeepSelectionOrder(flag("multi-select-order", style));
    // Without a builder there is no undo source; SetLastActive then writes its parameters with no
    // transaction around them.
    selector->SetUndoSource(context.mBuilder != nullptr ? context.mBuilder->GetPresetManager() : nullptr);
    return selector.release();
}

// The group starts are computed before the body can reject a bad count, so a negative one is
// raised to 0 first; cast directly to size_t it would wrap to a huge number. The entries are laid
// out as selection, on values, disable values, exclusive values. With 8 partials the selection is
// entry 0, the on values are 1 to 8, the second group starts at 9 and the third at 17.
PartialSelector::PartialSelector(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<std::int32_t>& ids, std::int32_t partials,
                                 const PartialSelectorLooks& looks)
    : SCList(name, true), IViewControlled(generator, ids, this),
      mSecondGroupStart(static_cast<std::size_t>(std::max(partials, 0)) + 1),
      mThirdGroupStart(2 * static_cast<std::size_t>(std::max(partials, 0)) + 1), mLooks(looks), mPartials(partials)
{
    // The blink counters and the saved colours cover 12 items; the groups are read by partial.
    if (partials < 1 || partials > kMaxPartials)
        VTHROW("PartialSelector " + name + ": nb-partial must be from 1 to " + Number(kMaxPartials) + ", not "
               + Number(partials));
    const auto n = static_cast<std::size_t>(partials);
    // With 8 partials, 9, 17 or 25 ids pass. A partly filled group is refused, since each later
    // group is found by its offset alone.
    if (ids.size() != n + 1 && ids.size() != 2 * n + 1 && ids.size() != 3 * n + 1)
        VTHROW("PartialSelector " + name + ": param holds " + Number(static_cast<std::int64_t>(ids.size()))
               + " parameters; it needs the selection and whole groups of " + Number(partials) + " ("
               + Number(partials + 1) + ", " + Number(2 * partials + 1) + " or " + Number(3 * partials + 1) + ")");
    if (mLooks.usesAlphas)
    {
        // Placeholders only: the items do not exist yet, and their real colours are saved once the
        // children are loaded.
        mSavedForeground.assign(n, juce::Colour(0x00000000u));
        mSavedBackground.assign(n, juce::Colour(0x00000000u));
    }
    mStatuses.assign(n, kNormal);
    RegisterSignal<void(int, int)>("PartialSelect_ItemStatus", &mItemStatus);
    RegisterSignal<void(int)>("PartialSelect_LastActiveSignal", &mLastActiveSignal);
    RegisterSlot<void(const std::string&, int)>("PartialSelect_LastActive",
                                                [this](const std::string&, int item) { SetLastActive(item); });
    RegisterSlot<void(int, int)>("PartialSelect_UpdateItemStatus", [this](int item, int) { UpdateItem(item); });
    RegisterSlot<void()>("PartialSelect_SendAllStatus", [this] {
        // Lets a follower that connects late ask for the status of every item; each update sends
        // its signal again, even if nothing changed.
        for (int i = 0; i < mPartials; ++i)
            UpdateItem(i);
    });
    RegisterSlot<void(int)>("PartialSelect_Blink", [this](int item) { Blink(item); });
    RegisterSlot<void()>("PartialSelect_BlinkActive", [this] { BlinkActive(); });
}

PartialSelector::~PartialSelector()
{
    // The flasher writes the items' colours: it goes before the timer, the binding and the list.
    mFlasher.reset();
    stopTimer();
}

// Gives null for an index past the bound entries, so callers can ask for a parameter that is not
// there.
IParameterController* PartialSelector::Entry(std::size_t index)
{
    auto& entries = GetEntries();
    return index < entries.size() ? entries[index].controller.get() : nullptr;
}

// A missing parameter reads as 0, which the callers take as off.
float PartialSelector::ValueAt(std::size_t index)
{
    IParameterController* controller = Entry(index);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

// Discrete index 0 means no partial, so index 3 is item 2. With nothing selected, or no
// controller, the result is -1.
std::int32_t PartialSelector::SelectedPartial()
{
    IParameterController* selection = Entry(0);
    return selection != nullptr ? selection->GetDiscreteIndex() - 1 : -1;
}

// Returns -1 for an item out of range, which cannot be mistaken for a stored status.
std::int32_t PartialSelector::GetStatus(int item) const
{
    return item >= 0 && item < static_cast<int>(mStatuses.size()) ? mStatuses[static_cast<std::size_t>(item)] : -1;
}

// The blink time left in milliseconds; 0 or less means the item is not blinking.
int PartialSelector::GetBlinkCounter(int item) const
{
    return item >= 0 && item < kMaxPartials ? mBlinkCounters[static_cast<std::size_t>(item)] : 0;
}

int PartialSelector::ItemOf(const SmartComponent* component) const
{
    const std::vector<Item>& items = GetItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].component == component)
            return static_cast<int>(i);
    return -1;
}

// Does not check the item's range, so callers must. File names count from 1: item 0 loads "1",
// then the suffix and ".png".
void PartialSelector::SetItemImage(int item, const std::string& suffix)
{
    SmartComponent* component = GetItems()[static_cast<std::size_t>(item)].component;
    if (component == nullptr)
        return;
    // A missing file is no error: the item simply shows no image.
    component->AddImage(kBgImageKey, mLooks.imagePath + "/" + Number(item + 1) + suffix + ".png", false);
}

// Derives the look afresh from the parameters, with a fixed precedence: selected, then on, then
// available (with or without hover), then disabled. Out-of-range items are ignored, so callers may
// pass -1 from SelectedPartial directly.
void PartialSelector::UpdateItem(int item)
{
    if (item < 0 || item >= static_cast<int>(GetItems().size()) || item >= mPartials)
        return;
    SmartComponent* component = GetItems()[static_cast<std::size_t>(item)].component;
    if (component == nullptr)
        return;
    const auto i = static_cast<std::size_t>(item);
    const auto n = static_cast<std::size_t>(mPartials);
    const std::size_t entries = GetEntries().size();
    const bool on = ValueAt(1 + i) != 0.0f;
    // A group that is not bound reads as 0 here, so without the extra groups no partial is
    // disabled.
    const float disable = entries > mSecondGroupStart ? ValueAt(n + 1 + i) : 0.0f;
    const float exclusive = entries > mThirdGroupStart ? ValueAt(2 * n + 1 + i) : 0.0f;
    const bool selected = item == SelectedPartial();

    juce::Colour colour = mLooks.defaultColour;
    std::string suffix = mLooks.defaultSuffix;
    if (mLooks.usesAlphas && !selected)
    {
        // Takes back the gradient and foreground that a selected item was given, or the old
        // selection would stay visible.
        component->SetAttribute("fg-gradient", AttributeValue(false));
        component->SetForegroundFill(juce::Colours::transparentWhite);
    }
    std::int32_t status = kNormal;
    if (selected)
    {
        status = kSelected;
        if (mLooks.usesAlphas)
        {
            // With alphas the selection is shown by the item's own foreground, faded in a
            // gradient, while background colour and image suffix keep their defaults.
            const juce::Colour saved = mSavedForeground[i];
            component->SetForegroundFill(saved);
            component->SetAttribute("fg-gradient", AttributeValue(true));
            component->SetAttribute("gradient-direction", AttributeValue(std::int32_t{1}));
            component->SetAttribute("grad-down", AttributeValue(true));
            // Three quarters of the saved opacity: an alpha of 200 gives 150, and 255 gives 191.
            const auto alpha = std::min(255, static_cast<int>(std::lround(saved.getAlpha() * 0.75)));
            component->SetAttribute("gradient-color", AttributeValue(saved.withAlpha(static_cast<std::uint8_t>(alpha))));
            component->SetAttribute("gradient-size", AttributeValue(1.0));
            component->SetAttribute("grad-invert-hover", AttributeValue(false));
        }
        else
        {
            colour = mLooks.activeColour;
            suffix = mLooks.activeSuffix;
        }
    }
    else if (on)
    {
        status = kOn;
        colour = mLooks.usesAlphas ? mSavedBackground[i] : mLooks.selectedColour;
        suffix = mLooks.selectedSuffix;
    }
    else if (exclusive != 0.0f || (!mExclusiveSet && disable == 0.0f))
    {
        // Reached when this partial's exclusive value is set, or when none is set and its disable
        // value is 0. An exclusive value therefore overrides the partial's own disable, and shuts
        // out the other partials that are neither on nor selected. The shut-out look differs only
        // by image suffix; status and colour stay at their defaults.
        if (item == mHoveredItem)
        {
            status = kHovered;
            colour = mLooks.hoverColour;
        }
    }
    else
        suffix = mLooks.disabledSuffix;
    // Stored before the signal goes out, so a follower that asks for the status gets the new one.
    mStatuses[i] = status;
    // A follower of the signal may delete the item, so it is checked afterwards and nothing more
    // is touched if it has gone.
    const juce::Component::BailOutChecker alive(component);
    mItemStatus(item, status);
    if (alive.shouldBailOut())
        return;
    if (mLooks.imageMode)
        SetItemImage(item, suffix);
    else
        component->SetAttribute("bg-color", AttributeValue(colour));
    component->repaint();
}

void PartialSelector::Write(std::size_t index, float value)
{
    IParameterController* controller = Entry(index);
    // An unchanged value returns before any edit gesture is made, so the host sees no edits for
    // the partials that a pick leaves alone.
    if (controller == nullptr || controller->GetValue() == value)
        return;
    EditGestures gestures(*this, *this);
    gestures.WriteValue(controller->GetParamId(), value, true);
}

// Takes the pick from the list and writes the whole state: the selection, then every partial's on
// value. The on values come from the list's selection, not from the item passed in, so the list
// must be up to date before this is called.
void PartialSelector::SetLastActive(int item)
{
    // -1 picks none; anything below would write a negative selection.
    if (item >= mPartials || item < -1)
        return;
    mLastActiveSignal(item);
    IParameterController* selection = Entry(0);
    if (selection == nullptr)
        return;
    IUndoSystem* undo = mPresets != nullptr ? mPresets->GetUndoSystem() : nullptr;
    // If a transaction is already open, the writes join it and whoever opened it closes it.
    const bool open = undo != nullptr && !undo->IsTransactionOpen();
    // One pick, one undo step, whatever number of parameters it writes.
    if (open)
        undo->BeginTransaction(getName().toStdString(), false);
    try
    {
        const std::int32_t m = selection->GetNbDiscreteValues();
        // The inverse of SelectedPartial: with 9 discrete values, item 3 writes 4 / 8 = 0.5, and
        // -1 writes 0. The test on m avoids a division by zero.
        Write(0, m > 1 ? static_cast<float>(item + 1) / static_cast<float>(m - 1) : 0.0f);
        const std::vector<int>& chosen = GetSelection();
        for (int i = 0; i < mPartials; ++i)
        {
            const bool picked = std::find(chosen.begin(), chosen.end(), i) != chosen.end();
            Write(1 + static_cast<std::size_t>(i), picked ? 1.0f : 0.0f);
        }
    }
    catch (...)
    {
        // Closed on failure too, or the transaction would stay open and take in later, unrelated
        // edits.
        if (open)
            undo->EndTransaction(false);
        throw;
    }
    if (open)
        undo->EndTransaction(false);
}

// Maps the parameter id to its position in the entries, which tells the group and so how many
// items need a new look. An unknown id is ignored, and an id bound twice counts at its first
// position only.
void PartialSelector::UpdateViewFromModel(std::int32_t paramId)
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [paramId](const ParamControllerEntry& e) { return e.paramId == paramId; });
    if (found == entries.end())
        return;
    const auto index = static_cast<std::size_t>(found - entries.begin());
    if (index == 0)
    {
        // The item that was selected goes back to its own look too.
        for (int i = 0; i < mPartials; ++i)
            if (GetStatus(i) == kSelected)
                UpdateItem(i);
        UpdateItem(SelectedPartial());
    }
    else if (index < mSecondGroupStart)
        UpdateItem(static_cast<int>(index) - 1);
    else
    {
        // A change in the second or third group recomputes the flag from all the exclusive values
        // and then redraws every item, since one exclusive value changes how the others look.
        mExclusiveSet = false;
        if (entries.size() > mThirdGroupStart)
            for (std::size_t i = 0; i < static_cast<std::size_t>(mPartials); ++i)
                mExclusiveSet = mExclusiveSet || ValueAt(mThirdGroupStart + i) == 1.0f;
        for (int i = 0; i < mPartials; ++i)
            UpdateItem(i);
    }
    repaint();
}

void PartialSelector::UpdateAfterChildrenLoading()
{
    SCList::UpdateAfterChildrenLoading();
    // Fewer items than partials are fine; more would run past the status and colour arrays, which
    // are sized by partial.
    const std::size_t count = GetItems().size();
    if (count > static_cast<std::size_t>(mPartials))
        VTHROW("PartialSelector " + getName().toStdString() + ": holds " + Number(static_cast<std::int64_t>(count))
               + " items, more than its " + Number(mPartials) + " partials");
    if (mLooks.usesAlphas)
        for (std::size_t i = 0; i < count; ++i)
            if (SmartComponent* item = GetItems()[i].component)
            {
                // Must run before UpdateItem first changes the items, because the saved colours
                // are the only record of their own look. A second run would save the foreground
                // that is already cleared.
                mSavedForeground[i] = item->GetForegroundFill();
                mSavedBackground[i] = item->GetAttribute("bg-color").ToColour();
                item->SetForegroundFill(juce::Colours::transparentWhite);
            }
    if (mLooks.flashPartial)
    {
        ComponentFlasherAttributes attributes;
        attributes.flashColour = 0xFFFFFFFFu;
        attributes.intensity = 1.0f;
        attributes.fadeInSteps = 2;
        attributes.fadeOutSteps = 4;
        attributes.refreshRate = 20;
        mFlasher = std::make_unique<ComponentFlasher>("flash-box-opt-" + getName().toStdString(), attributes);
        for (const Item& item : GetItems())
            mFlasher->AddComponent(item.component, ComponentFlasher::kBackground, attributes.flashColour);
    }
}

// Brings the list in line with the parameters once the whole interface is loaded.
void PartialSelector::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    // Read before the list is touched, so that the partial selected in the model is the one picked
    // below.
    const std::int32_t active = SelectedPartial();
    // The list starts from the partials that are on: the pick below writes the on parameters from the
    // list's selection, and opening the editor must not turn the others off.
    for (int i = 0; i < static_cast<int>(GetItems().size()); ++i)
        if (i != active && ValueAt(1 + static_cast<std::size_t>(i)) != 0.0f)
            SelectItem(i, false);
    // Highlights, records it as the last active one, appends it and tells the list's followers.
    SelectItem(active, true);
    // Announces the pick and writes it through; parameters that already hold the right value are
    // skipped.
    SetLastActive(active);
    // Writing refreshes at most the items whose parameters changed, so all are brought up to date
    // here.
    for (int i = 0; i < static_cast<int>(GetItems().size()); ++i)
        UpdateItem(i);
}

void PartialSelector::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent& event)
{
    SCList::onSmartComponentMouseEnter(component, event);
    const int item = ItemOf(component);
    // Set before the update, which compares against it to choose the hover look. A component that
    // is not an item gives -1 and clears the hover.
    mHoveredItem = item;
    if (item != -1 && item != GetLastActive())
        UpdateItem(item);
}

void PartialSelector::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent& event)
{
    SCList::onSmartComponentMouseExit(component, event);
    const int item = ItemOf(component);
    // Cleared only if it is still this item: when the next item's enter arrives first, its hover
    // must survive this exit.
    if (item == mHoveredItem)
        mHoveredItem = -1;
    if (item != -1 && item != GetLastActive())
        UpdateItem(item);
}

// Takes an item already checked against the counter array. A new call for a blinking item restarts
// its time.
void PartialSelector::StartBlink(int item, int duration, int period)
{
    mBlinkCounters[static_cast<std::size_t>(item)] = duration;
    // A blink that comes while others run keeps their period.
    if (!isTimerRunning())
        startTimer(period);
}

void PartialSelector::Blink(int item)
{
    // The limit is the size of the counter array, not the number of items; a counter with no item
    // behind it simply runs down.
    if (item < 0 || item >= kMaxPartials)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": no partial ", item, " to blink; ignored");
        return;
    }
    StartBlink(item, kBlinkMs, kBlinkTickMs);
}

void PartialSelector::BlinkActive()
{
    const std::int32_t item = SelectedPartial();
    // Having no partial selected is an ordinary state, so this returns quietly where Blink logs an
    // error.
    if (item < 0 || item >= kMaxPartials)
        return;
    StartBlink(item, kBlinkActiveMs, kBlinkActiveTickMs);
}

// Serves every blinking item on each tick and stops itself once none is left.
void PartialSelector::timerCallback()
{
    // Taken from the running timer, because a blink that joined others counts down at their
    // period, not its own.
    const int period = getTimerInterval();
    bool running = false;
    for (int i = 0; i < kMaxPartials; ++i)
    {
        int& counter = mBlinkCounters[static_cast<std::size_t>(i)];
        if (counter <= 0)
        {
            // Gives an item back its normal look after its last tick. Items that never blinked
            // pass through here as well, which sends their status again.
            UpdateItem(i);
            continue;
        }
        running = true;
        if (i < static_cast<int>(GetItems().size()))
            if (SmartComponent* component = GetItems()[static_cast<std::size_t>(i)].component)
            {
                if (mFlasher != nullptr)
                    mFlasher->FlashComponent(component);
                // Alternates the two images on successive ticks. With 300 ms left and a 100 ms
                // period, the remainders by 200 are 100, 0 and 100, giving active, disabled,
                // active.
                if (mLooks.imageMode)
                    SetItemImage(i, counter % (2 * period) != 0 ? mLooks.activeSuffix : mLooks.disabledSuffix);
                component->repaint();
            }
        counter -= period;
    }
    // The tick that takes the last counter to 0 still counts as running; the next one restores the
    // looks and then stops the timer.
    if (!running)
        stopTimer();
}

} // namespace Velquin::JuceVelquinLib

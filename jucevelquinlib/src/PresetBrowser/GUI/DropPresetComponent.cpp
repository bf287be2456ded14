/*
 * Lets a layout element receive dragged presets and announce them through signals. Create reads
 * the element, JUCE's drag callbacks then change the current colour and emit the signals, and
 * PaintOverlay draws that colour over the component. The flash and the hover share the current
 * colour and the one timer, so each drag callback that acts stops the timer before it sets a
 * colour. The callbacks run inside Guarded, which keeps exceptions from reaching JUCE.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/DropPresetComponent.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/IPresetDragSource.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Transparent white marks "no colour". The comparison is exact, so transparent black counts as a
// real colour.
constexpr juce::uint32 kNoDragColour = 0x00FFFFFFu;

bool IsNoColour(juce::Colour colour)
{
    return colour.getARGB() == kNoDragColour;
}

// The dragged presets' source, when the drag comes from one.
IPresetDragSource* DragSourceOf(const juce::DragAndDropTarget::SourceDetails& details)
{
    // The source component is a weak reference, so this also gives null when that component was
    // deleted during the drag.
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
}

} // namespace

int DropPresetComponent::ReadSlot(const std::string& text)
{
    const NumberPrefix<double> read = ParseNumberPrefix<double>(text);
    // NaN has to be caught here: it compares false with both limits below, and casting it to int
    // is undefined.
    if (read.length == 0 || std::isnan(read.value))
        throw std::invalid_argument("stoi");
    // Truncating comes before the range test, so "3.7" gives 3 and 2147483647.9 still fits, while
    // 2147483648 throws.
    const double value = std::trunc(read.value);
    if (read.outOfRange || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw std::out_of_range("stoi");
    return static_cast<int>(value);
}

DropPresetComponent* DropPresetComponent::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    int slot = 0;
    if (const XmlAttribute* attribute = node->first_attribute("slot"))
        slot = ReadSlot(ApplyStringAliases(std::string(attribute->value(), attribute->value_size()),
                                           context.mStringConstants));
    // Presence alone counts: drag_only="false" switches the mode on too.
    const bool dragOnly = node->first_attribute("drag_only") != nullptr;
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    juce::Colour dragColour(kNoDragColour);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("fg_drag_color", node, style))
        dragColour = AColour::GetColourFromAttribute(colour, context);
    return new DropPresetComponent(name, slot, dragOnly, dragColour);
}

DropPresetComponent::DropPresetComponent(const std::string& name, int slot, bool dragOnly, juce::Colour dragColour)
    : SmartComponent(name), mSlot(slot), mDragOnly(dragOnly), mDragColour(dragColour)
{
    RegisterSignal<void(const std::string&, int)>("SlotToLoad", &mSlotToLoad);
    RegisterSignal<void(int)>("DragEnteredOnDragOnly", &mDragEnteredOnDragOnly);
    RegisterSignal<void()>("DragEnter", &mDragEnter);
    RegisterSignal<void()>("DragExit", &mDragExit);
    RegisterSignal<void(int)>("DragIsOver", &mDragIsOver);
}

DropPresetComponent::~DropPresetComponent()
{
    stopTimer();
}

bool DropPresetComponent::CreateSlot(const std::string& name)
{
    if (name == "StartDraggingPreset")
    {
        // A throw in the flash is logged here and does not travel back to whoever emitted the
        // connected signal.
        RegisterSlot<void()>(name, std::function<void()>([this] { Guarded("StartDraggingPreset", [this] { StartFlash(); }); }));
        return true;
    }
    return SmartComponent::CreateSlot(name);
}

void DropPresetComponent::Guarded(const char* what, const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "DropPresetComponent " + getName().toStdString() + " " + what + ": " + e.what());
    }
}

void DropPresetComponent::UpdateAfterChildrenLoading()
{
    // Remembers the colour that leaving and dropping restore. A drag-only zone never changes
    // colour, so it needs none.
    if (!mDragOnly)
        mNormalColour = GetForegroundFill();
}

void DropPresetComponent::SetCurrentColour(juce::Colour colour)
{
    mCurrentColour = colour;
    repaint();
}

// ---- Flash ----

void DropPresetComponent::StartFlash()
{
    if (mDragOnly)
        return;
    // A second flash during a fade starts again from full strength.
    mFadeSteps = kFadeSteps;
    startTimer(kFirstStepMs);
}

void DropPresetComponent::FadeStep()
{
    stopTimer();
    if (mFadeSteps <= 0 || mDragOnly)
        return;
    // The factor runs from 1.0 down to 0.1. For an opaque drag colour, 10 steps left give alpha
    // 255, 5 give 127 and 1 gives 25. A drag colour of "no colour" has alpha 0 throughout, so
    // nothing is drawn.
    const double alpha = mDragColour.getFloatAlpha() * mFadeSteps * 0.1;
    const int byte = std::clamp(static_cast<int>(alpha * 255.996), 0, 255);
    SetCurrentColour(mDragColour.withAlpha(static_cast<juce::uint8>(byte)));
    --mFadeSteps;
    // The timer is started anew after each step because the first wait is 10 ms and the later ones
    // are 100 ms.
    startTimer(kStepMs);
}

void DropPresetComponent::timerCallback()
{
    Guarded("timer", [this] { FadeStep(); });
}

// ---- Drags ----

bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& details)
{
    const IPresetDragSource* source = DragSourceOf(details);
    // With three presets dragged, a drag-only zone is interested and a loading zone is not, as a
    // slot takes one preset.
    return source != nullptr && (mDragOnly || source->GetDraggedPresetCount() == 1);
}

void DropPresetComponent::itemDragEnter(const SourceDetails& details)
{
    Guarded("itemDragEnter", [&] {
        if (!isInterestedInDragSource(details))
            return;
        stopTimer();
        // A signal handler may delete this component, so the checker is asked before the colour
        // and the parents are touched.
        const juce::Component::BailOutChecker alive(this);
        mDragEnter();
        mDragIsOver(1);
        if (alive.shouldBailOut())
            return;
        if (mDragOnly)
            mDragEnteredOnDragOnly(1);
        else
            SetCurrentColour(mDragColour);
        // Walks outwards through the enclosing mouse groups, since the drag reached this zone and
        // not them. Groups already marked as over are skipped, so they are not entered twice.
        for (auto* group = findParentComponentOfClass<DropComponentMouseGroup>(); group != nullptr;
             group = group->findParentComponentOfClass<DropComponentMouseGroup>())
            if (!group->IsItemOver())
                group->itemDragEnter(details);
    });
}

void DropPresetComponent::itemDragExit(const SourceDetails& details)
{
    Guarded("itemDragExit", [&] {
        if (!isInterestedInDragSource(details))
            return;
        stopTimer();
        const juce::Component::BailOutChecker alive(this);
        mDragExit();
        mDragIsOver(0);
        if (alive.shouldBailOut())
            return;
        if (!mDragOnly)
            SetCurrentColour(mNormalColour);
        // JUCE reports the drag leaving for good with (0, 0).
        if (details.localPosition != juce::Point<int>())
            return;
        // Only groups still marked as over are told, which pairs each exit with an earlier enter.
        for (auto* group = findParentComponentOfClass<DropComponentMouseGroup>(); group != nullptr;
             group = group->findParentComponentOfClass<DropComponentMouseGroup>())
            if (group->IsItemOver())
                group->itemDragExit(details);
    });
}

void DropPresetComponent::itemDropped(const SourceDetails& details)
{
    Guarded("itemDropped", [&] {
        if (mDragOnly || !isInterestedInDragSource(details))
            return;
        stopTimer();
        SetCurrentColour(mNormalColour);
        // The source cannot be null here, because isInterestedInDragSource has just accepted it.
        const std::string path = DragSourceOf(details)->GetDraggedPresetPath();
        VLOG(LogChannel::kGui, CLog::kNotice,
             "drop on slot " + FormatNumber(static_cast<double>(mSlot), NumberFormat::kFixed, 0) + " preset " + path);
        // The signal comes last, after the colour is restored, so no member is used once the
        // loading has run. An empty path loads nothing.
        if (!path.empty())
            mSlotToLoad(path, mSlot);
    });
}

// ---- Drawing ----

void DropPresetComponent::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    // The drag colour goes on top of the base overlay; with no colour set, the zone looks like a
    // plain component.
    if (!IsNoColour(mCurrentColour))
        DrawBackground(g, false, IsHovered(), mCurrentColour, false);
}

} // namespace Velquin::JuceVelquinLib

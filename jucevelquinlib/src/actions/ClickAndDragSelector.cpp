/*
 * Lets one press on a child of a parent component sweep across its neighbours while the mouse is
 * dragged. Create finds the parent and its children and AddChild starts listening to them. A click
 * then stores the pressed value in mDragValue, drag events switch buttons to that value or pass
 * the press on to the slider under the pointer, and the release is forwarded to the sliders
 * reached on the way before the sweep state is reset. Sliders are held through SafePointer because
 * forwarded events may delete them.
 */
#include "jucevelquinlib/src/actions/ClickAndDragSelector.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/Slider.h"
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

// Function names for the exceptions and the click log. They are typed by hand, so renaming one of
// these functions means changing its string too.
constexpr char kCreate[] = "ClickAndDragSelector::Create";
constexpr char kAddChild[] = "ClickAndDragSelector::AddChild";
constexpr char kClicked[] = "ClickAndDragSelector::onSmartComponentClicked";

// Halves round away from zero: 10.5 gives 11 and -0.5 gives -1.
int Nearest(float v)
{
    return static_cast<int>(std::lround(v));
}

// Keeps a slider that the sweep crosses twice from being sent two releases.
template <typename T>
void AddOnce(std::vector<juce::Component::SafePointer<T>>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.emplace_back(item);
}

// With the press's own call site: the line names the handler, not this helper.
void LogClick(int line, const char* kind, const std::string& name, float value)
{
    ::CLog::Log(LogChannel::kGui, CLog::kDebug, ::CLog::CallSite{__FILE__, line, kClicked}, kind, name,
                " on the ClickAndDragSelector : ", FormatNumber(value, NumberFormat::kGeneral));
}

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> ClickAndDragSelector::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    // The text is kept as written for the error message, while the lookup uses it with its string
    // aliases replaced.
    const std::string written = ActionXml::Required(node, "parent-name");
    SmartComponent* parent = context.FindComponent(ApplyStringAliases(written, context.mStringConstants));
    if (parent == nullptr)
        throw CException("Parentcomponent " + written + " not found for ClickAndDragSelector " + name, kCreate,
                         __LINE__);
    auto selector = std::make_unique<ClickAndDragSelector>(name, parent);
    DeclarativeUI::UIBuilderUtils::ForEachChild(
        node, context,
        [&](XmlNode* child) {
            const std::string childName =
                ApplyStringAliases(ActionXml::Required(child, "component"), context.mStringConstants);
            // Children are searched below the parent and not in the whole view, so a component
            // elsewhere with that name is not taken.
            SmartComponent* component = parent->GetChildByName(childName, true);
            if (component == nullptr)
                throw CException("Child component " + childName + " not found for ClickAndDragSelector " + name,
                                 kCreate, __LINE__);
            selector->AddChild(component);
        },
        0);
    return selector;
}

ClickAndDragSelector::ClickAndDragSelector(const std::string& name, SmartComponent* parent)
    : ISmartComponentListener(name), mParent(parent), mListening(*this)
{
}

ClickAndDragSelector::~ClickAndDragSelector() = default;

void ClickAndDragSelector::AddChild(SmartComponent* component)
{
    // The click handler sets mDragValue for the drag that follows, so the click has to come on
    // mouse down. On release it would arrive after the sweep. The check comes first, so a refused
    // component is neither changed nor listened to.
    if (!component->GetClickOnMouseDown())
        throw CException("Button " + component->getName().toStdString()
                             + " should be trigonmousedown to be used on ClickAndDragSelector",
                         kAddChild, __LINE__);
    if (auto* slider = dynamic_cast<Slider*>(component))
        slider->SetUnboundedDrag(false);
    if (auto* slider = dynamic_cast<ISlider*>(component))
        slider->mUnboundedDrag = false;
    mWatched.push_back(component);
    mListening.Listen(component);
}

void ClickAndDragSelector::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (auto* button = dynamic_cast<Button*>(component))
    {
        mDragValue = button->GetToggleState() ? 1.0f : 0.0f;
        LogClick(__LINE__, "Click on button ", component->getName().toStdString(), mDragValue);
    }
    else if (auto* slider = dynamic_cast<Slider*>(component))
    {
        // An earlier sweep may have left this slider ignoring its own drag. A new press on it must
        // make it respond again.
        slider->SetIgnoreOwnDrag(false);
        slider->SetKeepGrip(true);
        mDragValue = slider->QuantizeNormalizedValue(slider->GetParameterController(-1)->GetValue());
        LogClick(__LINE__, "Click on slider ", component->getName().toStdString(), mDragValue);
    }
    else if (auto* islider = dynamic_cast<ISlider*>(component))
    {
        islider->mIgnoreOwnDrag = false;
        mDragValue = islider->GetSliderValue(-1);
        LogClick(__LINE__, "Click on slider ", component->getName().toStdString(), mDragValue);
    }
}

// Finds the T under a point given in the parent's coordinates, or null when the point is outside
// the parent or on nothing of that type. The parent itself does not count.
template <typename T>
T* ClickAndDragSelector::At(juce::Point<int> point) const
{
    // The bounds, not Component::contains: that one also asks the window, which a parent may not have yet.
    if (mParent == nullptr || !mParent->getLocalBounds().contains(point))
        return nullptr;
    // The deepest component there may be a part of the widget (a button's label): its widget counts.
    for (juce::Component* c = mParent->getComponentAt(point); c != nullptr && c != mParent; c = c->getParentComponent())
        if (auto* found = dynamic_cast<T*>(c))
            return found;
    return nullptr;
}

void ClickAndDragSelector::DragButtons(SmartComponent* source, Button* button)
{
    // A press on a slider also sets the buttons it is dragged across: a pressed value of 0.3
    // switches them on, 0 switches them off.
    const bool state = mDragValue > 0.0f;
    if (button == nullptr || button->GetToggleState() == state)
        return;
    VLOG(LogChannel::kGui, CLog::kInfo, "Drag on button ", source->getName().toStdString(), "->",
         button->getName().toStdString(), " on the ClickAndDragSelector : ",
         FormatNumber(mDragValue, NumberFormat::kGeneral));
    // Handlers run by SetToggleState may delete the button, so it is checked before it is used
    // again.
    const juce::Component::BailOutChecker alive(button);
    button->SetToggleState(state);
    if (alive.shouldBailOut())
        return;
    // SetToggleState changes the view; a controlled button must then pass the new state on to its
    // model.
    if (auto* controlled = dynamic_cast<ButtonControlled*>(button))
        controlled->UpdateModelFromView();
}

void ClickAndDragSelector::DragSliders(Slider* source, const juce::MouseEvent& event, juce::Point<int> point)
{
    Slider* target = nullptr;
    // With shift held the drag stays on the last slider reached, wherever the pointer goes.
    if (event.mods.isShiftDown())
        target = mLastSlider != nullptr ? mLastSlider.getComponent() : At<Slider>(point);
    else
        target = At<Slider>(point);
    if (target == nullptr && !event.mods.isShiftDown())
    {
        // When the pointer is over no slider, it is moved back onto the line of the press.
        // Vertical styles keep the press height and follow the pointer sideways: pressed at (40,
        // 100) and now at (95.4, 130), the point tried is 55 + 40 = 95 across and 100 down.
        // Horizontal styles keep the press column and follow it up and down.
        const juce::MouseEvent e = event.getEventRelativeTo(mParent);
        const juce::Point<float> down = e.mouseDownPosition;
        juce::Point<int> projected;
        switch (source->GetStyle())
        {
        case kVerticalFader:
        case kVerticalBar:
        case kVerticalFaderAndBar:
        case kDraggableIcon:
            projected = {Nearest(e.position.x - down.x) + Nearest(down.x), Nearest(down.y)};
            break;
        case kHorizontalFader:
        case kHorizontalBar:
        case kHorizontalFaderAndBar:
            projected = {Nearest(down.x), Nearest(e.position.y - down.y) + Nearest(down.y)};
            break;
        default:
            projected = {0, 0};
            break;
        }
        target = At<Slider>(projected);
        // In a gap between sliders the last one reached goes on receiving the drag.
        if (target == nullptr)
            target = mLastSlider.getComponent();
    }
    if (target == nullptr)
        return;
    if (target != source)
    {
        // Set on first leaving the pressed slider and kept until release, so coming back to that
        // slider also goes through the forwarded press below.
        mDragStarted = true;
        source->SetIgnoreOwnDrag(true);
        source->SetDisplayRelease(false);
        source->mouseExit(event);
    }
    if (mDragStarted)
    {
        target->SetIgnoreOwnDrag(true);
        target->SetKeepGrip(false);
        const juce::Component::BailOutChecker alive(target);
        // The press is sent again on every drag event, which is how the target follows the
        // pointer. It may delete the target, hence the check before mLastSlider is set.
        target->mouseDown(event);
        if (alive.shouldBailOut())
            return;
    }
    // The source is left out because it receives the real release itself.
    if (target != source && target != mLastSlider.getComponent())
        AddOnce(mTouchedSliders, target);
    mLastSlider = target;
}

// The same sweep as DragSliders for the ISlider family, with the direction taken from
// mOrientation. Pressed at (20, 50) with the pointer at (63.2, 88.7), orientation 1 tries (20, 89)
// and other values try (63, 50).
void ClickAndDragSelector::DragISliders(ISlider* source, const juce::MouseEvent& event, juce::Point<int> point)
{
    ISlider* target = nullptr;
    if (event.mods.isShiftDown())
        target = mLastISlider != nullptr ? mLastISlider.getComponent() : At<ISlider>(point);
    else
        target = At<ISlider>(point);
    if (target == nullptr && !event.mods.isShiftDown())
    {
        const juce::MouseEvent e = event.getEventRelativeTo(mParent);
        const juce::Point<float> down = e.mouseDownPosition;
        const juce::Point<int> projected = source->mOrientation == 1
                                               ? juce::Point<int>(Nearest(down.x), Nearest(e.position.y))
                                               : juce::Point<int>(Nearest(e.position.x), Nearest(down.y));
        target = At<ISlider>(projected);
        if (target == nullptr)
            target = mLastISlider.getComponent();
    }
    if (target == nullptr)
        return;
    if (target != source)
    {
        mDragStarted = true;
        source->mIgnoreOwnDrag = true;
        source->SetDisplayRelease(false);
        source->mouseExit(event);
        target->SetDisplayRelease(false);
    }
    if (mDragStarted)
    {
        source->mIgnoreOwnDrag = true;
        const juce::Component::BailOutChecker alive(target);
        target->mouseDown(event);
        if (alive.shouldBailOut())
            return;
        // Stays off until onSmartComponentMouseUp switches it on again.
        target->SetDisplayRelease(false);
    }
    if (target != source && target != mLastISlider.getComponent())
        AddOnce(mTouchedISliders, target);
    mLastISlider = target;
}

void ClickAndDragSelector::onSmartComponentMouseDrag(SmartComponent* source, const juce::MouseEvent& event)
{
    if (mParent == nullptr)
        return;
    // The event is relative to the pressed component, whereas At expects the parent's coordinates.
    const juce::Point<int> point = mParent->getLocalPoint(source, event.getPosition());
    const juce::Component::BailOutChecker alive(source);
    DragButtons(source, At<Button>(point));
    // Switching a button may have deleted the source, which is used again below.
    if (alive.shouldBailOut())
        return;
    if (auto* slider = dynamic_cast<Slider*>(source))
        DragSliders(slider, event, point);
    else if (auto* islider = dynamic_cast<ISlider*>(source))
        DragISliders(islider, event, point);
}

void ClickAndDragSelector::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    if (mBusy)
        return;
    mBusy = true;
    // The forwarded releases come back here as component events: the busy flag lets them through once.
    std::vector<juce::Component::SafePointer<Slider>> sliders;
    // Swapping the list out keeps the loop valid if a forwarded release destroys a component,
    // since onSmartComponentDestroyed clears the member lists.
    sliders.swap(mTouchedSliders);
    for (const auto& slider : sliders)
        if (slider != nullptr)
            slider->mouseUp(event);
    std::vector<juce::Component::SafePointer<ISlider>> isliders;
    isliders.swap(mTouchedISliders);
    for (const auto& slider : isliders)
        if (slider != nullptr)
        {
            slider->mouseUp(event);
            // Tested a second time because mouseUp may have deleted this slider.
            if (slider != nullptr)
                slider->SetDisplayRelease(true);
        }
    mLastSlider = nullptr;
    mLastISlider = nullptr;
    mBusy = false;
    // Toggle states and normalized slider values are not negative, so -1 marks that no press is
    // active.
    mDragValue = -1.0f;
    mDragStarted = false;
    if (auto* controlled = dynamic_cast<DeclarativeUI::IViewControlled*>(component))
        controlled->SetDisplayRelease(true);
}

void ClickAndDragSelector::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    mWatched.clear();
    // One destroyed component ends the sweeping for good: nothing sets mParent again, and without
    // it drag events return at once.
    mParent = nullptr;
    mTouchedSliders.clear();
    mTouchedISliders.clear();
    mLastSlider = nullptr;
    mLastISlider = nullptr;
}

} // namespace Velquin::JuceVelquinLib

/*
 * Lets the user set a start and a stop parameter, both from 0 to 1, by dragging two handles drawn
 * over a child component. The child is looked up once the children are loaded, and its mouse
 * events are then listened to as well. A press picks a handle, drags turn the pointer position
 * into a value written through mGestures, and EndDrag is the common way out for release, hiding,
 * disabling and destruction. Two optional split parameters are followed too: a change of one is
 * copied to the matching end of the range.
 */
#include "jucevelquinlib/src/widgets/RangeSelector.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IDrawableComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"

#include <algorithm>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Throws when the attribute is absent, so a selector is not built without both ends of its range.
std::int32_t RequiredParam(XmlNode* node, const std::string& name, const char* attribute, XmlBuildContext& context)
{
    const XmlAttribute* a = node->first_attribute(attribute);
    if (a == nullptr)
        VTHROW(std::string("Attribute (") + attribute + ") required not defined");
    return ParametersAttributes(node, name, a, context).id;
}

// An absent attribute gives -1, the mark for an unset split parameter.
std::int32_t OptionalParam(XmlNode* node, const std::string& name, const char* attribute, XmlBuildContext& context)
{
    const XmlAttribute* a = node->first_attribute(attribute);
    return a != nullptr ? ParametersAttributes(node, name, a, context).id : -1;
}

} // namespace

RangeSelector* RangeSelector::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const std::int32_t start = RequiredParam(node, name, "param-id-start", context);
    const std::int32_t stop = RequiredParam(node, name, "param-id-stop", context);
    std::vector<juce::Image> images;
    for (const char* attribute : {"selector-img-path1", "selector-img-path2"})
        if (const XmlAttribute* a = node->first_attribute(attribute))
            images.push_back(VelquinImageManager::Instance().LoadImageFromFile(
                ApplyStringAliases(a->value(), context.mStringConstants)));
    const std::int32_t splitStop = OptionalParam(node, name, "split-param-stop", context);
    const std::int32_t splitStart = OptionalParam(node, name, "split-param-start", context);
    // The constructor reads start and stop from the first two places, so they lead. The split ids
    // are bound as well, so that ValueOf can find their controllers.
    std::vector<std::int32_t> ids = {start, stop};
    for (const std::int32_t id : {splitStop, splitStart})
        if (id != -1)
            ids.push_back(id);
    // Held by a unique_ptr because reading the colour below may throw; ownership passes to the
    // caller only at the return.
    auto selector = std::make_unique<RangeSelector>(name, context.mBuilder, ids, images);
    selector->SetSplitParams(splitStop, splitStart);
    if (const XmlAttribute* colour = node->first_attribute("selector-color"))
        selector->SetSelectorColour(AColour::GetColourFromAttribute(colour, context));
    return selector.release();
}

// The vector needs at least two ids; with fewer, at() throws std::out_of_range.
RangeSelector::RangeSelector(const std::string& name, IParameterControllerGenerator* generator,
                             const std::vector<std::int32_t>& ids, const std::vector<juce::Image>& handleImages)
    : SmartComponent(name), IViewControlled(generator, ids, this), mStartId(ids.at(0)), mStopId(ids.at(1)),
      mHandleImages(handleImages), mGestures(*this, *this), mUndoStep(generator)
{
    CheckValues();
}

RangeSelector::~RangeSelector()
{
    // Ends a drag still in progress, so its gesture and undo step do not stay open. The child
    // keeps only a plain pointer to its mouse listener, which is why this object then removes
    // itself.
    EndDrag();
    if (mChild != nullptr)
        mChild->removeMouseListener(this);
}

void RangeSelector::SetSplitParams(std::int32_t stopId, std::int32_t startId)
{
    mSplitStopId = stopId;
    mSplitStartId = startId;
}

float RangeSelector::ValueOf(std::int32_t id)
{
    // An id with no bound controller reads as 0.
    IParameterController* controller = FindBoundController(*this, id);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void RangeSelector::CheckValues()
{
    const float start = ValueOf(mStartId);
    const float stop = ValueOf(mStopId);
    const bool disordered = stop < start;
    // Written as negated range tests so that NaN, for which every comparison is false, counts as
    // outside.
    const bool outside = !(start >= 0.0f && start <= 1.0f) || !(stop >= 0.0f && stop <= 1.0f);
    if (!disordered && !outside)
    {
        mValuesReported = false;
        return;
    }
    // Reports once per bad spell: the flag is cleared only when both values are in order again, so
    // repeated updates do not flood the log.
    if (std::exchange(mValuesReported, true))
        return;
    // A preset or the host's automation may hold such values: they are drawn as they come.
    const std::string name = getName().toStdString();
    if (disordered)
        VLOG(LogChannel::kGui, CLog::kWarning, name, ": Value param ", DecimalText(mStopId),
             " is lower than value param ", DecimalText(mStartId));
    for (const float value : {start, stop})
        if (!(value >= 0.0f && value <= 1.0f))
            VLOG(LogChannel::kGui, CLog::kWarning, name, ": Param Value should be normalized ",
                 FormatNumber(value, NumberFormat::kFixed, 6));
}

// Maps a value to a pixel column of this component across the child's width. The span is the width
// less one, so 1 falls on the child's last column: with the child at 10 and 201 wide, 0.5 gives
// 110 and 1 gives 210. The clamp affects the position only, not the parameter.
std::int32_t RangeSelector::HandleX(std::int32_t id)
{
    if (mChild == nullptr)
        return 0;
    float v = ValueOf(id);
    v = v >= 0.0f ? std::min(v, 1.0f) : 0.0f; // NaN too
    return static_cast<std::int32_t>(static_cast<float>(mChild->getX()) +
                                     static_cast<float>(mChild->getWidth() - 1) * v);
}

// Writes to whichever parameter mDraggedParam names, so callers set that first.
void RangeSelector::SetDraggedValue(float value)
{
    mGestures.WriteValue(mDraggedParam, value, false);
    CheckValues();
    repaint();
}

void RangeSelector::UpdateAfterChildrenLoading()
{
    // The child is found by name: this component's name followed by "_Child". Without it, loading
    // fails with an exception.
    const std::string childName = getName().toStdString() + "_Child";
    SmartComponent* child = GetChildByName(childName, false);
    if (child == nullptr)
        VTHROW("Midi Zone should have a keyboard child name " + childName);
    mChild = child;
    // Presses on the keyboard reach the handles.
    child->addMouseListener(this, true);
}

void RangeSelector::InitAfterAllGUILoaded(juce::Component*)
{
    // The reference width for scaling the grab distance; the layout leaves the distance alone
    // until this is above 0.
    mWidthAtLoad = getWidth();
    mGrabDistance = kLoadedGrabDistance;
}

void RangeSelector::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // 10 pixels at the loaded size, as many more as the editor grew since.
    if (mWidthAtLoad > 0)
        mGrabDistance = static_cast<float>(getWidth()) * kLoadedGrabDistance / static_cast<float>(mWidthAtLoad);
}

void RangeSelector::UpdateViewFromModel(std::int32_t paramId)
{
    const EditGestures::OneOff oneOff(mGestures);
    // A split write never takes over the handle the user is dragging.
    const std::int32_t dragged = mDraggedParam;
    // An unset split id is -1 as well, so without the first test an update for -1 would match it.
    if (paramId != -1 && paramId == mSplitStopId)
    {
        mDraggedParam = mStopId;
        // The value is copied as it is, without the handle swap a mouse drag makes, so it can put
        // stop below start; CheckValues then reports it.
        SetDraggedValue(ValueOf(mSplitStopId));
    }
    else if (paramId != -1 && paramId == mSplitStartId)
    {
        mDraggedParam = mStartId;
        SetDraggedValue(ValueOf(mSplitStartId));
    }
    // The split branches borrowed mDraggedParam as their write target; an active drag gets its own
    // handle back.
    if (mDragging)
        mDraggedParam = dragged;
    CheckValues();
    repaint();
}

void RangeSelector::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    if (mChild == nullptr)
        return;
    const int width = getWidth();
    const int height = getHeight();
    const std::int32_t start = HandleX(mStartId);
    const std::int32_t stop = HandleX(mStopId);
    g.setColour(juce::Colour(0x7F555555u));
    // Greys out what lies outside the range, left of start and right of stop, over the full width
    // of this component rather than just the child's.
    g.fillRect(0, 0, start, height);
    g.fillRect(stop, 0, width - stop, height);
    for (std::size_t handle = 0; handle < 2; ++handle)
    {
        const std::int32_t x = handle == 0 ? start : stop;
        // Index 0 is start and 1 is stop. A handle with no image in the list falls back to the
        // triangle, while one with an invalid image is not drawn at all.
        if (handle < mHandleImages.size())
        {
            const juce::Image& image = mHandleImages[handle];
            if (!image.isValid())
                continue;
            const int w = image.getWidth();
            // Both images lie inside the range: start's left edge and stop's right edge sit on the
            // value. Clamping keeps them in view: in a width of 200, a 20-pixel start image at x =
            // 190 is drawn from 180. The inner max keeps the upper limit from falling below 0, as
            // std::clamp requires.
            const int left = std::clamp(handle == 1 ? x - w : x, 0, std::max(width - w, 0));
            // The image keeps its width and is stretched to the component's height.
            g.drawImage(image, left, 0, w, height, 0, 0, w, image.getHeight());
            continue;
        }
        g.setColour(mSelectorColour);
        juce::Path triangle;
        // The tip points down at the value's column, and the line below marks that column over the
        // full height.
        triangle.addTriangle(static_cast<float>(x - 7), 0.0f, static_cast<float>(x + 7), 0.0f, static_cast<float>(x),
                             10.0f);
        g.fillPath(triangle);
        g.fillRect(x, 0, 1, height);
    }
}

void RangeSelector::SetChildDrawing(bool enabled)
{
    // The cast gives null for a missing child or one without this interface, and nothing happens.
    if (auto* drawable = dynamic_cast<IDrawableComponent*>(mChild.getComponent()))
        drawable->mDrawingEnabled = enabled;
}

void RangeSelector::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // The press may come from the child, so its position is converted before it is compared with
    // the handles.
    const juce::MouseEvent e = event.getEventRelativeTo(this);
    mDragging = false;
    if (!isEnabled())
        return;
    GuardedCall(*this, "handle press", [&] {
        // Start is tested first and wins when both handles are within reach. If they coincide,
        // dragging right still works, because mouseDrag then hands over to stop.
        for (const std::int32_t id : {mStartId, mStopId})
            if (std::abs(static_cast<float>(e.x - HandleX(id))) < mGrabDistance && e.y <= kGrabHeight)
            {
                mDraggedParam = id;
                mDragging = true;
                // The undo step opens before the gesture is held, and EndDrag undoes the two in
                // reverse order.
                mUndoStep.Open();
                mGestures.Hold();
                SetChildDrawing(false);
                return;
            }
    });
}

void RangeSelector::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    const juce::MouseEvent e = event.getEventRelativeTo(this);
    if (mDragging && mChild != nullptr)
        GuardedCall(*this, "handle drag", [&] {
            const float span = static_cast<float>(mChild->getWidth() - 1);
            // The inverse of HandleX: with the child at 10 and 201 wide, a pointer at 60 gives 50
            // / 200 = 0.25. A child at most one pixel wide has no span and gives 0.
            float v = span > 0.0f ? static_cast<float>(e.x - mChild->getX()) / span : 0.0f;
            v = std::clamp(v, 0.0f, 1.0f);
            // Crossing the other handle swaps the dragged one, which keeps start at or below stop.
            // With start 0.3 and stop 0.6, dragging start to 0.7 writes 0.7 to stop and leaves
            // start at its last value.
            if (mDraggedParam == mStartId && v > ValueOf(mStopId))
                mDraggedParam = mStopId;
            else if (mDraggedParam == mStopId && v < ValueOf(mStartId))
                mDraggedParam = mStartId;
            VLOG(LogChannel::kGui, CLog::kNotice, "Drag (", getName().toStdString(), ": val = ",
                 FormatNumber(v, NumberFormat::kFixed, 6), " for param ", DecimalText(mDraggedParam));
            SetDraggedValue(v);
        });
    repaint();
}

void RangeSelector::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    EndDrag();
}

void RangeSelector::EndDrag()
{
    // The flag is cleared before the gesture and undo step end, and its old value decides whether
    // the child's drawing is switched back on. Calls without a drag therefore leave the child
    // alone.
    const bool dragging = std::exchange(mDragging, false);
    mGestures.Release();
    mUndoStep.Close();
    if (dragging)
        SetChildDrawing(true);
}

void RangeSelector::OnShowingChanged(bool showing)
{
    // A component hidden in mid-drag may not see the button come up, so the drag ends here.
    if (!showing)
        EndDrag();
    SmartComponent::OnShowingChanged(showing);
}

void RangeSelector::enablementChanged()
{
    SmartComponent::enablementChanged();
    // mouseDown refuses new drags while disabled; this ends one that had already begun.
    if (!isEnabled())
        EndDrag();
}

} // namespace Velquin::JuceVelquinLib

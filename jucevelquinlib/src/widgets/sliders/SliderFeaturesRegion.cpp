// The highlighted region (SliderFeatures.h).
#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin::JuceVelquinLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;
using DeclarativeUI::AttributeRegistry;
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::XmlBuildContext;

namespace {

constexpr char kHighlightColor[] = "highlight-color";
constexpr char kHighlightEditRange[] = "highlight-edit-range";
// Parameter titles. The region itself is required; the three flags are optional, and a missing one
// is kept as index -1.
constexpr char kRegionTitle[] = "highlighted-region";
constexpr char kOnTitle[] = "highlight-on";
constexpr char kEditTitle[] = "highlight-edit";
constexpr char kHoverTitle[] = "highlight-hover";
// The region parameter's block is two floats, the lower edge followed by the upper edge.
constexpr std::size_t kRecordSize = 2 * sizeof(float);
// The narrowest range the mouse leaves.
constexpr float kMinWidth = 0.05f;
// Where a range pushed against the top starts.
constexpr float kTopStart = 0.95f;
constexpr float kEdgeSensitivity = 0.004f;
constexpr std::uint32_t kTransparentWhite = 0x00ffffffu;

} // namespace

void WithHighlightedRegion::AddAttributes(AttributeRegistry& registry)
{
    registry.AddColourMemberWithDefault(kHighlightColor, &WithHighlightedRegion::mHighlightColour, juce::Colour(0xffffff00u))
        .AddBoolMember(kHighlightEditRange, &WithHighlightedRegion::mEditRange, true);
}

void WithHighlightedRegion::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                           const ParametersAttributes& parameters)
{
    ISlider& slider = GetSlider();
    mName = name;
    const XmlNode* style = ViewStyleNode(node, context);
    mHighlightColour = ViewColourAttribute(kHighlightColor, node, style, mHighlightColour, context);
    mEditRange = Utils::GetBoolAttributeWithMax(kHighlightEditRange, node, style, true, context);

    // Has to be found before RegionId is called, as that call converts this index to an id.
    mRegionParamIdx = EntryOfParamTitle(parameters, kRegionTitle);
    if (mRegionParamIdx < 0)
        throw CException(std::string("WithHighlightedRegion: Can't find highlighted-region parameter for component ") +
                             name,
                         kSliderFeaturesSource, __LINE__);
    DeclarativeUI::IParameterController* region = slider.GetParameterController(RegionId());
    // Checked once at build time, because SetRegion writes exactly this many bytes and ReadRegion
    // copies as many.
    if (!region->IsDataParameter() || region->GetData().size != kRecordSize)
        throw CException(
            std::string("WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max value)") +
                name,
            kSliderFeaturesSource, __LINE__);
    mHighlightOnIdx = EntryOfParamTitle(parameters, kOnTitle);
    mHighlightEditIdx = EntryOfParamTitle(parameters, kEditTitle);
    mHighlightHoverIdx = EntryOfParamTitle(parameters, kHoverTitle);

    slider.RegisterSignal("HasHighlight", &mHasHighlightSignal);
    slider.RegisterSlot<void()>("RemoveHighlight", [this] { RemoveHighlight(); });
    // A range a preset or the host left shows when the editor opens (the creator's first model update is
    // the main parameter's); "HasHighlight" waits for a model update, when listeners are connected.
    const Region stored = ReadRegion();
    // Stored directly and not through SetRegion, which would write the same range back to the
    // parameter.
    mRegionMin = stored.min;
    mRegionMax = stored.max;
}

std::int32_t WithHighlightedRegion::RegionId()
{
    return GetSlider().GetParamIdFromIdx(mRegionParamIdx);
}

std::uint32_t WithHighlightedRegion::GetHighlightParamId()
{
    return static_cast<std::uint32_t>(RegionId());
}

// Reads the range from the parameter, not from the members that Paint uses. A block that is
// missing, of another size, or holding NaN or infinity gives a default Region.
WithHighlightedRegion::Region WithHighlightedRegion::ReadRegion()
{
    // Presets and host states fill the block: only two finite floats make a range.
    const DeclarativeUI::ParamDataBlock block = GetSlider().GetParameterController(RegionId())->GetData();
    Region region;
    if (block.data != nullptr && block.size == kRecordSize)
    {
        float edges[2];
        // Copied as bytes, so the block needs no float alignment.
        std::memcpy(edges, block.data, kRecordSize);
        if (std::isfinite(edges[0]) && std::isfinite(edges[1]))
            return {edges[0], edges[1]};
    }
    // Logged once per feature: this runs on model updates and mouse events, and a lasting bad
    // block would fill the log.
    if (!mBadRegionLogged)
    {
        mBadRegionLogged = true;
        VLOG(LogChannel::kGui, CLog::kError,
             mName + ": highlighted-region holds no valid range (" + FormatNumber(static_cast<double>(block.size), NumberFormat::kFixed, 0) +
                 " bytes), none shown");
    }
    return region;
}

float WithHighlightedRegion::FlagValue(std::int32_t index)
{
    // A missing flag reads as -1, which fails the "> 0.5" tests of the callers.
    if (index == -1)
        return -1.0f;
    ISlider& slider = GetSlider();
    return slider.GetSliderValue(slider.GetParamIdFromIdx(index));
}

bool WithHighlightedRegion::IsHighlightShown()
{
    // With no "highlight-on" parameter the range counts as shown. With one, either that flag or
    // the hover flag is enough.
    return mHighlightOnIdx == -1 || FlagValue(mHighlightOnIdx) > 0.5f ||
           (mHighlightHoverIdx != -1 && FlagValue(mHighlightHoverIdx) > 0.5f);
}

bool WithHighlightedRegion::IsHighlightEditable()
{
    // The opposite default to IsHighlightShown: without a "highlight-edit" parameter the range
    // cannot be edited.
    return IsHighlightShown() && mHighlightEditIdx != -1 && FlagValue(mHighlightEditIdx) > 0.5f;
}

bool WithHighlightedRegion::IsHovered()
{
    // The index test matters here, since the -1 that FlagValue gives for a missing parameter is
    // not 0 and would count as hovered.
    return mHighlightHoverIdx != -1 && FlagValue(mHighlightHoverIdx) != 0.0f;
}

// Stores a range, writes it to the parameter and repaints. It does not order or limit the edges,
// so callers pass them ready. "HasHighlight" is not sent from here but from UpdateViewFromModel.
void WithHighlightedRegion::SetRegion(float min, float max)
{
    if (min == mRegionMin && max == mRegionMax)
        return;
    // Set before the write, so an update that brings the same range back finds nothing changed and
    // does not repaint again.
    mRegionMin = min;
    mRegionMax = max;
    const float record[2] = {min, max};
    GetSlider().SetParamData(RegionId(), record, kRecordSize, true);
    GetComponent().repaint();
}

void WithHighlightedRegion::AddHighlight()
{
    // An existing range is kept; this only creates a first one.
    if (ReadRegion().IsSet())
        return;
    const float d = GetSlider().GetSliderValue(-1);
    // The range runs 0.25 up from the main value: 0.4 gives 0.4 to 0.65. Near the top it ends at 1
    // and starts no higher than 0.95, so 0.8 gives 0.8 to 1 and 0.98 gives 0.95 to 1.
    if (d + 0.25f >= 1.0f)
        SetRegion(std::min(d, kTopStart), 1.0f);
    else
        SetRegion(d, d + 0.25f);
}

void WithHighlightedRegion::RemoveHighlight()
{
    // "No range" is stored in the parameter as -1 for both edges, so a removal is saved like any
    // other edit.
    SetRegion(-1.0f, -1.0f);
}

void WithHighlightedRegion::UpdateHasHighlight()
{
    // Being shown is not enough: the range must be set and also be editable or hovered. The signal
    // goes out on a change of this answer only.
    const bool has = (IsHighlightEditable() || IsHovered()) && ReadRegion().IsSet();
    if (has == mHasHighlight)
        return;
    mHasHighlight = has;
    mHasHighlightSignal(has ? 1 : 0);
}

void WithHighlightedRegion::UpdateViewFromModel(std::int32_t paramId)
{
    ISlider& slider = GetSlider();
    if (paramId == RegionId())
    {
        const Region region = ReadRegion();
        if (region.min != mRegionMin || region.max != mRegionMax)
        {
            mRegionMin = region.min;
            mRegionMax = region.max;
            GetComponent().repaint();
        }
        // Runs even when the edges match, because SetRegion and ReadAttributes may have stored
        // them already without sending the signal.
        UpdateHasHighlight();
        return;
    }
    // The flags change how the range looks and whether it counts as a highlight, but not its
    // edges, so nothing is read into the members here.
    for (const std::int32_t index : {mHighlightOnIdx, mHighlightHoverIdx, mHighlightEditIdx})
        if (index != -1 && paramId == slider.GetParamIdFromIdx(index))
        {
            GetComponent().repaint();
            UpdateHasHighlight();
            return;
        }
}

bool WithHighlightedRegion::InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId)
{
    ISlider& slider = GetSlider();
    // Takes over events aimed at the painted main parameter, and only while editing is possible;
    // anything else passes with paramId unchanged.
    if (!IsHighlightEditable() || !mEditRange || paramId != slider.GetPaintedParamId())
        return false;
    Region region = ReadRegion();
    if (!region.IsSet())
        return false;
    const std::int32_t regionId = RegionId();
    // Either modifier picks the lower edge; without them the upper edge moves.
    const bool lower = (event.mods.getRawFlags() & (kModShift | kModRight)) != 0;
    // References into the local copy: the cases below change the edges freely, and nothing is
    // stored until SetRegion.
    float& a = region.min;
    float& b = region.max;
    switch (kind)
    {
    case kInterceptMouseDown:
        // The drag runs on the region parameter but starts from the value of the chosen edge.
        slider.StartDrag(event, regionId, lower ? a : b);
        mEditingMin = lower;
        return true;
    case kInterceptDrag:
    case kInterceptWheelDrag:
    {
        // Shift pressed or let go mid-drag: the other edge, from where the mouse is now.
        const bool restart = mEditingMin != lower;
        const float g = slider.MouseDrag(event, regionId, lower ? a : b, kEdgeSensitivity, false, restart);
        if (!lower)
        {
            // The lower edge is pushed ahead, never closer than the narrowest range.
            b = g;
            // From 0.4 to 0.6, dragging the upper edge to 0.42 moves the lower one to 0.37. At
            // 0.03 there is no room left below, so the range becomes 0 to 0.05.
            if (a > g - kMinWidth)
            {
                if (g - kMinWidth >= 0.0f)
                {
                    a = g - kMinWidth;
                    if (g - kMinWidth == 0.0f)
                        b = kMinWidth;
                }
                else
                {
                    a = 0.0f;
                    b = kMinWidth;
                }
            }
        }
        else
        {
            a = g;
            // The same push upwards: from 0.4 to 0.6, a lower edge at 0.58 moves the upper one to
            // 0.63. At 0.97 the sum would be 1.02, so the range becomes 0.95 to 1.
            if (g > b - kMinWidth)
            {
                const float s = g + kMinWidth;
                if (s > 1.0f)
                {
                    a = kTopStart;
                    b = 1.0f;
                }
                else
                {
                    b = s;
                    if (s == 1.0f)
                        a = kTopStart;
                }
            }
        }
        SetRegion(a, b);
        // Remembered for the next drag event, whose restart test compares against it.
        mEditingMin = lower;
        return true;
    }
    case kInterceptDoubleClick:
    {
        // Replaces the existing range with one at the main value: 0.4 gives 0.4 to 0.65. If the
        // sum reaches 1 the narrow top range is used, so 0.8 gives 0.95 to 1.
        const float d = slider.GetSliderValue(-1);
        const float s = d + 0.25f;
        if (s > 1.0f)
            SetRegion(kTopStart, 1.0f);
        else
            SetRegion(s == 1.0f ? kTopStart : d, s);
        return true;
    }
    default:
        // The release closes the region's gesture; a move marks it as the one under the pointer.
        paramId = regionId;
        return false;
    }
}

void WithHighlightedRegion::Paint(juce::Graphics& g)
{
    // Works on the stored edges and does not read the parameter block; SetRegion and
    // UpdateViewFromModel keep them current.
    if (!IsHighlightShown() || !Region{mRegionMin, mRegionMax}.IsSet())
        return;
    const std::int32_t flags = (IsHighlightEditable() ? kRangeEndTicks : 0) | (IsHovered() ? kRangeGlow : 0);
    GetSlider().DrawRange(g, mRegionMin, mRegionMax, mHighlightColour, juce::Colour(kTransparentWhite), flags);
}

} // namespace Velquin::JuceVelquinLib

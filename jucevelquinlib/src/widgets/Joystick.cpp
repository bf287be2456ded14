/*
 * Drives two parameters, X and Y, from one control drawn as a frame of an image strip that covers
 * a square grid of positions. Create reads the attributes, builds the component, loads the image
 * and then sizes the component from it. A press records both values; each drag adds the scaled
 * distance from that press and writes both parameters through mGestures, until a release or a
 * disable closes the edits. The picture follows the model: UpdateViewFromModel turns the current
 * values into a frame index, which Draw shows.
 */
#include "jucevelquinlib/src/widgets/Joystick.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Create stores the strip under this key; Draw and SetSizeFromImage look it up by the same one.
constexpr char kJoystickImageKey[] = "image";
// About 45 degrees in radians. ComputeImageIndex turns by minus this angle and
// TransformCoordinates by plus this angle, so a change keeps the pointer and the picture in step.
constexpr float kTurn = 0.785379f;

// The frame count an image name ends in ("pad_49.png" holds 49), as stoi reads it; -1 without one.
std::int32_t FrameCountOfName(const std::string& imageName)
{
    const std::string stem = RemoveExtension(imageName);
    const std::size_t underscore = stem.rfind('_');
    try
    {
        // A name without an underscore is parsed whole, so "49.png" also gives 49.
        return ParseDecimalInt(underscore == std::string::npos ? stem : stem.substr(underscore + 1));
    }
    catch (const std::exception&)
    {
        return -1;
    }
}

// A normalized value of 1 times n lands one past the last cell, so the clamp brings it back: 7
// becomes 6 when n is 7. An empty grid gives cell 0, which also keeps std::clamp from getting an
// upper bound below its lower one.
std::int32_t ClampCell(std::int32_t v, std::int32_t n)
{
    return n <= 0 ? 0 : std::clamp(v, 0, n - 1);
}

} // namespace

std::vector<std::int32_t> XYParameterIds(const ParametersAttributes& parameters, const std::string& kind,
                                         const std::string& name)
{
    std::vector<std::int32_t> ids = BoundIds(parameters);
    // The joystick indexes ids 0 and 1 without further checks, so this test is what keeps those
    // reads within the vector. Ids past the second are kept in the result.
    if (ids.size() < 2)
        VTHROW(kind + " " + name + " needs two parameters (X and Y), " +
               DecimalText(static_cast<std::int64_t>(ids.size())) + " given");
    return ids;
}

void Joystick::GetJoystickAttributes(JoystickAttributes& attributes, XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = StyleNodeOf(node, context);
    if (const XmlAttribute* image = UIBuilderUtils::GetAttribute("image", node, style))
    {
      attributes.imageName =
          ApplyStringAliases(AttributeText(image), context.mStringConstants);
      attributes.frameCount = FrameCountOfName(attributes.imageName);
      // "image-nb" is read, and then required, only when the file name gives no count; a count in
      // the name wins over the attribute.
      if (attributes.frameCount < 0) {
        const XmlAttribute *count =
            UIBuilderUtils::GetAttribute("image-nb", node, style);
        CheckRequiredAttribute(count, __FILE__, __LINE__, "image-nb");
        attributes.frameCount = AtoiAttribute(count, 0);
        }
    }
    const XmlAttribute* mapping = UIBuilderUtils::GetAttribute("mapping", node, style);
    const XmlAttribute* low = UIBuilderUtils::GetAttribute("mapping-min", node, style);
    const XmlAttribute* high = UIBuilderUtils::GetAttribute("mapping-max", node, style);
    // Giving any one of the three attributes makes both limits mandatory, while the curve may be
    // left out and falls back to the default spec.
    if (mapping != nullptr || low != nullptr || high != nullptr)
    {
        CheckRequiredAttribute(low, __FILE__, __LINE__, "mapping-min");
        CheckRequiredAttribute(high, __FILE__, __LINE__, "mapping-max");
        const MappingTools::IPotardMapping *curve =
            MappingTools::PotardMappingUtils::GetMappingFromString(
                mapping != nullptr ? AttributeText(mapping)
                                   : MappingTools::PotardMappingUtils::
                                         GetDefaultMappingSpec());
        // Every axis gets the same range and curve, which is why the constructor can take the
        // first mapping for both X and Y.
        for (MappingTools::Mapping& axis : attributes.mappings)
          axis = MappingTools::Mapping(
              static_cast<float>(ParseLeadingDouble(AttributeText(low))),
              static_cast<float>(ParseLeadingDouble(AttributeText(high))),
              curve);
        attributes.hasMapping = true;
    }
    // -1 marks an absent attribute, and the constructor then leaves the mapping's own precision
    // alone.
    attributes.precision = AtoiAttribute(UIBuilderUtils::GetAttribute("mapping-precision", node, style), -1);
    if (const XmlAttribute* rotate = UIBuilderUtils::GetAttribute("rotate", node, style))
        attributes.rotate = GetBoolAttribute(rotate, "rotate");
}

Joystick* Joystick::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const std::vector<std::int32_t> ids = XYParameterIds(parameters, "Joystick", name);
    JoystickAttributes attributes;
    GetJoystickAttributes(attributes, node, context);
    // Held by a unique_ptr until the end, so a throw from the image check below frees the
    // joystick; the caller owns the pointer that is released.
    auto joystick = std::make_unique<Joystick>(name, attributes, context.mBuilder, ids);
    // An empty name, meaning no "image" attribute, is accepted and gives a joystick without a
    // picture; a name that cannot be loaded is an error.
    if (!attributes.imageName.empty() && !joystick->SetImage(kJoystickImageKey, attributes.imageName))
        throw CException("Can't find image " + attributes.imageName + " for joystick " + name,
                         "Velquin::JuceVelquinLib::Joystick::Create", __LINE__);
    // Has to follow SetImage, since the size comes from the loaded strip.
    joystick->SetSizeFromImage(kJoystickImageKey);
    MidiAssignable::Init(*joystick, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         joystick.get());
    RegisterParamTooltip(joystick.get(), *joystick, context.mParamTooltipManager, parameters);
    return joystick.release();
}

Joystick::Joystick(const std::string& name, const JoystickAttributes& attributes, IParameterControllerGenerator* generator,
                   const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mGestures(*this, *this)
{
    SetClickOnMouseDown(true);
    mNbImages = attributes.frameCount;
    mRotate = attributes.rotate;
    for (std::size_t axis = 0; axis < 2; ++axis)
    {
        // Later sources override earlier ones: the parameter's own mapping, then the one from the
        // attributes, then just the precision. These mappings serve the texts shown to the user;
        // the values written to the parameters stay normalized.
        MappingTools::Mapping& mapping = axis == 0 ? mMappingX : mMappingY;
        if (IParameterController* controller = FindBoundController(*this, mParamIds[axis]))
            mapping = controller->GetMapping();
        if (attributes.hasMapping)
            mapping = attributes.mappings[0];
        if (attributes.precision != -1)
        {
            mapping.mPrecision = attributes.precision;
            mapping.mPrecisionFineTune = 1;
        }
    }
    mGuiOldValueNormalizedX = Value(0);
    mGuiOldValueNormalizedY = Value(1);
    UpdateImageIndex();
}

Joystick::~Joystick()
{
    // Ends edits still open if the joystick is destroyed in the middle of a drag, while the view
    // part that looks up the controllers still exists.
    mGestures.CloseAll();
}

const AttributeRegistry& Joystick::GetAttributeRegistry() const
{
    // Built once on first use and shared by all joysticks; it starts from the registry of
    // SmartComponent, so the common attributes stay available.
    static const AttributeRegistry registry = [] {
        AttributeRegistry r("joystick", SmartComponent::GetSmartComponentRegistry());
        r.AddIntMember("image-nb", &Joystick::mNbImages, 0);
        r.AddBoolMember("rotate", &Joystick::mRotate, false);
        return r;
    }();
    return registry;
}

float Joystick::Value(std::size_t axis)
{
    IParameterController* controller = FindBoundController(*this, mParamIds[axis]);
    // An axis without a controller reads as 0, so drawing and texts work without a binding.
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

bool Joystick::IsDisabled() const
{
    return !isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled());
}

bool Joystick::InLearnMode() const
{
    const auto& entries = GetEntries();
    if (entries.empty())
        return false;
    // The mode is read from the first entry alone, the same one whose overlay Draw paints.
    const MidiAssignable& midi = entries.front().midi;
    return midi.mMidiLearnOn || midi.mMapAssignModeOn || midi.mMacroAssignOn;
}

std::int32_t Joystick::ComputeImageIndex(float x, float y)
{
    // The strip holds n x n frames: 49 images give a grid of 7. A count that is not a square is
    // rounded down to the next one, so 50 also gives 7.
    const auto n = static_cast<std::int32_t>(std::sqrt(static_cast<double>(std::max(mNbImages, 0))));
    if (!mRotate)
    {
        const std::int32_t column = ClampCell(static_cast<std::int32_t>(static_cast<float>(n) * Value(0)), n);
        // Rows count from the top while Y grows upward, hence 1 - Y. With 49 frames and both
        // values at 0.5, column and row are both 3 and the index is 3 + 7 * 3 + 1 = 25; indices
        // start at 1.
        const std::int32_t row = ClampCell(static_cast<std::int32_t>(static_cast<float>(n) * (1.0f - Value(1))), n);
        return column + n * row + 1;
    }
    const float c = std::cos(-kTurn);
    const float s = std::sin(-kTurn);
    // 1 / sqrt(2) shrinks the turned square so that its corners just reach the edges of the grid.
    // X = Y = 1 lands at about (1, 0.5), the middle of the right edge; with 49 frames that is
    // column 6, row 3, index 28.
    const float k = 0.70710677f;
    const float turnedX = 0.5f + k * (c * (x - 0.5f) - s * (y - 0.5f));
    const float turnedY = 0.5f + k * (s * (x - 0.5f) + c * (y - 0.5f));
    const std::int32_t column = ClampCell(static_cast<std::int32_t>(static_cast<float>(n) * turnedX), n);
    const std::int32_t row = ClampCell(static_cast<std::int32_t>(static_cast<float>(n) * turnedY), n);
    return column + n * row + 1;
}

void Joystick::TransformCoordinates(float& x, float& y) const
{
    if (!mRotate)
    {
        // Screen y grows downward, Y upward; the offset itself turns round (a still pointer moves nothing).
        y = -y;
        return;
    }
    const float c = std::cos(kTurn);
    const float s = std::sin(kTurn);
    // The inverse of the shrink in ComputeImageIndex. A drag of 100 pixels to the right gives
    // roughly 100 on both axes, and 100 down gives roughly -100 on X and 100 on Y, which matches
    // where those values appear in the turned picture.
    const float k = 1.4142135f;
    // x is overwritten before y is computed, so its old value must be kept.
    const float oldX = x;
    x = 0.5f + k * (c * (oldX - 0.5f) - s * (y - 0.5f));
    y = 0.5f + k * (s * (oldX - 0.5f) + c * (y - 0.5f));
}

void Joystick::UpdateImageIndex()
{
    const std::int32_t index = ComputeImageIndex(Value(0), Value(1));
    // Many value changes stay within one grid cell, and those cost no repaint.
    if (index != mCurrentImageIndex && index > 0)
    {
        mCurrentImageIndex = index;
        repaint();
    }
}

void Joystick::UpdateViewFromModel(std::int32_t)
{
    // The id is ignored because the frame depends on both axes.
    UpdateImageIndex();
}

void Joystick::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabled())
        return;
    // Held before the learn mode return as well; mouseUp releases in either case.
    mGestures.Hold();
    // A press selects one parameter for assignment: X, or Y with Shift. In learn mode that is all
    // it does.
    const std::size_t clicked = event.mods.isShiftDown() ? 1 : 0;
    if (IParameterController* controller = FindBoundController(*this, mParamIds[clicked]))
        controller->SelectForAssignment(event.mods.isRightButtonDown(), false);
    if (InLearnMode())
        return;
    // The base for the whole drag. mouseDrag adds the total distance since the press to these
    // values, so they must not be updated while dragging.
    mGuiOldValueNormalizedX = Value(0);
    mGuiOldValueNormalizedY = Value(1);
    SmartComponent::mouseDown(event);
}

void Joystick::mouseDrag(const juce::MouseEvent& event)
{
    // The held test drops the rest of a drag whose gesture enablementChanged has already ended,
    // even if the joystick is enabled again before the button goes up.
    if (IsDisabled() || InLearnMode() || !mGestures.IsHeld())
        return;
    // Pixels for the full range. From 0.5, a drag of 50 pixels to the right gives X 0.7 normally
    // and 0.5125 with Ctrl or the right button.
    const float sensitivity = event.mods.isCtrlDown() || event.mods.isRightButtonDown() ? 4000.0f : 250.0f;
    float dx = static_cast<float>(event.getDistanceFromDragStartX());
    float dy = static_cast<float>(event.getDistanceFromDragStartY());
    TransformCoordinates(dx, dy);
    const float x = std::clamp(mGuiOldValueNormalizedX + dx / sensitivity, 0.0f, 1.0f);
    const float y = std::clamp(mGuiOldValueNormalizedY + dy / sensitivity, 0.0f, 1.0f);
    // Both axes are written on every drag event, even when one has not moved. The notification
    // reaches this view too, and that is how the frame follows the pointer.
    GuardedCall(*this, "joystick drag", [&] {
        mGestures.WriteValue(mParamIds[0], x, true);
        mGestures.WriteValue(mParamIds[1], y, true);
    });
    VLOG(LogChannel::kGuiEvent, CLog::kNotice, "Joystick::MouseDrag mGuiOldValueNormalizedX=", mGuiOldValueNormalizedX,
         " - mParamFloatValue=", Value(0), "\n[LOG] ## sensitivity = ", sensitivity, "\n[LOG] ## mouseDiffX = ",
         dx / sensitivity, "\n[LOG] ## offsetX = ", dx);
    VLOG(LogChannel::kGuiEvent, CLog::kNotice, "Joystick::MouseDrag mGuiOldValueNormalizedY=", mGuiOldValueNormalizedY,
         " - mParamFloatValue=", Value(1), "\n[LOG] ## sensitivity = ", sensitivity, "\n[LOG] ## mouseDiffY = ",
         dy / sensitivity, "\n[LOG] ## offsetY = ", dy);
    SmartComponent::mouseDrag(event);
}

void Joystick::mouseUp(const juce::MouseEvent& event)
{
    // What the press began ends here, even when the joystick was disabled meanwhile.
    mGestures.Release();
    if (!IsDisabled())
        SmartComponent::mouseUp(event);
}

void Joystick::enablementChanged()
{
    SmartComponent::enablementChanged();
    // Disabling in the middle of a drag ends the host edits now rather than at the release of the
    // button.
    if (!isEnabled())
        mGestures.Release();
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (InLearnMode())
        return;
    IParameterController* x = FindBoundController(*this, mParamIds[0]);
    IParameterController* y = FindBoundController(*this, mParamIds[1]);
    // The reset is all or nothing: if one axis has no controller or cannot be reset, neither is
    // touched.
    if (x == nullptr || y == nullptr || x->IsResetable() == 0 || y->IsResetable() == 0)
        return;
    GuardedCall(*this, "joystick reset", [&] {
        // With Ctrl the current values are written back without notifying the views, so the host
        // sees an edit of both parameters but nothing moves. The return leaves the lambda only.
        if (event.mods.isCtrlDown())
        {
            mGestures.WriteValue(mParamIds[0], x->GetValue(), false);
            mGestures.WriteValue(mParamIds[1], y->GetValue(), false);
            return;
        }
        // 0.5 is the middle of the normalized range, so the stick goes back to the centre whatever
        // the mapping.
        mGestures.WriteValue(mParamIds[0], 0.5f, true);
        mGestures.WriteValue(mParamIds[1], 0.5f, true);
    });
}

void Joystick::Draw(juce::Graphics& g)
{
    const juce::Image frame = GetImageFromStrip(kJoystickImageKey, static_cast<std::uint32_t>(mCurrentImageIndex));
    // Without a usable frame nothing is painted, the learn overlay and hover tint included.
    if (!frame.isValid() || mNbImages < 1)
        return;
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    g.drawImage(frame, bounds);
    const auto& entries = GetEntries();
    // The last argument makes JUCE use the frame's alpha as a mask filled with the current colour,
    // so the overlay takes the shape of the picture rather than the whole rectangle.
    if (!entries.empty() && entries.front().midi.PaintLearnOverlay(g))
        g.drawImage(frame, bounds, juce::RectanglePlacement::stretchToFit, true);
    const juce::Colour hover = GetBackgroundColour();
    // A fully transparent background colour means no hover tint.
    if (isEnabled() && isMouseOver() && hover.getAlpha() != 0)
    {
        g.setColour(hover);
        g.drawImage(frame, bounds, juce::RectanglePlacement::stretchToFit, true);
    }
}

void Joystick::SetSizeFromImage(const std::string& key)
{
    const juce::Image frame = GetImageFromStrip(key, static_cast<std::uint32_t>(mCurrentImageIndex));
    if (!frame.isValid())
        return;
    int width = getWidth();
    int height = getHeight();
    // A width or height that is already set wins; the image supplies just the missing one.
    if (width <= 0)
        width = frame.getWidth();
    if (height <= 0)
        height = mNbImages < 2 ? frame.getHeight() : frame.getHeight() / mNbImages;
    setBounds(getX(), getY(), width, height);
}

std::string Joystick::GetParamValueAsString(std::int32_t paramId)
{
    if (paramId == mParamIds[0])
        return FormatFloat(mMappingX.NormalizedToValue(Value(0)), mMappingX.mPrecision);
    if (paramId == mParamIds[1])
        return FormatFloat(mMappingY.NormalizedToValue(Value(1)), mMappingY.mPrecision);
    // An id that belongs to neither axis reads as zero, written with the X precision.
    return FormatFloat(0.0f, mMappingX.mPrecision);
}

void Joystick::AddTooltipEntries(std::vector<TooltipEntry>& entries)
{
    // Replaces whatever the list held: both axes share one entry, filed under the view's current
    // parameter, or -1 without a controller.
    entries.clear();
    TooltipEntry entry;
    IParameterController* current = GetParameterController(-1);
    entry.id = current != nullptr ? current->GetParamId() : -1;
    entry.name = GetDisplayName(-1);
    // Three decimals whatever the mapping's precision. With both ranges 0 to 1, values 0.5 and
    // 0.25 read "X:0.500, Y:0.250"; wide ranges can make the text long enough to be cut below.
    const std::string text = "X:" + FormatNumber(mMappingX.NormalizedToValue(Value(0)), NumberFormat::kFixed, 3) +
                             ", Y:" + FormatNumber(mMappingY.NormalizedToValue(Value(1)), NumberFormat::kFixed, 3);
    entry.text = text.substr(0, Utf8CutLength(text, 30));
    entries.push_back(std::move(entry));
}

} // namespace Velquin::JuceVelquinLib

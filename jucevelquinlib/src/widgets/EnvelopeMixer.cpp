/*
 * Shows five points joined by four segments and lets each point be dragged, writing its x and y
 * parameters. The points live in a unit square that is displayed as a diamond: PointPixel turns a
 * point into the view and ToModel takes the mouse back the opposite way, so hit tests and drags
 * work in the parameters' own space. When coefficients are enabled, moving a point also writes
 * four corner weights. Handle images are looked up by a key built from the point and its on or off
 * state.
 */
#include "jucevelquinlib/src/widgets/EnvelopeMixer.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr const char* kPointRoles[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};
constexpr const char* kImageSuffixes[] = {"0Off.png", "0On.png", "1Off.png", "1On.png", "2Off.png",
                                          "2On.png",  "3Off.png", "3On.png", "4Off.png", "4On.png"};
constexpr char kImagePathKey[] = "img-path";
// Nearly 45 degrees in radians. ToView and FromView use it with opposite signs and with scales
// whose product is 1, so each undoes the other; change them together.
constexpr float kAngle = 0.785379f;

std::string ImageKey(std::size_t i)
{
    return kImagePathKey + FormatNumber(static_cast<double>(i), NumberFormat::kFixed, 0);
}

// The point (x, y) turned by `angle` and scaled by `scale` around (0.5, 0.5).
juce::Point<float> Turn(float x, float y, float angle, float scale)
{
    const float c = 0.5f;
    return {c + scale * (std::cos(angle) * (x - c) - std::sin(angle) * (y - c)),
            c + scale * (std::sin(angle) * (x - c) + std::cos(angle) * (y - c))};
}

} // namespace

EnvelopeMixer* EnvelopeMixer::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    ModelSpaceNode read = ReadModelSpaceNode(node, name, context, 0, "envelopemixer");
    const XmlNode* style = read.style;
    bool computeCoefficients = false;
    if (const XmlAttribute* compute = UIBuilderUtils::GetAttribute("compute-coeff", node, style))
        computeCoefficients = GetBoolAttribute(compute, name);
    // The coefficients are written by position: with "compute-coeff" the list must hold them.
    if (computeCoefficients)
        RequireParamCount(read.ids, kPointParams + kCoefficientParams, "envelopemixer with compute-coeff", name);

    auto mixer = std::make_unique<EnvelopeMixer>(name, context.mBuilder, read.ids, computeCoefficients);
    mixer->mPrecision = read.precision;
    mixer->mFineTunePrecision = read.fineTunePrecision;
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("line-color", node, style))
        mixer->mLineColour = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("hl-line-color", node, style))
        mixer->mHighlightLineColour = AColour::GetColourFromAttribute(colour, context);
    // Images are optional, but once a prefix is given all ten must load. It is joined to the
    // suffix without a separator, so "knob" gives "knob0Off.png".
    if (UIBuilderUtils::GetAttribute(kImagePathKey, node, style) != nullptr)
    {
        const std::string prefix = UIBuilderUtils::GetStringAttribute(kImagePathKey, node, style, "",
                                                                      context.mStringConstants);
        for (std::size_t i = 0; i < kPointParams; ++i)
        {
            const std::string file = prefix + kImageSuffixes[i];
            if (!mixer->AddImage(ImageKey(i), file, false))
                throw CException("Can't find image " + file + " for envelopemixer " + name,
                                 "Velquin::JuceVelquinLib::EnvelopeMixer::Create", 697);
        }
    }
    RegisterParamTooltip(mixer.get(), *mixer, context.mParamTooltipManager, read.parameters);
    return mixer.release();
}

EnvelopeMixer::EnvelopeMixer(const std::string& name, IParameterControllerGenerator* generator,
                             const std::vector<std::int32_t>& ids, bool computeCoefficients)
    : ModelSpaceEditor(name, generator, ids, kPointParams + kCoefficientParams, kSpace),
      mComputeCoefficients(computeCoefficients)
{
    // An id of -1 means no parameter. The ten coordinates are checked before ReadAll reads them;
    // missing coefficients matter only when they are to be computed.
    for (std::size_t i = 0; i < kPointParams; ++i)
        if (mParamIds[i] == -1)
            VTHROW(std::string("EnvelopeMixer::Create : unable to find parameter attached to ") + kPointRoles[i]);
    if (mComputeCoefficients)
        for (std::size_t i = kPointParams; i < kPointParams + kCoefficientParams; ++i)
            if (mParamIds[i] == -1)
                VTHROW(name + ": envelopemixer with compute-coeff lacks coefficient " +
                       FormatNumber(static_cast<double>(i - kPointParams), NumberFormat::kFixed, 0));
    for (int segment = 1; segment <= 4; ++segment)
    {
        const std::string number = FormatNumber(segment, NumberFormat::kFixed, 0);
        // The slots copy this lambda, and with it the segment number, because both are gone when
        // the loop step ends. Names count from 1, the array from 0: "segment-1-hl" sets entry 0.
        const auto set = [this, segment](bool on) {
            mSegmentHighlight[static_cast<std::size_t>(segment - 1)] = on;
            repaint();
        };
        RegisterSlot<void()>("segment-" + number + "-hl", [set] { set(true); });
        RegisterSlot<void()>("segment-" + number + "-no-hl", [set] { set(false); });
    }
    ReadAll();
    repaint();
}

EnvelopeMixer::~EnvelopeMixer() = default;

std::array<float, 4> EnvelopeMixer::Coefficients(float x, float y)
{
    // Bilinear weights of the corners (0,0), (1,0), (1,1) and (0,1), in that order. They add up to
    // 1: (0.25, 0.5) gives 0.375, 0.125, 0.125, 0.375.
    return {(1.0f - x) * (1.0f - y), x * (1.0f - y), x * y, (1.0f - x) * y};
}

juce::Point<float> EnvelopeMixer::ToView(float x, float y)
{
    // The scale shrinks the turned square to fit the unit view: (0,0) lands at the middle of the
    // left edge, (1,1) at the middle of the right edge and (1,0) at (0.5, 0).
    return Turn(x, y, -kAngle, 0.70710677f);
}

juce::Point<float> EnvelopeMixer::FromView(float x, float y)
{
    return Turn(x, y, kAngle, 1.4142135f);
}

void EnvelopeMixer::ReadAll()
{
    // Only the coordinates are cached; the coefficients are written and not read back.
    for (std::size_t i = 0; i < kPointParams; ++i)
        mPoints[i] = Value(i);
}

juce::Point<float> EnvelopeMixer::GetPoint(int point) const
{
    const std::size_t i = static_cast<std::size_t>(2 * std::clamp(point, 0, 4));
    return {mPoints[i], mPoints[i + 1]};
}

juce::Point<int> EnvelopeMixer::PointPixel(int point) const
{
    const juce::Point<float> p = GetPoint(point);
    const juce::Point<float> view = ToView(p.x, p.y);
    return ToPixel(view.x, view.y);
}

juce::Point<float> EnvelopeMixer::ToModel(juce::Point<float> mouse) const
{
    // The base class undoes the pixel mapping first, then the turn is undone; the order mirrors
    // PointPixel.
    const juce::Point<float> view = ModelSpaceEditor::ToModel(mouse);
    return FromView(view.x, view.y);
}

int EnvelopeMixer::FindHandle(juce::Point<float> model)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < 5; ++i)
        points.push_back(GetPoint(i));
    const int point = Nearest(points, model, 0.013f);
    if (point != -1)
    {
        // The handle number counts from 1 while GetPoint counts from 0. DragTo adds the mouse's
        // offset to these stored coordinates.
        mPressPointX = GetPoint(point - 1).x;
        mPressPointY = GetPoint(point - 1).y;
    }
    return point;
}

void EnvelopeMixer::SetPoint(int n, float x, float y)
{
    // n must be 1 to 5, as nothing clamps it here. Point 3 writes parameters 4 and 5.
    const std::size_t i = static_cast<std::size_t>(2 * (n - 1));
    Write(i, x);
    Write(i + 1, y);
    if (!mComputeCoefficients)
        return;
    // The weights describe the point just moved, whichever of the five it is, and replace those of
    // the point moved before.
    const std::array<float, 4> weights = Coefficients(x, y);
    for (std::size_t k = 0; k < weights.size(); ++k)
        Write(kPointParams + k, weights[k]);
}

void EnvelopeMixer::DragTo(juce::Point<float> model)
{
    SetPoint(mEdited, Moved(mPressPointX, model.x - mPress.x), Moved(mPressPointY, model.y - mPress.y));
    ReadAll();
}

void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const juce::Image image = GetImage(ImageKey(0));
    // The handle size is kept as a share of the component's size, so handles grow with it: a 20
    // pixel image in a width of 200 gives 0.1 and is drawn 40 wide at 400. An invalid image or an
    // empty component leaves the ratios as they were and avoids dividing by zero.
    if (image.isValid() && getWidth() > 0 && getHeight() > 0)
    {
        mImageWidthRatio = static_cast<float>(image.getWidth()) / static_cast<float>(getWidth());
        mImageHeightRatio = static_cast<float>(image.getHeight()) / static_cast<float>(getHeight());
    }
}

void EnvelopeMixer::Draw(juce::Graphics& g)
{
    const float height = static_cast<float>(getHeight());
    // Only the first segment set is highlighted, even if several are on. With none set the index
    // is the array's length, which matches no segment.
    const auto highlighted = std::find(mSegmentHighlight.begin(), mSegmentHighlight.end(), true);
    const int highlight = static_cast<int>(highlighted - mSegmentHighlight.begin());
    for (int segment = 0; segment < 4; ++segment)
    {
        g.setColour(segment == highlight ? mHighlightLineColour : mLineColour);
        g.drawLine(juce::Line<float>(PointPixel(segment).toFloat(), PointPixel(segment + 1).toFloat()), 0.007f * height);
    }
    const int w = static_cast<int>(static_cast<float>(getWidth()) * mImageWidthRatio);
    const int h = static_cast<int>(height * mImageHeightRatio);
    for (int i = 0; i < 5; ++i)
    {
        // Even keys hold the off images and odd keys the on images: while the point at i = 3 is
        // edited, key 7 selects "3On.png".
        const std::size_t key = static_cast<std::size_t>(2 * i + (mEdited == i + 1 ? 1 : 0));
        const juce::Image image = GetImage(ImageKey(key));
        if (!image.isValid())
            continue;
        const juce::Point<int> centre = PointPixel(i);
        // Every handle is stretched to the size derived from image 0 and centred on its point,
        // whatever its own image measures.
        g.drawImage(image, centre.x - w / 2, centre.y - h / 2, w, h, 0, 0, image.getWidth(), image.getHeight());
    }
}

} // namespace Velquin::JuceVelquinLib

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
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    Settings settings;
    const XmlAttribute* path = UIBuilderUtils::GetAttribute(kImagePathKey, node, style);
    const std::string prefix = path != nullptr ? UIBuilderUtils::GetStringAttribute(kImagePathKey, node, style, "",
                                                                                    context.mStringConstants)
                                               : std::string();
    settings.precision = ReadDragPrecision("mouse-precision", node, style, context, -1, name);
    settings.fineTunePrecision = ReadDragPrecision("mouse-precision-finetune", node, style, context, -5, name);
    if (const XmlAttribute* compute = UIBuilderUtils::GetAttribute("compute-coeff", node, style))
        settings.computeCoefficients = GetBoolAttribute(compute, name);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("line-color", node, style))
        settings.lineColour = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("hl-line-color", node, style))
        settings.highlightLineColour = AColour::GetColourFromAttribute(colour, context);
    // The coefficients are written by position: with "compute-coeff" the list must hold them.
    if (settings.computeCoefficients)
        RequireParamCount(ids, kPointParams + kCoefficientParams, "envelopemixer with compute-coeff", name);

    auto mixer = std::make_unique<EnvelopeMixer>(name, context.mBuilder, ids, settings);
    if (path != nullptr)
        for (std::size_t i = 0; i < kPointParams; ++i)
        {
            const std::string file = prefix + kImageSuffixes[i];
            if (!mixer->AddImage(ImageKey(i), file, false))
                throw CException("Can't find image " + file + " for envelopemixer " + name,
                                 "Velquin::JuceVelquinLib::EnvelopeMixer::Create", 697);
        }
    RegisterParamTooltip(mixer.get(), *mixer, context.mParamTooltipManager, parameters);
    return mixer.release();
}

EnvelopeMixer::EnvelopeMixer(const std::string& name, IParameterControllerGenerator* generator,
                             const std::vector<std::int32_t>& ids, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids),
      mPrecision(settings.precision), mFineTunePrecision(settings.fineTunePrecision),
      mLineColour(settings.lineColour), mHighlightLineColour(settings.highlightLineColour),
      mComputeCoefficients(settings.computeCoefficients), mGestures(*this, *this)
{
    mParamIds.resize(std::max(mParamIds.size(), kPointParams + kCoefficientParams), -1);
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
        const auto set = [this, segment](bool on) {
            mSegmentHighlight[static_cast<std::size_t>(segment - 1)] = on;
            repaint();
        };
        RegisterSlot<void()>("segment-" + number + "-hl", [set] { set(true); });
        RegisterSlot<void()>("segment-" + number + "-no-hl", [set] { set(false); });
    }
    for (int n = 1; n <= 5; ++n)
        ReadPoint(n);
    repaint();
}

EnvelopeMixer::~EnvelopeMixer()
{
    mGestures.CloseAll();
}

void EnvelopeMixer::OnParamIdChanging(std::size_t)
{
    mGestures.CloseAll();
}

std::array<float, 4> EnvelopeMixer::Coefficients(float x, float y)
{
    return {(1.0f - x) * (1.0f - y), x * (1.0f - y), x * y, (1.0f - x) * y};
}

juce::Point<float> EnvelopeMixer::ToView(float x, float y)
{
    return Turn(x, y, -kAngle, 0.70710677f);
}

juce::Point<float> EnvelopeMixer::FromView(float x, float y)
{
    return Turn(x, y, kAngle, 1.4142135f);
}

float EnvelopeMixer::Value(std::size_t index)
{
    const IParameterController* controller = FindBoundController(*this, mParamIds[index]);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void EnvelopeMixer::ReadPoint(int n)
{
    const std::size_t i = static_cast<std::size_t>(2 * (n - 1));
    mPoints[i] = Value(i);
    mPoints[i + 1] = Value(i + 1);
}

juce::Point<float> EnvelopeMixer::GetPoint(int point) const
{
    const std::size_t i = static_cast<std::size_t>(2 * std::clamp(point, 0, 4));
    return {mPoints[i], mPoints[i + 1]};
}

juce::Point<int> EnvelopeMixer::ToPixel(int point) const
{
    const juce::Point<float> p = GetPoint(point);
    const juce::Point<float> view = ToView(p.x, p.y);
    return kSpace.ToPixel(view.x, view.y, getWidth(), getHeight());
}

void EnvelopeMixer::FindPoint(float x, float y)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float distance = GetPoint(i).getDistanceSquaredFrom({x, y});
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    if (bestDistance > 0.013f)
    {
        mEditedPoint = -1;
        return;
    }
    mEditedPoint = best + 1;
    mPressPointX = GetPoint(best).x;
    mPressPointY = GetPoint(best).y;
}

void EnvelopeMixer::SetPoint(int n, float x, float y)
{
    const std::size_t i = static_cast<std::size_t>(2 * (n - 1));
    mGestures.WriteValue(mParamIds[i], x);
    mGestures.WriteValue(mParamIds[i + 1], y);
    if (!mComputeCoefficients)
        return;
    const std::array<float, 4> weights = Coefficients(x, y);
    for (std::size_t k = 0; k < weights.size(); ++k)
        mGestures.WriteValue(mParamIds[kPointParams + k], weights[k]);
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    const juce::Point<float> view = kSpace.ToModel(e.position.x, e.position.y, getWidth(), getHeight());
    const juce::Point<float> model = FromView(view.x, view.y);
    mGestures.Release();
    FindPoint(model.x, model.y);
    if (mEditedPoint != -1)
    {
        mDragPrecision = PressPrecision(e, mPrecision, mFineTunePrecision);
        mPressX = model.x;
        mPressY = model.y;
        mGestures.Hold();
        repaint();
    }
    SmartComponent::mouseDown(e);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (mEditedPoint != -1)
    {
        GuardedCall(*this, "mouseDrag", [this, &e] {
            const juce::Point<float> view = kSpace.ToModel(e.position.x, e.position.y, getWidth(), getHeight());
            const juce::Point<float> model = FromView(view.x, view.y);
            const float precision = static_cast<float>(mDragPrecision);
            const float x = std::clamp(mPressPointX - (model.x - mPressX) / precision, 0.0f, 1.0f);
            const float y = std::clamp(mPressPointY - (model.y - mPressY) / precision, 0.0f, 1.0f);
            SetPoint(mEditedPoint, x, y);
            ReadPoint(mEditedPoint);
            repaint();
        });
    }
    SmartComponent::mouseDrag(e);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    mPressX = 0.0f;
    mPressY = 0.0f;
    if (mEditedPoint != -1)
    {
        mGestures.Release();
        mEditedPoint = -1;
        repaint();
    }
    SmartComponent::mouseUp(e);
}

void EnvelopeMixer::enablementChanged()
{
    // A drag cut short by disabling closes its gestures: the release never comes.
    if (!isEnabled())
    {
        mGestures.Release();
        mEditedPoint = -1;
    }
    SmartComponent::enablementChanged();
}

void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const juce::Image image = GetImage(ImageKey(0));
    if (image.isValid() && getWidth() > 0 && getHeight() > 0)
    {
        mImageWidthRatio = static_cast<float>(image.getWidth()) / static_cast<float>(getWidth());
        mImageHeightRatio = static_cast<float>(image.getHeight()) / static_cast<float>(getHeight());
    }
}

void EnvelopeMixer::UpdateViewFromModel(std::int32_t)
{
    for (int n = 1; n <= 5; ++n)
        ReadPoint(n);
    repaint();
}

void EnvelopeMixer::Draw(juce::Graphics& g)
{
    const float height = static_cast<float>(getHeight());
    const auto highlighted = std::find(mSegmentHighlight.begin(), mSegmentHighlight.end(), true);
    const int highlight = static_cast<int>(highlighted - mSegmentHighlight.begin());
    for (int segment = 0; segment < 4; ++segment)
    {
        g.setColour(segment == highlight ? mHighlightLineColour : mLineColour);
        g.drawLine(juce::Line<float>(ToPixel(segment).toFloat(), ToPixel(segment + 1).toFloat()), 0.007f * height);
    }
    const int w = static_cast<int>(static_cast<float>(getWidth()) * mImageWidthRatio);
    const int h = static_cast<int>(height * mImageHeightRatio);
    for (int i = 0; i < 5; ++i)
    {
        const std::size_t key = static_cast<std::size_t>(2 * i + (mEditedPoint == i + 1 ? 1 : 0));
        const juce::Image image = GetImage(ImageKey(key));
        if (!image.isValid())
            continue;
        const juce::Point<int> centre = ToPixel(i);
        g.drawImage(image, centre.x - w / 2, centre.y - h / 2, w, h, 0, 0, image.getWidth(), image.getHeight());
    }
}

} // namespace Velquin::JuceVelquinLib

/*
 * Edits an equaliser by keeping one Band and one DraggablePoint per "band" element, in two vectors
 * that share an index. A layout gives the bands a frequency per pixel column, each band caches its
 * linear response there, and the widget multiplies the active ones into curve heights that Draw
 * strokes and fills. A mouse drag goes through the Band setters, which write the parameters and
 * recompute; a model update reaches the same recompute through UpdateViewFromModel. Both end in
 * OnBandChanged, which rebuilds the curve, moves the point and repaints. Presses open gestures
 * that CloseGestures must end.
 */
#include "jucevelquinlib/src/widgets/MultiBandEQ.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;
using DeclarativeUI::IParameterControllerGenerator;
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
namespace UIBuilderUtils = DeclarativeUI::UIBuilderUtils;

namespace {

constexpr char kSourceFile[] = "jucevelquinlib/src/widgets/MultiBandEQ";
// The order must match Band::Role, because the position of a name here is the index into mRoleIds.
const std::array<std::string, 4> kRoleNames = {"Freq", "Gain", "Q", "Active"};

// Rounds half up, so an opaque colour of alpha 255 gives 127.5 and becomes 128.
juce::uint8 HalfAlpha(juce::Colour colour)
{
    return static_cast<juce::uint8>(std::min(255, static_cast<int>(std::lround(colour.getAlpha() * 0.5))));
}

} // namespace

// ---- Band ----

Band::Band(std::int32_t type, Owner* owner, std::size_t index, IParameterControllerGenerator* generator,
           const std::vector<std::int32_t>& ids, const std::vector<std::string>& names,
           const juce::Component& component)
    : IViewControlled(generator, ids, nullptr), mOwner(owner), mType(type), mIndex(index),
      mGestures(*this, component)
{
    if (ids.size() > 4)
        throw CException("[MultiBandEQ] Too many parameters for a band.", kSourceFile, 33);
    // A name that matches no role is ignored, and of two equal names the later id wins. Roles
    // without a match keep -1, which the rest of the class reads as "not bound".
    for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i)
        for (std::size_t role = 0; role < kRoleNames.size(); ++role)
            if (names[i] == kRoleNames[role])
                mRoleIds[role] = ids[i];
    // Without a controller for the id, the mapping and the range keep their member defaults.
    const auto mappingOf = [this](std::int32_t id, float& min, float& max, MappingTools::Mapping& mapping) {
        if (IParameterController* controller = FindBoundController(*this, id))
        {
            mapping = controller->GetMapping();
            min = mapping.mMin;
            max = mapping.mMax;
        }
    };
    if (mRoleIds[kFreq] == -1)
        throw CException("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.", kSourceFile, 50);
    mappingOf(mRoleIds[kFreq], mMinFrequency, mMaxFrequency, mFrequencyMapping);
    if (mRoleIds[kGain] == -1)
        throw CException("[MultiBandEQ] Unable to find mandatory parameter(s) : Gain.", kSourceFile, 57);
    mappingOf(mRoleIds[kGain], mMinGain, mMaxGain, mGainMapping);
    if (mRoleIds[kQ] != -1)
        mappingOf(mRoleIds[kQ], mMinQ, mMaxQ, mQMapping);
    // The band starts from its parameters: the first layout must not compute with a gain nobody set.
    mFrequency = mFrequencyMapping.NormalizedToValue(Normalised(mRoleIds[kFreq]));
    mGain = mGainMapping.NormalizedToValue(Normalised(mRoleIds[kGain]));
    if (mRoleIds[kQ] != -1)
        mQ = mQMapping.NormalizedToValue(Normalised(mRoleIds[kQ]));
    // Exactly 0.5 counts as off. A band without an "Active" parameter keeps the default and stays
    // on.
    if (mRoleIds[kActive] != -1)
        mActive = Normalised(mRoleIds[kActive]) > 0.5f;
}

Band::~Band()
{
    // The base class is still intact in this body, so an edit left open is closed before the
    // band's bindings are torn down.
    mGestures.Release();
}

void Band::OnParamIdChanging(std::size_t)
{
    // Closes any open edit at the notice of the change, so that it does not carry over to another
    // parameter.
    mGestures.Release();
}

// A missing controller and a NaN or infinite value both read as 0, which keeps non-finite numbers
// out of the mappings.
float Band::Normalised(std::int32_t id)
{
    IParameterController* controller = FindBoundController(*this, id);
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

void Band::UpdateViewFromModel(std::int32_t paramId)
{
    // Unbound roles hold -1 in mRoleIds, so without this return an id of -1 would match a missing
    // "Q" or "Active" and overwrite its default.
    if (paramId == -1)
        return;
    const float v = Normalised(paramId);
    bool changed = false;
    // Assigns and flags only a real difference, so an update that repeats the current value costs
    // neither a recompute nor a repaint.
    const auto store = [&changed](auto& field, auto value) {
        if (field != value)
        {
            field = value;
            changed = true;
        }
    };
    if (paramId == mRoleIds[kFreq])
        store(mFrequency, mFrequencyMapping.NormalizedToValue(v));
    else if (paramId == mRoleIds[kGain])
        store(mGain, mGainMapping.NormalizedToValue(v));
    else if (paramId == mRoleIds[kQ])
        store(mQ, mQMapping.NormalizedToValue(v));
    else if (paramId == mRoleIds[kActive])
        store(mActive, v > 0.5f);
    // A change of the active flag leaves the response as it was, but it still has to go through
    // here: the notification makes the owner recombine the curve and show or hide the point.
    if (changed)
        ComputeResponse(true);
}

void Band::SetFrequencyAndGain(float frequency, float gain)
{
    // std::clamp needs its lower bound first, and a mapping may run from high to low, hence the
    // min and max around the limits.
    mFrequency = std::clamp(frequency, std::min(mMinFrequency, mMaxFrequency), std::max(mMinFrequency, mMaxFrequency));
    mGain = std::clamp(gain, std::min(mMinGain, mMaxGain), std::max(mMinGain, mMaxGain));
    mGestures.WriteValue(mRoleIds[kFreq], mFrequencyMapping.ValueToNormalized(mFrequency));
    mGestures.WriteValue(mRoleIds[kGain], mGainMapping.ValueToNormalized(mGain));
    ComputeResponse(true);
}

void Band::SetNormalizedQ(float q)
{
    // q is used as given, so the caller keeps it within 0 to 1, as OnPointDragged does with its
    // clamp.
    if (mRoleIds[kQ] == -1)
        return;
    mQ = mQMapping.NormalizedToValue(q);
    mGestures.WriteValue(mRoleIds[kQ], q);
    ComputeResponse(true);
}

void Band::ComputeResponse(bool notify)
{
    // Every column starts at gain 1, which is 0 dB and leaves the product in ComputeLevels
    // unchanged. Before the first layout there are no columns and the response is empty.
    mResponse.assign(mFrequencies.size(), 1.0f);
    // A zero frequency or Q has no prototype: the band stays neutral rather than NaN.
    if (mFrequency > 0.0f && mQ > 0.0f && (mType == kLowShelf || mType == kHiShelf || mType == kPeak))
    {
        // The factor is ln(10) / 40, so A is the square root of the linear gain. At +12 dB A is
        // about 2, and a peak reaches A * A, about 4, at its centre.
        const float A = std::exp(mGain * 0.0575646274f);
        const float Q2 = mQ * mQ;
        for (std::size_t i = 0; i < mFrequencies.size(); ++i)
        {
            const float r = mFrequencies[i] / mFrequency;
            // w is the squared ratio to the band's frequency: 1 at that frequency, 4 one octave
            // above and 0.25 one octave below.
            const float w = r * r;
            float value = 1.0f;
            switch (mType)
            {
            case kLowShelf:
                // Tends to A * A far below the band's frequency and to 1 far above it; at w = 1
                // the root is 1 and the value is A, half the gain in dB.
                value = A * std::sqrt(((A - w) * (A - w) + A * w / Q2) / ((1.0f - A * w) * (1.0f - A * w) + A * w / Q2));
                break;
            case kHiShelf:
                // The low shelf's fraction turned over, so the gain tends to 1 far below the
                // band's frequency and to A * A far above it.
                value = A * std::sqrt(((1.0f - A * w) * (1.0f - A * w) + A * w / Q2) / ((A - w) * (A - w) + A * w / Q2));
                break;
            default:
                // At w = 1 only the Q terms remain and their ratio gives A * A whatever the Q; far
                // away on either side the value tends to 1.
                value = std::sqrt((A * A * w / Q2 + (1.0f - w) * (1.0f - w)) / (w / (Q2 * A * A) + (1.0f - w) * (1.0f - w)));
                break;
            }
            // Extreme settings can overflow the terms, and one bad column would spoil the product
            // of all bands, so it falls back to neutral.
            mResponse[i] = std::isfinite(value) ? value : 1.0f;
        }
    }
    // The layout passes false because it recombines once after all bands; the other callers need
    // the owner to refresh at once.
    if (notify && mOwner != nullptr)
        mOwner->OnBandChanged(this, mIndex);
}

// ---- Widget ----

MultiBandEQ* MultiBandEQ::Create(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    auto& context = builder.GetContext();
    ParametersAttributes parameters(node, name, context);
    // "EditedBand" is the one role the widget itself takes; the equaliser's parameters belong on
    // the "band" children.
    for (const std::string& role : parameters.names)
        if (role != "EditedBand")
            throw CException(name + " : unsupported parameter " + role, kSourceFile, __LINE__);
    const std::vector<std::int32_t> ids = BoundIds(parameters);
    // Held by a unique_ptr until the end, so an exception from the attributes or a band frees the
    // half-built widget. The caller receives a raw pointer.
    auto widget = std::make_unique<MultiBandEQ>(name, &builder, ids.empty() ? -1 : ids.front());
    const XmlNode* style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* grid = UIBuilderUtils::GetAttribute("grid-color", node, style))
        widget->mGridColour = AColour::GetColourFromAttribute(grid, context);
    // Has to come before CreateBands, which copies this look into each point as it makes it.
    DraggablePoint::ReadPointAttributes(widget->mPointLook, node, context);
    widget->CreateBands(node, name, builder);
    return widget.release();
}

MultiBandEQ::MultiBandEQ(const std::string& name, IParameterControllerGenerator* generator, std::int32_t editedBandId)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, 1, {"EditedBand"}, {editedBandId}, {"EditedBand"}),
      mGestures(*this, *this)
{
    RegisterSlot<void(const std::string&)>("SetPointsColor", [this](const std::string& text) {
        try
        {
            // The text is hexadecimal with alpha first: "FF00FF00" is opaque green, while "00FF00"
            // has alpha 0 and is transparent.
            const unsigned long value = std::stoul(text, nullptr, 16);
            // Needed where unsigned long has 64 bits; where it has 32, stoul itself throws for
            // larger values.
            if (value > 0xFFFFFFFFul)
                throw std::out_of_range("colour beyond 32 bits");
            // Reached only after the text has parsed, so a bad text is logged and leaves the look
            // and the points as they were.
            mPointLook.colour = juce::Colour(static_cast<juce::uint32>(value));
            for (auto& point : mPoints)
                if (point->mColour != mPointLook.colour)
                {
                    point->mColour = mPointLook.colour;
                    point->repaint();
                }
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": SetPointsColor ignored: ", e.what());
        }
    });
}

MultiBandEQ::~MultiBandEQ()
{
    // CloseGestures walks mBands, so it must run before they are cleared. The points are then
    // detached while this component still exists.
    CloseGestures();
    mBands.clear();
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

// Band i, point i and the index handed to both are the element's position, which lets the point
// callbacks find their band by number.
void MultiBandEQ::CreateBands(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    auto& context = builder.GetContext();
    std::size_t i = 0;
    for (XmlNode* child = node->first_node("band"); child != nullptr; child = child->next_sibling("band"), ++i)
    {
        ParametersAttributes parameters(child, name, context);
        const XmlAttribute* typeAttribute = child->first_attribute("type");
        if (typeAttribute == nullptr)
            throw CException(std::string("Attribute (") + "type" + ") required not defined",
                             "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils", 608);
        const std::string type =
            UIBuilderUtils::GetStringAttribute("type", child, nullptr, "", context.mStringConstants);
        std::int32_t kind = -1;
        if (type == "LowShelf")
            kind = Band::kLowShelf;
        else if (type == "HiShelf")
            kind = Band::kHiShelf;
        else if (type == "Peak")
            kind = Band::kPeak;
        else
            throw CException("[MultiBandEQ] Unknown band type : " + type + ".", kSourceFile, 512);
        // Names pair with their parameters' entries.
        const std::vector<std::int32_t> ids = BoundIds(parameters);
        // One name per id, left empty where none is given, which matches no role. With name
        // entries 0 and 2 for three ids, the second name lands on the third id and the middle one
        // stays empty.
        std::vector<std::string> names(ids.size());
        for (std::size_t k = 0; k < parameters.names.size(); ++k)
        {
            const std::size_t entry = parameters.nameEntries.empty() ? k : parameters.nameEntries[k];
            if (entry < names.size())
                names[entry] = parameters.names[k];
        }
        // A single parameter may carry its role in the plain name instead of the list.
        if (ids.size() == 1 && parameters.names.empty() && !parameters.name.empty())
            names[0] = parameters.name;
        mBands.push_back(std::make_unique<Band>(kind, this, i, &builder, ids, names, *this));
        auto point = std::make_unique<DraggablePoint>(name + std::to_string(i), this, static_cast<int>(i),
                                                      juce::Point<int>(0, 0));
        point->ApplyLook(mPointLook);
        // addChildComponent leaves the point invisible until PlaceBandPoint shows it for an active
        // band.
        addChildComponent(point.get());
        mPoints.push_back(std::move(point));
    }
    const std::int32_t edited = GetRoleIds().front();
    if (IParameterController* controller = edited == -1 ? nullptr : FindBoundController(*this, edited))
    {
        const std::int32_t values = controller->GetNbDiscreteValues();
        // OnPointPressed turns a band's index into a normalised value using this count, so the two
        // must agree for each band to have its own step.
        if (values != static_cast<std::int32_t>(mBands.size()))
            throw CException("multibandeq " + name + ": the number of bands (" + std::to_string(mBands.size()) +
                                 ") must match the number of values in the EditedBand param (" +
                                 std::to_string(values) + ").",
                             kSourceFile, 530);
    }
}

void MultiBandEQ::CloseGestures()
{
    // The value -1 equals no band index, so drags that still arrive after this are ignored until
    // the next press.
    mPressedBand = static_cast<std::size_t>(-1);
    mGestures.Release();
    for (auto& band : mBands)
        band->Gestures().Release();
}

void MultiBandEQ::OnParamIdChanging(std::size_t)
{
    CloseGestures();
}

void MultiBandEQ::enablementChanged()
{
    SmartComponent::enablementChanged();
    // Disabling in the middle of a drag must not leave the host with an open edit.
    if (!isEnabled())
        CloseGestures();
}

void MultiBandEQ::UpdateChildrenBounds()
{
    const int n = getWidth();
    // A zero width gives empty arrays, and the loops below and in Draw then do nothing for the
    // columns.
    mColumnFrequencies.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    mColumnLevels.assign(mColumnFrequencies.size(), 0.0f);
    mMinorLineColumns.clear();
    mDecadeLineColumns.clear();
    const int size = static_cast<int>(64.0f * GetScale());
    // The points are sized first because the last loop places them by their centres.
    for (auto& point : mPoints)
        point->setSize(size, size);
    double decade = 10.0;
    int exponent = 1;
    float previous = 10.0f;
    for (int a = 0; a < n; ++a)
    {
        // The first column maps to normalised 0 and the last to 1; a single column would divide by
        // zero, so it takes 0.
        const float f = mFrequencyMapping.NormalizedToValue(n > 1 ? static_cast<float>(a) / static_cast<float>(n - 1) : 0.0f);
        mColumnFrequencies[static_cast<std::size_t>(a)] = f;
        const double r = f / decade;
        // A line goes where the leading digit changes: from 19.9 to 20.1 with decade 10, the floor
        // steps from 1 to 2.
        if (std::floor(r) != std::floor(previous / decade))
        {
            mMinorLineColumns.push_back(a);
            // From 99 to 101 the ratio passes 10, so the column joins both lists and decade
            // becomes 100. The next columns are then counted in hundreds.
            if (r >= 10.0)
            {
                mDecadeLineColumns.push_back(a);
                ++exponent;
                decade = std::pow(10.0, exponent);
            }
        }
        previous = f;
    }
    // All responses must be renewed for the new columns before ComputeLevels multiplies them.
    for (auto& band : mBands)
    {
        band->SetColumnFrequencies(mColumnFrequencies);
        band->ComputeResponse(false);
    }
    ComputeLevels();
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        PlaceBandPoint(i);
}

void MultiBandEQ::ComputeLevels()
{
    std::fill(mColumnLevels.begin(), mColumnLevels.end(), 1.0f);
    for (const auto& band : mBands)
    {
        if (!band->IsActive())
            continue;
        const std::vector<float>& response = band->GetResponse();
        // Bounding by both sizes covers a band whose response has not been computed for the
        // current columns.
        for (std::size_t k = 0; k < mColumnLevels.size() && k < response.size(); ++k)
            mColumnLevels[k] *= response[k];
    }
    const float span = static_cast<float>(getHeight() - 1);
    // Converts the product to dB and then to a y position: with height 201, gain 1 lands at 100,
    // +15 dB at 0 and -15 dB at 200. The floor of 0.000001 keeps log10 finite, and curves beyond
    // the range run outside the widget.
    for (float& level : mColumnLevels)
        level = (1.0f - (20.0f * std::log10(std::max(level, 0.000001f)) + kGainRange) / (2.0f * kGainRange)) * span;
}

void MultiBandEQ::PlaceBandPoint(std::size_t index)
{
    if (index >= mBands.size() || index >= mPoints.size())
        return;
    const Band& band = *mBands[index];
    DraggablePoint& point = *mPoints[index];
    point.setVisible(band.IsActive());
    if (!band.IsActive())
    {
        // A point that hides under the mouse gets no release.
        if (mPressedBand == index)
            CloseGestures();
        return;
    }
    const float x = static_cast<float>(getWidth() - 1) * mFrequencyMapping.ValueToNormalized(band.GetFrequency());
    // The same scale as in ComputeLevels, but with this band's own gain: 7.5 dB at height 201
    // gives y 50. With overlapping bands the point can therefore sit off the combined curve.
    const float y = (1.0f - (band.GetGain() + kGainRange) / (2.0f * kGainRange)) * static_cast<float>(getHeight() - 1);
    point.SetCenterPosition(static_cast<int>(x), static_cast<int>(y));
}

void MultiBandEQ::OnBandChanged(Band*, std::size_t index)
{
    // Only the changed band has a new response; the product reuses the cached ones of the others.
    ComputeLevels();
    PlaceBandPoint(index);
    repaint();
}

void MultiBandEQ::Draw(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.setColour(mBackgroundColour);
    g.fillAll();
    g.setColour(mGridColour);
    g.fillRect(0.0f, static_cast<float>(height) * 0.5f - 1.0f, static_cast<float>(width), 2.0f);
    if (mColumnLevels.empty())
        return;
    juce::Path path;
    path.startNewSubPath(0.0f, mColumnLevels.front());
    std::size_t decade = 0;
    std::size_t minor = 0;
    const juce::Colour minorColour = mGridColour.withAlpha(HalfAlpha(mGridColour));
    for (std::size_t k = 1; k < mColumnLevels.size(); ++k)
    {
        const auto column = static_cast<std::int64_t>(k);
        // Both lists ascend, so each index only moves forward and the whole pass stays linear in
        // the width.
        while (decade < mDecadeLineColumns.size() && mDecadeLineColumns[decade] < column)
            ++decade;
        while (minor < mMinorLineColumns.size() && mMinorLineColumns[minor] < column)
            ++minor;
        // Decade columns are in the minor list too, so they are tested first to get the full grid
        // colour.
        if (decade < mDecadeLineColumns.size() && mDecadeLineColumns[decade] == column)
        {
            g.setColour(mGridColour);
            g.fillRect(static_cast<int>(k), 0, 1, height);
        }
        else if (minor < mMinorLineColumns.size() && mMinorLineColumns[minor] == column)
        {
            g.setColour(minorColour);
            g.fillRect(static_cast<int>(k), 0, 1, height);
        }
        path.lineTo(static_cast<float>(k), mColumnLevels[k]);
    }
    const juce::Colour fg = GetForegroundFill();
    g.setColour(fg);
    // Stroked before the path is closed, otherwise the line along the middle would be drawn as
    // part of the curve.
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // Closing along half height, the 0 dB line, limits the fill to the area between that line and
    // the curve.
    path.lineTo(static_cast<float>(width), static_cast<float>(height) / 2.0f);
    path.lineTo(0.0f, static_cast<float>(height) / 2.0f);
    path.closeSubPath();
    juce::ColourGradient gradient(fg.withAlpha(static_cast<juce::uint8>(0x66)), 0.0f, 0.0f,
                                  fg.withAlpha(static_cast<juce::uint8>(0x66)), 0.0f, static_cast<float>(height), false);
    // The fill is clear at 0 dB and grows towards alpha 0x66 at the top and bottom edges, so
    // boosts and cuts look alike.
    gradient.addColour(0.5, fg.withAlpha(static_cast<juce::uint8>(0)));
    g.setGradientFill(gradient);
    g.fillPath(path);
}

void MultiBandEQ::OnPointPressed(DraggablePoint*, int index, const juce::Point<int>& centre, const juce::MouseEvent& e)
{
    try
    {
        const auto band = static_cast<std::size_t>(index);
        if (band >= mBands.size())
            return;
        // Ends whatever an earlier press left open. It also resets mPressedBand, so the new band
        // is stored after it.
        CloseGestures();
        mPressedBand = band;
        // Both holders are needed: the widget's covers "EditedBand", the band's covers frequency,
        // gain and Q.
        mGestures.Hold();
        mBands[band]->Gestures().Hold();
        if (e.mods.isRightButtonDown())
            mPressPosition = centre;
        const std::int32_t edited = GetRoleIds().front();
        if (edited != -1)
            if (IParameterController* controller = FindBoundController(*this, edited))
                mGestures.WriteValue(edited, MappingTools::Mapping::IndexToNormalized(
                                                 static_cast<std::int32_t>(band), controller->GetNbDiscreteValues()));
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": press ignored: ", ex.what());
    }
}

void MultiBandEQ::OnPointDragged(DraggablePoint*, int index, const juce::Point<int>& centre, const juce::MouseEvent& e)
{
    try
    {
        const auto i = static_cast<std::size_t>(index);
        // A drag counts only for the band that was pressed, so none is written after CloseGestures
        // has ended the press.
        if (i >= mBands.size() || i != mPressedBand)
            return;
        Band& band = *mBands[i];
        if (e.mods.isLeftButtonDown())
        {
            const int x = std::clamp(centre.x, 0, std::max(getWidth() - 1, 0));
            const int y = std::clamp(centre.y, 0, std::max(getHeight() - 1, 0));
            // Covers a zero width, where x is clamped to 0 but there is no column to read.
            if (static_cast<std::size_t>(x) >= mColumnFrequencies.size())
                return;
            const float span = static_cast<float>(std::max(getHeight() - 1, 1));
            // The top row gives normalised 1, the highest gain on screen, and the bottom row 0.
            // The band then clamps to its own parameter's range, which may be narrower.
            band.SetFrequencyAndGain(mColumnFrequencies[static_cast<std::size_t>(x)],
                                     mGainMapping.NormalizedToValue(1.0f - static_cast<float>(y) / span));
        }
        else if (e.mods.isRightButtonDown() && band.GetRoleId(Band::kQ) != -1)
        {
            // Moving down raises Q: a centre 50 pixels below the press adds 0.02 to the current
            // normalised value. The clamp keeps the sum valid for SetNormalizedQ.
            const float q = std::clamp(band.GetQMapping().ValueToNormalized(band.GetQ()) +
                                           static_cast<float>(centre.y - mPressPosition.y) * 0.0004f,
                                       0.0f, 1.0f);
            band.SetNormalizedQ(q);
        }
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": drag ignored: ", ex.what());
    }
}

void MultiBandEQ::OnPointReleased(DraggablePoint*, int, const juce::Point<int>&, const juce::MouseEvent&)
{
    CloseGestures();
}

void MultiBandEQ::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    try
    {
        const auto i = static_cast<std::size_t>(index);
        if (i >= mBands.size())
            return;
        Band& band = *mBands[i];
        // Must stay alive across the call below, which writes the frequency again at its present
        // value along with the gain. The band clamps 0 dB to its gain range.
        const EditGestures::OneOff oneOff(band.Gestures());
        band.SetFrequencyAndGain(band.GetFrequency(), 0.0f);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": double-click ignored: ", ex.what());
    }
}

} // namespace Velquin::JuceVelquinLib

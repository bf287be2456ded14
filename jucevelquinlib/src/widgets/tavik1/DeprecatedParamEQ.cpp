/*
 * Shows a four-band equaliser curve with one point per band and turns mouse gestures into
 * parameter writes. The parameters decide what is drawn: UpdateViewFromModel reads the bands into
 * mResponse, has it rebuild the paths and repaints, and the mouse handlers call it after a write
 * instead of moving a point themselves. A press goes through HitTest, which picks mActiveBand and
 * opens that band's edits; a drag acts only while a band is active, and CloseEdits ends both
 * together. Bands count from 1 while mResponse.bands and the id list count from 0, with
 * FrequencyEntry giving the first id of a band.
 */
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedParamEQ.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;
using DeclarativeUI::IParameterControllerGenerator;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
namespace UIBuilderUtils = DeclarativeUI::UIBuilderUtils;

namespace {

constexpr char kSourceFile[] = "jucevelquinlib/src/widgets/tavik1/DeprecatedParamEQ";

// Peaks have a Q entry between gain and the on switch, so this also tells where the switch is: at
// entry + 3 for a peak, at entry + 2 for a shelf.
bool IsPeak(std::int32_t band)
{
    return band == 2 || band == 3;
}

} // namespace

DeprecatedParamEQAttributes DeprecatedParamEQ::GetParamEQAttribute(XmlNode* node, UIBuilder& builder)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                        builder.GetContext().mPredefinedStyles,
                                                        builder.GetContext().mStringConstants);
    // Tested before the defaults below come in: 12 and 20000 are used only when both ends are
    // absent, and a single end is refused instead of being completed.
    const bool hasMin = UIBuilderUtils::GetAttribute("min-freq", node, style) != nullptr;
    const bool hasMax = UIBuilderUtils::GetAttribute("max-freq", node, style) != nullptr;
    if (hasMin != hasMax)
        throw CException("One of the attributes (freq-min or freq-max) is not defined", kSourceFile, 1084);
    const EqCommonAttributes common = ReadEqCommonAttributes(
        node, builder, "Velquin::JuceVelquinLib::DeprecatedParamEQ::GetParamEQAttribute", 1108);
    DeprecatedParamEQAttributes attributes;
    attributes.colour = common.colour;
    attributes.pointSize = common.pointSize;
    // The check after these two divides integers: 100 and 199 give 1 and are refused, 100 and 200
    // give 2 and pass. Its first half stops a minimum of 0 before the division.
    attributes.minFrequency = GetPlainIntAttribute("min-freq", node, style, 12);
    attributes.maxFrequency = GetPlainIntAttribute("max-freq", node, style, 20000);
    // The axis divides by the logarithm of max / min (in integers).
    if (attributes.minFrequency < 1 || attributes.maxFrequency / attributes.minFrequency < 2)
        throw CException("min-freq must be at least 1 and max-freq at least twice min-freq", kSourceFile, __LINE__);
    attributes.numDbLines = common.numDbLines;
    attributes.numGridLines = GetPlainIntAttribute("freq-lines", node, style, 11);
    for (std::size_t k = 0; k < 4; ++k)
    {
        // Attribute names count from 1, so index 0 holds "min1" and "max1". A missing one leaves
        // -1, which the constructor hands to the band as it is.
        attributes.bandRangeMin[k] = GetPlainIntAttribute("min" + std::to_string(k + 1), node, style, -1);
        attributes.bandRangeMax[k] = GetPlainIntAttribute("max" + std::to_string(k + 1), node, style, -1);
    }
    attributes.drawGrid = common.drawGrid;
    attributes.drawGlow = common.drawGlow;
    attributes.pinImage = common.pinImage;
    return attributes;
}

// The axis, the margins and the four bands must be in mResponse before the closing
// UpdateViewFromModel, which computes coefficients and paths from them.
DeprecatedParamEQ::DeprecatedParamEQ(const std::string& name, const DeprecatedParamEQAttributes& attributes,
                                     IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids)
{
    SetClickOnMouseDown(true);
    // Entries 0 to 13 are read unchecked further on.
    if (mParamIds.size() < kRoles)
        throw CException("param-eq " + name + ": " + std::to_string(kRoles) + " parameters needed, " +
                             std::to_string(mParamIds.size()) + " given",
                         kSourceFile, __LINE__);
    mColour = attributes.colour;
    mPointSize = attributes.pointSize;
    mNumDbLines = attributes.numDbLines;
    mNumGridLines = attributes.numGridLines;
    // DrawFrequencyGrid divides by this count, so a zero must not get past here.
    if (mNumGridLines < 1)
        throw std::runtime_error("mNumGridLines must be greater than 0. widgets/tavik1/DeprecatedParamEQ");
    mDrawGrid = attributes.drawGrid;
    mDrawGlow = attributes.drawGlow;
    mResponse.minFrequency = attributes.minFrequency;
    mResponse.maxFrequency = attributes.maxFrequency;
    mResponse.dbRange = 40;
    // Room for the labels on the left and below. Half a point above keeps a point at full gain
    // inside the view: with size 10 its centre is at y = 5 and its top at 0. Without the grid the
    // margins keep the values mResponse started with.
    if (mDrawGrid)
    {
        mResponse.marginLeft = 35;
        mResponse.marginBottom = 14;
        mResponse.marginRight = mPointSize;
        mResponse.marginTop = mPointSize / 2;
    }
    // The loops over bands 1 to 4 index this vector without a bounds test, so it has to keep four
    // elements.
    mResponse.bands.resize(4);
    for (std::int32_t band = 1; band <= 4; ++band)
    {
        EqBand& b = mResponse.bands[static_cast<std::size_t>(band - 1)];
        b.shape = band == 1 ? EqBandShape::kLowShelf : band == 4 ? EqBandShape::kHighShelf : EqBandShape::kPeak;
        const std::size_t entry = FrequencyEntry(band);
        // The fallbacks are normalised and differ per band, so bands without a value do not all
        // start at the same one.
        b.frequency = ReadValue(entry, band == 1 ? 0.0f : band == 2 ? 0.3f : band == 3 ? 0.5f : 0.7f);
        b.gain = ReadValue(entry + 1, 0.6f);
        if (IsPeak(band))
            b.q = ReadValue(entry + 2, 0.5f);
        // Rounding up makes a switch out of a normalised value: 0 stays 0, while 0.2 already gives
        // 1.
        b.enabled = static_cast<std::int32_t>(std::ceil(ReadValue(entry + (IsPeak(band) ? 3 : 2), 0.0f)));
        b.rangeMin = static_cast<float>(attributes.bandRangeMin[static_cast<std::size_t>(band - 1)]);
        b.rangeMax = static_cast<float>(attributes.bandRangeMax[static_cast<std::size_t>(band - 1)]);
    }
    if (!attributes.pinImage.empty())
        AddImage("pin-image", attributes.pinImage, true);
    mGridColour = mColour.withAlpha(static_cast<juce::uint8>(0x7F));
    // The component has no bounds yet, so these paths belong to an empty view;
    // UpdateChildrenBounds runs the same update with the size it then finds.
    UpdateViewFromModel(0);
}

// The edits are closed here, while mOpenEdits and the bindings still exist. CloseEdits catches a
// controller's std::exception, which therefore does not leave the destructor.
DeprecatedParamEQ::~DeprecatedParamEQ()
{
    CloseEdits();
}

// Shelves take three ids (frequency, gain, switch) and peaks four (frequency, gain, Q, switch), so
// the bands cover entries 0-2, 3-6, 7-10 and 11-13, the 14 of kRoles. A band outside 1 to 4 is
// clamped, so -1 would give the entry of band 1 and not an error.
std::size_t DeprecatedParamEQ::FrequencyEntry(std::int32_t band)
{
    static constexpr std::array<std::size_t, 4> kEntries = {0, 3, 7, 11};
    return kEntries[static_cast<std::size_t>(std::clamp(band, 1, 4) - 1)];
}

float DeprecatedParamEQ::ReadValue(std::size_t entry, float fallback)
{
    return ReadRoleValue(*this, mParamIds[entry], fallback);
}

// Passes the values already held as fallbacks, so a role that cannot be read keeps its last value
// instead of jumping back to the constructor's default. The band must be 1 to 4; it is not clamped
// here.
void DeprecatedParamEQ::UpdateBand(std::int32_t band)
{
    EqBand& b = mResponse.bands[static_cast<std::size_t>(band - 1)];
    const std::size_t entry = FrequencyEntry(band);
    b.frequency = ReadValue(entry, b.frequency);
    b.gain = ReadValue(entry + 1, b.gain);
    if (IsPeak(band))
        b.q = ReadValue(entry + 2, b.q);
    // The switches of all four bands are refreshed before the coefficients are computed, so a band
    // switched elsewhere counts even though frequency, gain and Q are read for one band only.
    for (std::int32_t k = 1; k <= 4; ++k)
    {
        EqBand& other = mResponse.bands[static_cast<std::size_t>(k - 1)];
        other.enabled = static_cast<std::int32_t>(
            std::ceil(ReadValue(FrequencyEntry(k) + (IsPeak(k) ? 3 : 2), static_cast<float>(other.enabled))));
    }
    mResponse.ComputeCoefficients();
}

// The id is ignored: whichever parameter changed, all bands are read again. The size is set first
// because the paths built at the end depend on it.
void DeprecatedParamEQ::UpdateViewFromModel(std::int32_t)
{
    mResponse.SetSize(getWidth(), getHeight());
    for (std::int32_t band = 1; band <= 4; ++band)
        UpdateBand(band);
    mResponse.BuildCurvePath(mCurvePath, mFillPath);
    repaint();
}

// Open edits are remembered by parameter id, so a change of ids ends them. The active band goes
// too, and further drag events do nothing until the next press.
void DeprecatedParamEQ::OnParamIdChanging(std::size_t)
{
    CloseEdits();
}

// Ends the drag as well as the edits. It may be called at any time: with nothing open it only
// clears the active band.
void DeprecatedParamEQ::CloseEdits()
{
    mActiveBand = -1;
    // The list is emptied before the first EndEdit, so a call that comes back here during the loop
    // finds nothing to end and no edit is ended twice.
    const std::vector<std::int32_t> open = std::exchange(mOpenEdits, {});
    for (const std::int32_t id : open)
    {
        // The try is inside the loop: one controller that throws must not leave the remaining
        // edits open.
        try
        {
            if (IParameterController* controller = FindBoundController(*this, id))
                controller->EndEdit();
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": closing an edit failed: ", e.what());
        }
    }
}

// mouseUp returns at once on a disabled view, so a release after disabling would not end the
// edits; they have to end here.
void DeprecatedParamEQ::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled())
        CloseEdits();
}

// The height at this moment becomes the unit for Scale and the pin size. A pin height of 0 means
// no usable image: Draw then paints numbered circles, and HitTest uses the reach derived from the
// point size.
void DeprecatedParamEQ::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    const juce::Image pin = GetImage("pin-image");
    mPinHeight = pin.isValid() ? pin.getHeight() : 0;
}

void DeprecatedParamEQ::UpdateChildrenBounds()
{
    UpdateViewFromModel(0);
}

// Stays 1 until a height was recorded, which also avoids dividing by zero.
float DeprecatedParamEQ::Scale() const
{
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

// Starts by closing earlier edits, which resets mActiveBand to -1, so the search begins without a
// band. Distances are compared squared. On success the band stays active and its edits stay open
// until CloseEdits; on a miss nothing is opened.
bool DeprecatedParamEQ::HitTest(int x, int y)
{
    CloseEdits();
    double best = 100000.0;
    const double H = mResponse.PlotHeight();
    for (std::int32_t k = 1; k <= 4; ++k)
    {
        const EqBand& b = mResponse.bands[static_cast<std::size_t>(k - 1)];
        const double dx = mResponse.BandNormalizedToX(b.frequency, b) - x;
        const double dy = mResponse.marginTop + (1.0 - b.gain) * H - y;
        const double d = dx * dx + dy * dy;
        // The strict comparison gives a tie to the lower band, and a band that is off cannot be
        // picked although it still has a position.
        if (d < best && b.IsOn())
        {
            best = d;
            mActiveBand = k;
        }
    }
    // A squared distance, like best: a point size of 10 gives 30, a reach of about 5.5 pixels.
    double limit = 3.0 * mPointSize;
    if (mPinHeight > 0 && mReferenceHeight > 0)
    {
        // Half the pin height at the current scale, then squared. A 20 pixel pin loaded at height
        // 200 and shown at 300 has r = 15 and a limit of 225.
        const double r = mPinHeight * 0.5 * getHeight() / mReferenceHeight;
        limit = std::trunc(r * r);
    }
    if (mActiveBand < 0 || best > limit)
    {
        mActiveBand = -1;
        return false;
    }
    const std::size_t entry = FrequencyEntry(mActiveBand);
    // Covers frequency, gain and a peak's Q; the switch after them is not part of the gesture. An
    // id goes on the list only after BeginEdit returned, so CloseEdits ends just the edits that
    // were begun.
    for (std::size_t e = entry; e < entry + (IsPeak(mActiveBand) ? 3 : 2); ++e)
    {
        const std::int32_t id = mParamIds[e];
        if (IParameterController* controller = id == -1 ? nullptr : FindBoundController(*this, id))
        {
            controller->BeginEdit();
            mOpenEdits.push_back(id);
        }
    }
    // Right drags are measured from this value. Measuring from the current Q would add the whole
    // distance again at every drag event.
    if (IsPeak(mActiveBand))
        mQAtPress = mResponse.bands[static_cast<std::size_t>(mActiveBand - 1)].q;
    return true;
}

// A left gesture writes frequency and gain. A right one writes only Q and takes value as the
// distance dragged down: from a Q of 0.5, a value of 0.2 gives 0.3 and -0.2 gives 0.7. On a shelf
// the right button writes nothing.
void DeprecatedParamEQ::SetBand(std::int32_t band, float frequency, float value, bool rightButton)
{
    const std::size_t entry = FrequencyEntry(band);
    const auto set = [this](std::size_t e, float v) {
        if (mParamIds[e] != -1)
            SetParamValue(mParamIds[e], v, true);
    };
    if (rightButton)
    {
        if (IsPeak(band))
            set(entry + 2, std::clamp(mQAtPress - value, 0.0f, 1.0f));
        return;
    }
    set(entry, frequency);
    set(entry + 1, value);
}

void DeprecatedParamEQ::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    try
    {
        if (HitTest(e.x, e.y))
        {
            const EqBand& b = mResponse.bands[static_cast<std::size_t>(mActiveBand - 1)];
            const float fN = std::clamp(mResponse.XToBandNormalized(e.x, b), 0.0f, 1.0f);
            const bool right = e.mods.isRightButtonDown();
            const double H = mResponse.PlotHeight();
            // A right press passes 0, which leaves Q at its pressed value. For a left press this
            // inverts the drawing formula: with a top margin of 5 and a plot height of 100, y = 30
            // gives 0.75.
            const float value =
                right || H <= 0.0 ? 0.0f : static_cast<float>(std::clamp(1.0 - (e.y - mResponse.marginTop) / H, 0.0, 1.0));
            SetBand(mActiveBand, fN, value, right);
            UpdateViewFromModel(0);
        }
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": press ignored: ", ex.what());
    }
    SmartComponent::mouseDown(e);
}

// Without an active band, or with no plot height to divide by, the event only goes on to the base
// class.
void DeprecatedParamEQ::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    try
    {
        const double H = mResponse.PlotHeight();
        if (mActiveBand > 0 && H > 0.0)
        {
            const EqBand& b = mResponse.bands[static_cast<std::size_t>(mActiveBand - 1)];
            const float fN = std::clamp(mResponse.XToBandNormalized(e.x, b), 0.0f, 1.0f);
            const bool right = e.mods.isRightButtonDown();
            // Right: the distance from the press as a share of the plot height, positive
            // downwards. Left: the absolute gain at the mouse, so the point follows the cursor.
            const double value = right ? std::clamp(std::round(e.y - e.getMouseDownY()) / H, -1.0, 1.0)
                                       : std::clamp(1.0 - (e.y - mResponse.marginTop) / H, 0.0, 1.0);
            SetBand(mActiveBand, fN, static_cast<float>(value), right);
            UpdateViewFromModel(0);
        }
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": drag ignored: ", ex.what());
    }
    SmartComponent::mouseDrag(e);
}

void DeprecatedParamEQ::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    CloseEdits();
    SmartComponent::mouseUp(e);
}

void DeprecatedParamEQ::Draw(juce::Graphics& g)
{
    const int height = getHeight();
    const double H = mResponse.PlotHeight();
    const float s = Scale();
    if (mDrawGrid)
    {
        DrawFrequencyGrid(g);
        DrawGainGrid(g);
        g.setColour(mColour);
        const double right = mResponse.FrequencyToX(mResponse.maxFrequency);
        g.drawRoundedRectangle(static_cast<float>(mResponse.marginLeft), static_cast<float>(mResponse.marginTop),
                               static_cast<float>(right - mResponse.marginLeft - 0.5 - 1.0),
                               static_cast<float>(H - 1.0), 4.0f, 2.0f);
    }
    StrokeEqCurve(g, mCurvePath, mColour, mDrawGlow, s);
    const juce::Colour fg = GetForegroundFill();
    // Half the foreground's alpha, rounded: 255 becomes 128. The gradient has it at a quarter and
    // at three quarters of the height and is transparent midway, so the fill fades towards the
    // middle of the view.
    const juce::Colour half = fg.withAlpha(static_cast<juce::uint8>(std::min(255, static_cast<int>(std::lround(fg.getAlpha() * 0.5)))));
    juce::ColourGradient gradient(half, 0.0f, 0.75f * static_cast<float>(height), half, 0.0f,
                                  0.25f * static_cast<float>(height), false);
    gradient.addColour(0.5, fg.withAlpha(static_cast<juce::uint8>(0)));
    g.setGradientFill(gradient);
    g.fillPath(mFillPath);

    const juce::Image pin = GetImage("pin-image");
    const bool withPin = pin.isValid() && mPinHeight > 0;
    // Pins scale with the height in integer arithmetic, while the circles used without a pin keep
    // mPointSize at every height.
    const int o = withPin ? (mReferenceHeight > 0 ? mPinHeight * height / mReferenceHeight : mPinHeight) : mPointSize;
    const int ps = mPointSize;
    g.setColour(mColour);
    g.setFont(juce::Font(8.0f));
    for (std::int32_t k = 1; k <= 4; ++k)
    {
        const EqBand& b = mResponse.bands[static_cast<std::size_t>(k - 1)];
        if (!b.IsOn())
            continue;
        const int x = static_cast<int>(mResponse.BandNormalizedToX(b.frequency, b));
        // Gain 1 is at the top margin and gain 0 at the bottom of the plot, the same mapping
        // HitTest measures against.
        const int y = mResponse.marginTop + static_cast<int>((1.0f - b.gain) * static_cast<float>(H));
        if (withPin)
            g.drawImage(pin, x - o / 2, y - o / 2, o, o, 0, 0, pin.getWidth(), pin.getHeight());
        else
        {
            g.fillEllipse(static_cast<float>(x - ps / 2), static_cast<float>(y - ps / 2), static_cast<float>(ps),
                          static_cast<float>(ps));
            g.drawText(juce::String(k), x - ps / 2, y + ps / 2 + 2, ps, 10, juce::Justification::centred, true);
        }
    }
}

void DeprecatedParamEQ::DrawFrequencyGrid(juce::Graphics& g)
{
    g.setFont(juce::Font(8.0f));
    const int n = mNumGridLines;
    const int height = getHeight();
    const int ml = mResponse.marginLeft;
    const int c = (ml - 2) / 2;
    const int y = height - 8;
    const double R = mResponse.Ratio();
    for (int i = 0; i <= n; ++i)
    {
        // Equal steps of the exponent give lines evenly spaced on a logarithmic axis: from 100 Hz
        // with a ratio of 100 and n = 2, the middle line stands for 1000 Hz. The two ends get a
        // label but no line, and the last label shows maxFrequency itself, not the computed power.
        const double fi = mResponse.minFrequency * std::pow(R, static_cast<double>(i) / n);
        const double xi = mResponse.FrequencyToX(fi);
        g.setColour(mColour);
        if (i > 0 && i < n)
        {
            g.drawText(FormatFrequency(fi), static_cast<int>(xi - 3 - c), y, ml - 2, 8, juce::Justification::centred,
                       false);
            g.setColour(mGridColour);
            g.drawLine(static_cast<float>(xi), static_cast<float>(mResponse.marginTop), static_cast<float>(xi),
                       static_cast<float>(height - mResponse.marginBottom));
        }
        else if (i == 0)
            g.drawText(FormatFrequency(fi) + "Hz", static_cast<int>(xi - c), y, ml - 2, 8,
                       juce::Justification::centred, false);
        else
            g.drawText(FormatFrequency(mResponse.maxFrequency), static_cast<int>(xi) - c - 12, y,
                       ml - 2 + mResponse.marginRight, 8, juce::Justification::centred, false);
    }
}

void DeprecatedParamEQ::DrawGainGrid(juce::Graphics& g)
{
    g.setFont(juce::Font(8.0f));
    // Without lines on either side only the 0 dB line and its label are drawn.
    const int n = std::max(mNumDbLines, 0);
    const int step = n > 0 ? 40 / n : 0;
    const double H = mResponse.PlotHeight();
    const int bottom = getHeight() - mResponse.marginBottom;
    const float xEnd = static_cast<float>(static_cast<int>(mResponse.FrequencyToX(mResponse.maxFrequency) - 0.5));
    for (int i = -n; i <= n; ++i)
    {
        // The 80 dB from -40 to 40 fill the plot height. With n = 2 the step is 20, so on a plot
        // of 160 pixels i = 1 lies (20 + 40) * 160 / 80 = 120 pixels above the bottom.
        const float yi = static_cast<float>(std::floor(bottom - (i * step + 40) * H / 80.0));
        // The outermost values are labelled only; their lines would fall on the frame.
        if (i > -n && i < n)
        {
            g.setColour(i == 0 ? mColour : mGridColour);
            g.drawLine(static_cast<float>(mResponse.marginLeft), yi, xEnd, yi);
        }
        g.setColour(mColour);
        g.drawText(FormatFrequency(n > 0 ? 40.0 / n * i : 0.0) + " db", 0, static_cast<int>(yi) - 4,
                   mResponse.marginLeft - 4, 8, juce::Justification::centred, false);
    }
}

} // namespace Velquin::JuceVelquinLib

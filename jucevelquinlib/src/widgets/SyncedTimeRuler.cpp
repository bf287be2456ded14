/*
 * Builds and draws a ruler divided into bars, beats and finer steps, whose step size is fixed in
 * the XML or picked by a parameter's index. Create checks the attributes and chooses one of three
 * rulers: unbound, switchable between synced and time drawing, or controlled by a parameter.
 * Layout then has ComputeLevels decide from width, font and step count which of five levels, 0 for
 * bars to 4 for the finest, have room for lines and labels. DrawSynced only reads those flags, so
 * a change of resolution, length or width needs ComputeLevels again before the next drawing.
 */
#include "jucevelquinlib/src/widgets/SyncedTimeRuler.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/TimeRulerGridLabels.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/SyncedTimeRuler";

std::string Number(std::int32_t value)
{
    return FormatNumber(value, NumberFormat::kFixed, 0);
}

// Beats covered by `steps` grid steps: whole bars, then the beats of the last part bar.
float BeatsOf(std::int32_t resolution, std::int32_t steps)
{
    // At resolution 16, 40 steps are 2 whole bars, so 8 beats, plus floor(0.25 * 8) = 2, which
    // makes 10. The floor drops a beat that has only begun.
    return static_cast<float>((steps / resolution) * 4) +
           std::floor((4.0f / static_cast<float>(resolution)) * static_cast<float>(steps % resolution));
}

// The steps of the finest level: every step at 12 and 16, pairs at 24 and 32, none otherwise.
std::int32_t FineSteps(std::int32_t resolution, std::int32_t steps)
{
    if (resolution == 12 || resolution == 16)
        return steps;
    if (resolution == 24 || resolution == 32)
        return steps / 2;
    return 0;
}

void CheckResolution(std::int32_t resolution, const std::string& name)
{
    // The level rule divides by resolution / 4; other values have no grid.
    if (!SyncedTimeRuler::IsSupportedResolution(resolution))
        VTHROW("Synced Time Ruler - unsupported resolution " + Number(resolution) + " for " + name +
               " (4, 6, 8, 12, 16, 24 or 32)");
}

// The table's resolution for a controlling index, or 0 outside it.
std::int32_t ResolutionForIndex(std::int32_t index)
{
    // The range is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    const auto& table = SyncedTimeRuler::kControlledResolutions;
    return index >= 0 && index < static_cast<std::int32_t>(table.size()) ? table[static_cast<std::size_t>(index)] : 0;
}

} // namespace

// The caller owns the returned pointer. Until the release at the end a unique_ptr holds the ruler,
// so a throw on a bad attribute frees it.
SyncedTimeRuler* SyncedTimeRuler::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (UIBuilderUtils::GetAttribute("ruler_height", node, style) == nullptr)
        throw CException("Time Ruler - undefined ruler height", kSource, 269);
    const std::int32_t rulerHeight = UIBuilderUtils::GetRequiredIntAttribute("ruler_height", node, style, context, name);
    if (UIBuilderUtils::GetAttribute("length", node, style) == nullptr)
        throw CException("Synced Time Ruler - undefined length", kSource, 276);
    const std::int32_t length = UIBuilderUtils::GetRequiredIntAttribute("length", node, style, context, name);
    // The length is also the max zoom: below 1 the ruler would shrink to nothing.
    if (length < 1)
        VTHROW("Synced Time Ruler - length must be at least 1 for " + name);
    const auto defaultZoom =
        static_cast<float>(UIBuilderUtils::GetOptionalDoubleAttribute("default_zoom", node, style, 1.0, context));
    // Whether a resolution is needed depends on the kind of ruler, so its absence is only noted
    // here, as 0. The controlled ruler ignores the value, the unbound one throws when it is
    // absent, and the switchable one has CheckResolution refuse the 0.
    const bool hasResolution = UIBuilderUtils::GetAttribute("resolution", node, style) != nullptr;
    const std::int32_t resolution =
        hasResolution ? UIBuilderUtils::GetRequiredIntAttribute("resolution", node, style, context, name) : 0;

    const bool bound = node->first_attribute("param") != nullptr || node->first_node("multiple_params") != nullptr;
    std::unique_ptr<SyncedTimeRuler> ruler;
    if (!bound)
    {
        if (!hasResolution)
            throw CException("Synced Time Ruler - undefined resolution", kSource, 300);
        CheckResolution(resolution, name);
        ruler = std::make_unique<SyncedTimeRuler>(name, rulerHeight, defaultZoom);
        ruler->mResolution = resolution;
        ruler->mLength = length;
        ruler->SetMaxZoom(length);
        // Time is counted in grid steps here: a length of 64 at resolution 16 shows 4 bars.
        ruler->mMaxTime = static_cast<float>(length);
    }
    else
    {
        const ParametersAttributes parameters(node, name, context);
        // An empty id list means a single parameter, whose index picks the resolution. With a
        // list, the first id switches between synced and time drawing and the resolution stays the
        // one from the XML.
        if (parameters.ids.empty())
        {
            auto controlled = std::make_unique<SyncedTimeRulerControlled>(name, rulerHeight, defaultZoom,
                                                                          context.mBuilder, parameters.id);
            // Must be set before ApplyIndex, which computes the shown time from it.
            controlled->mLength = length;
            IParameterController* controller = controlled->GetParameterController(parameters.id);
            // A missing controller gives -1, which ApplyIndex refuses, so the build fails instead
            // of leaving a ruler without a resolution.
            const std::int32_t index = controller != nullptr ? controller->GetDiscreteIndex() : -1;
            if (!controlled->ApplyIndex(index))
                VTHROW("Synced Time Ruler - resolution index " + Number(index) + " of " + name +
                       " is outside 0..6");
            ruler = std::move(controlled);
        }
        else
        {
            CheckResolution(resolution, name);
            auto syncable = std::make_unique<SyncableTimeRuler>(name, rulerHeight, defaultZoom, context.mBuilder,
                                                                parameters.ids);
            syncable->mResolution = resolution;
            syncable->mLength = length;
            syncable->SetMaxZoom(length);
            syncable->mMaxTime = static_cast<float>(length);
            ruler = std::move(syncable);
        }
    }
    ReadZoomReset(*ruler, node, style);
    // Read after the branches, because each of them has already set a max zoom that this attribute
    // replaces.
    if (const XmlAttribute* zoom = UIBuilderUtils::GetAttribute("max-synced-zoom", node, style))
    {
        const NumberPrefix<double> read = ParseNumberPrefix<double>(std::string_view(zoom->value(), zoom->value_size()));
        // Below 1 the ruler would be narrower than its window.
        if (read.length == 0 || !(read.value >= 1.0) || read.value > 1e6)
            VTHROW("Synced Time Ruler - max-synced-zoom of " + name + " must be a whole number from 1, not " +
                   std::string(zoom->value(), zoom->value_size()));
        // The cast stays within 32 bits because values above 1e6 were refused; a NaN fails the >=
        // 1.0 test and was refused too.
        ruler->SetMaxZoom(static_cast<std::int32_t>(read.value));
    }
    return ruler.release();
}

SyncedTimeRuler::SyncedTimeRuler(const std::string& name, std::int32_t rulerHeight, float defaultZoom)
    : TimeRuler(name, 0.0f, rulerHeight, defaultZoom)
{
}

bool SyncedTimeRuler::IsSupportedResolution(std::int32_t resolution)
{
    return std::find(kControlledResolutions.begin(), kControlledResolutions.end(), resolution) !=
           kControlledResolutions.end();
}

// Gives the coarsest level a step falls on: 0 a bar, 1 a beat, 2 to 4 its subdivisions. The
// resolution must be a supported one, as anything below 4 makes beat 0 and the modulo divides by
// it. At resolution 32, step 8 is level 1, step 6 is level 3 and step 5 is level 4.
std::int32_t SyncedTimeRuler::StepLevel(std::int32_t step, std::int32_t resolution)
{
    const std::int32_t beat = resolution / 4;
    const std::int32_t r = step % resolution;
    const std::int32_t g = r % beat;
    if (r == 0)
        return 0;
    if (g == 0)
        return 1;
    if (resolution == 6 || resolution == 8)
        return 2;
    // Resolutions divisible by 3 split the beat in thirds, the others in quarters. At 24 a beat
    // has 6 steps and a part 2, so odd steps get level 4; at 12 and 16 a part is one step and
    // level 4 never occurs.
    const std::int32_t k = resolution % 3 == 0 ? 3 : 4;
    const std::int32_t part = beat / k;
    return part > 0 && g % part != 0 ? 4 : 3;
}

// Adds levels from coarse to fine and stops at the first whose lines, at 30 pixels each, need more
// than 70% of the width. Bar lines stay on throughout. For resolution 32, 32 steps and width 800
// the limit is 560: beats need 120 and pairs 480, so both show, while single steps need 960 and do
// not.
SyncedTimeRuler::Levels SyncedTimeRuler::ComputeGridLevels(std::int32_t resolution, std::int32_t steps, float width)
{
    Levels levels{};
    levels[0] = true;
    if (!IsSupportedResolution(resolution))
        return levels;
    const float a = width * 0.7f;
    if (BeatsOf(resolution, steps) * 30.0f > a)
        return levels;
    levels[1] = true;
    if ((resolution == 6 || resolution == 8) && static_cast<float>(steps) * 30.0f <= a)
    {
        levels[2] = true;
        return levels;
    }
    // FineSteps is 0 for resolutions 4, 6 and 8, so they pass this test and set slot 3. That shows
    // nothing, since StepLevel never returns 3 for them.
    if (static_cast<float>(FineSteps(resolution, steps)) * 30.0f > a)
        return levels;
    levels[3] = true;
    if (resolution == 24 || resolution == 32)
        levels[4] = a >= static_cast<float>(steps) * 30.0f;
    return levels;
}

// Works like ComputeGridLevels but with measured label widths and tighter limits: bars may fill
// 85% of the width, finer levels 30%. Even bars can be refused here, and DrawSynced then labels
// every fourth one. With resolution 16, maxTime 64, width 800 and 30-pixel labels, bars need 120
// of 680 and show; beats need 480 of 240 and do not.
SyncedTimeRuler::Levels SyncedTimeRuler::ComputeLabelLevels(std::int32_t resolution, float maxTime, float width,
                                                            float barLabelWidth, float stepLabelWidth)
{
    Levels levels{};
    if (!IsSupportedResolution(resolution))
        return levels;
    const auto steps = static_cast<std::int32_t>(maxTime);
    if (static_cast<float>(steps / resolution) * barLabelWidth > width * 0.85f)
        return levels;
    levels[0] = true;
    const float v = width * 0.3f;
    if (BeatsOf(resolution, steps) * barLabelWidth > v)
        return levels;
    levels[1] = true;
    if ((resolution == 6 || resolution == 8) && barLabelWidth * maxTime <= v)
    {
        levels[2] = true;
        return levels;
    }
    if (static_cast<float>(FineSteps(resolution, steps)) * stepLabelWidth > v)
        return levels;
    levels[3] = true;
    if (resolution == 24 || resolution == 32)
        levels[4] = v >= stepLabelWidth * maxTime;
    return levels;
}

std::string SyncedTimeRuler::GetStepLabel(std::int32_t step) const
{
    switch (mResolution)
    {
    case 4:
        // Bar and beat both count from 1, and the first beat shows the bar alone: step 4 gives
        // "2", step 5 gives "2.2".
        return step % 4 != 0 ? Number(step / 4 + 1) + "." + Number(step % 4 + 1) : Number(step / 4 + 1);
    case 6:
    case 8:
        return MakeEighthGridLabel(step, mResolution == 6);
    case 12:
    case 16:
        return MakeSixteenthGridLabel(step, mResolution == 12);
    case 24:
    case 32:
        return MakeThirtySecondGridLabel(step, mResolution == 24);
    default:
        return {};
    }
}

// Caches the flags for DrawSynced. It may run before the component has its size, as when Create
// applies the first index; the next layout corrects the result.
void SyncedTimeRuler::ComputeLevels()
{
    const juce::Font font = GetEffectiveFont();
    const float a = std::ceil(font.getStringWidthFloat("XX.X"));
    const float b = std::ceil(font.getStringWidthFloat("X.X.X"));
    const auto width = static_cast<float>(getWidth());
    mLabelLevels = ComputeLabelLevels(mResolution, mMaxTime, width, a, b);
    mGridLevels = ComputeGridLevels(mResolution, static_cast<std::int32_t>(mMaxTime), width);
}

// Also the place where the unbound and switchable rulers get their levels, as Create only fills in
// their fields.
void SyncedTimeRuler::UpdateChildrenBounds()
{
    TimeRuler::UpdateChildrenBounds();
    ComputeLevels();
}

void SyncedTimeRuler::Draw(juce::Graphics& g)
{
    DrawSynced(g);
}

void SyncedTimeRuler::DrawSynced(juce::Graphics& g)
{
    const int band = FillBand(g);
    // StepLevel needs a supported resolution and the pixel scale below divides by mMaxTime;
    // without both only the band is drawn.
    if (!IsSupportedResolution(mResolution) || !(mMaxTime > 0.0f))
        return;
    const juce::Font font = GetEffectiveFont();
    g.setFont(font);
    const int q = band / 4;
    const float r = static_cast<float>(getWidth()) / mMaxTime;
    const int labelHeight = std::min(band - q, static_cast<int>(font.getHeight() * 1.5f));
    // One box width serves all labels, from the same two sample texts ComputeLevels measures.
    const int labelWidth = static_cast<int>(
        std::max(std::ceil(font.getStringWidthFloat("XX.X")), std::ceil(font.getStringWidthFloat("X.X.X"))));
    const juce::Colour colour = GetForegroundFill();
    const auto label = [&](std::int32_t step, int x) {
        g.setColour(colour);
        g.drawFittedText(GetStepLabel(step), x, q, labelWidth, labelHeight, juce::Justification::centredLeft, 1, 0.0f);
    };
    // Rounded up so that a last, partial step is still drawn.
    const auto steps = static_cast<std::int32_t>(std::ceil(mMaxTime));
    for (std::int32_t i = 0; i < steps; ++i)
    {
        const std::int32_t level = StepLevel(i, mResolution);
        // Computed from the step number each time, so rounding does not add up: at 12.5 pixels a
        // step, step 3 lands on 37.
        const int x = static_cast<int>(static_cast<float>(i) * r);
        const auto slot = static_cast<std::size_t>(level);
        if (mLabelLevels[slot])
            label(i, x);
        if (mGridLevels[slot])
        {
            // Set again for each step because the line below the band leaves the faded colour
            // behind.
            g.setColour(colour);
            if (q > 0)
                g.fillRect(juce::Rectangle<float>(static_cast<float>(x), 0.0f, 1.0f, static_cast<float>(q)));
            g.setColour(colour.withAlpha(AlphaByte(kLevelAlphas[slot])));
            if (band < getHeight())
                g.fillRect(juce::Rectangle<float>(static_cast<float>(x), static_cast<float>(band), 1.0f,
                                                  static_cast<float>(getHeight() - band)));
        }
        // Bar labels that do not fit still mark every fourth bar.
        if (level == 0 && !mLabelLevels[0] && i % (mResolution * 4) == 0)
            label(i, x);
    }
}

// ---- Syncable ----

SyncableTimeRuler::SyncableTimeRuler(const std::string& name, std::int32_t rulerHeight, float defaultZoom,
                                     IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
    : SyncedTimeRuler(name, rulerHeight, defaultZoom), IViewControlled(generator, ids, this), mIds(ids)
{
}

SyncableTimeRuler::~SyncableTimeRuler() = default;

// Reacts to the first id only. Index 0 or a missing controller selects time drawing, any other
// index synced drawing. A repaint is enough, since the levels do not depend on the switch.
void SyncableTimeRuler::UpdateViewFromModel(std::int32_t paramId)
{
    if (mIds.empty() || paramId != mIds.front())
        return;
    IParameterController* controller = GetParameterController(paramId);
    mSynced = controller != nullptr && controller->GetDiscreteIndex() != 0;
    repaint();
}

void SyncableTimeRuler::Draw(juce::Graphics& g)
{
    if (mSynced)
        DrawSynced(g);
    else
        DrawTime(g);
}

// ---- Controlled ----

SyncedTimeRulerControlled::SyncedTimeRulerControlled(const std::string& name, std::int32_t rulerHeight,
                                                     float defaultZoom, IParameterControllerGenerator* generator,
                                                     std::int32_t paramId)
    : SyncedTimeRuler(name, rulerHeight, defaultZoom), IViewControlled(generator, paramId, this)
{
}

SyncedTimeRulerControlled::~SyncedTimeRulerControlled() = default;

// Returns false and changes nothing for an index outside the table.
bool SyncedTimeRulerControlled::ApplyIndex(std::int32_t index)
{
    const std::int32_t resolution = ResolutionForIndex(index);
    if (resolution == 0)
        return false;
    mResolution = resolution;
    SetMaxZoom(32);
    // The length counts 32nds of a bar here, so the same bars stay in view whatever the
    // resolution: 128 gives 64 steps at 16 and 96 at 24, 4 bars both times. The product is 64 bits
    // wide to avoid overflow, and the division drops fractions; a result of 0 leaves only the band
    // drawn.
    mMaxTime = static_cast<float>((static_cast<std::int64_t>(resolution) * mLength) / 32);
    // Has to follow the two assignments above, as the levels depend on both resolution and time.
    ComputeLevels();
    repaint();
    return true;
}

void SyncedTimeRulerControlled::UpdateViewFromModel(std::int32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    // A parameter with more values than the table keeps the resolution it had.
    if (controller != nullptr)
        ApplyIndex(controller->GetDiscreteIndex());
}

} // namespace Velquin::JuceVelquinLib

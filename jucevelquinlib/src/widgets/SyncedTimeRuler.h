#pragma once
// "syncedtimeruler": the tempo-synced time rulers. They keep the time ruler's zoom, scroll, signals and
// slots, but mark bars, beats and subdivisions ("3", "3.2", "3.2.4") and draw grid lines down through the
// area under the band, weaker for finer levels. Which levels get lines and labels depends on the pixels
// available, decided once per resize, so zooming in reveals beats and subdivisions.
// - SyncedTimeRuler: a fixed resolution (grid steps per bar) from the XML.
// - SyncedTimeRulerControlled: the resolution follows a discrete parameter (index 0..6 -> 32 down to 4; an
//   index outside the table keeps the last resolution).
// - SyncableTimeRuler: its first parameter switches between the plain time drawing and the synced one.
// Resolutions are one of 4, 6, 8, 12, 16, 24, 32; anything else is refused when the ruler is built.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/TimeRuler.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class SyncedTimeRuler : public TimeRuler
{
public:
    using Levels = std::array<bool, 5>;
    static constexpr std::array<std::int32_t, 7> kControlledResolutions = {32, 24, 16, 12, 8, 6, 4};
    static constexpr std::array<float, 5> kLevelAlphas = {0.5f, 0.4f, 0.3f, 0.25f, 0.2f};

    // The factory of "syncedtimeruler": one of the three classes, by the node's binding. Throws CException
    // for a missing "ruler_height" or "length", a "length" below 1, a missing or unsupported resolution, a
    // controlling index outside the table, or a "max-synced-zoom" below 1.
    static SyncedTimeRuler* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    SyncedTimeRuler(const std::string& name, std::int32_t rulerHeight, float defaultZoom);

    static bool IsSupportedResolution(std::int32_t resolution);
    // 0 a bar start, 1 a beat start, 2 off-beat eighths, 3 and 4 finer steps. `resolution` is supported.
    static std::int32_t StepLevel(std::int32_t step, std::int32_t resolution);
    // The levels whose lines stand at least about 30 px apart over 70 % of `width`.
    static Levels ComputeGridLevels(std::int32_t resolution, std::int32_t steps, float width);
    // The levels whose labels fit: `barLabelWidth` is the width of "XX.X", `stepLabelWidth` of "X.X.X".
    static Levels ComputeLabelLevels(std::int32_t resolution, float maxTime, float width, float barLabelWidth,
                                     float stepLabelWidth);
    // Empty for a step that carries no label.
    std::string GetStepLabel(std::int32_t step) const;

    void SetResolution(std::int32_t resolution) { mResolution = resolution; }
    void SetLength(std::int32_t length) { mLength = length; }
    std::int32_t GetResolution() const { return mResolution; }
    std::int32_t GetLength() const { return mLength; }
    const Levels& GetLabelLevels() const { return mLabelLevels; }
    const Levels& GetGridLevels() const { return mGridLevels; }
    // Both level sets for the current resolution, max time, width and font.
    void ComputeLevels();

    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

protected:
    void DrawSynced(juce::Graphics& g);

    std::int32_t mResolution = 0;
    std::int32_t mLength = 0;
    Levels mLabelLevels{};
    Levels mGridLevels{};
};

class SyncableTimeRuler : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncableTimeRuler(const std::string& name, std::int32_t rulerHeight, float defaultZoom,
                      DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    ~SyncableTimeRuler() override;

    bool IsSynced() const { return mSynced; }
    void UpdateViewFromModel(std::int32_t paramId) override;
    void Draw(juce::Graphics& g) override;

private:
    std::vector<std::int32_t> mIds;
    bool mSynced = false;
};

class SyncedTimeRulerControlled : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncedTimeRulerControlled(const std::string& name, std::int32_t rulerHeight, float defaultZoom,
                              DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);
    ~SyncedTimeRulerControlled() override;

    // False, changing nothing, for an index outside the resolution table.
    bool ApplyIndex(std::int32_t index);
    void UpdateViewFromModel(std::int32_t paramId) override;
};

} // namespace Velquin::JuceVelquinLib

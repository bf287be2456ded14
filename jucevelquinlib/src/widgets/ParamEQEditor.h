#pragma once
// The parametric EQ editor ("param-eq"): the magnitude response of a five-band equaliser (low shelf, three
// peaks, high shelf) drawn over a logarithmic frequency axis, with one draggable point per band. A drag sets
// the band's frequency and gain, a right-drag a peak's Q, a double-click resets the gain to 0 dB. The
// response is computed here from the parameters (second-order sections at 44100 Hz), never read from the
// engine; it is evaluated once per pixel column when a parameter or the size changes, never while painting.
// EqResponse holds the laws, the bands and the curve building that the older variant shares.
// Host writes: a press-drag-release holds one edit per parameter written, opened at its first write and
// closed at the release, when the editor is disabled, when the dragged point hides and when it goes; the
// double-click's reset is one begin, set, end.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/DraggablePoint.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class UIBuilder;
}

// "12", "130.1", "1.2K", "20K", "-15": one decimal only when it is not 0, thousands as "K".
std::string FormatFrequency(double value);
// Each value becomes the mean of its neighbours up to 2 on each side, as many on each side.
std::vector<float> SmoothCurve(const std::vector<float>& values);

enum class EqBandShape
{
    kLowShelf,
    kPeak,
    kHighShelf,
};

struct EqBand
{
    EqBandShape shape = EqBandShape::kPeak;
    float frequency = 0.0f; // normalised
    float gain = 0.5f;      // normalised, 0.5 is 0 dB
    float q = 0.5f;         // normalised, peaks only
    std::int32_t enabled = 0;
    float rangeMin = 0.0f; // Hz; a range holds when 0 <= min < max
    float rangeMax = 0.0f;
    std::array<double, 5> coefficients{1.0, 0.0, 0.0, 0.0, 0.0}; // b0 b1 b2 a1 a2

    bool HasRange() const { return rangeMin >= 0.0f && rangeMin < rangeMax; }
    bool IsOn() const { return enabled > 0; }
};

// The laws of both parametric editors over one plot: frequency axis, gain and Q steps, filter designs,
// magnitude and the curve with its fill.
class EqResponse
{
public:
    static constexpr double kSampleRate = 44100.0;
    static const std::array<float, 11> kFrequencies;
    static const std::array<float, 19> kGainSteps;
    static const std::array<float, 6> kQSteps;

    std::int32_t minFrequency = 12;
    std::int32_t maxFrequency = 20000;
    std::int32_t marginLeft = 0;
    std::int32_t marginBottom = 0;
    std::int32_t marginRight = 1;
    std::int32_t marginTop = 1;
    std::int32_t dbRange = 30;
    bool invertedQ = false;
    std::vector<EqBand> bands;

    // The current plot size.
    void SetSize(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    double PlotWidth() const { return mWidth - marginLeft - marginRight; }
    double PlotHeight() const { return mHeight - marginTop - marginBottom; }
    std::int32_t Ratio() const { return minFrequency > 0 ? maxFrequency / minFrequency : 1; }

    float NormalizedToFrequency(float x) const;
    double BandFrequency(float x, const EqBand& band) const;
    double FrequencyToX(double f) const;
    double BandNormalizedToX(float x, const EqBand& band) const { return FrequencyToX(BandFrequency(x, band)); }
    float XToBandNormalized(double px, const EqBand& band) const;
    static float GainToDb(float g);
    float QOf(float q) const;
    // Every band's filter, on or not.
    void ComputeCoefficients();
    static double BandMagnitude(const EqBand& band, double f);
    double CascadeMagnitude(double f) const;
    double LevelToY(double db) const;
    // The band's point: x on the axis, y following the normalised gain linearly.
    juce::Point<int> PointCentre(const EqBand& band) const;
    // Flat: the first band's gain and every other band's that is on are neutral (exactly 0.5).
    bool IsFlat() const;
    // One level per pixel column, smoothed unless flat (then evaluated once for the whole width).
    void BuildCurvePath(juce::Path& curve, juce::Path& fill) const;

private:
    std::int32_t FirstBreakpoint() const; // iMin
    std::int32_t LastBreakpoint() const;  // iMax

    int mWidth = 0;
    int mHeight = 0;
};

struct ParamEQAttributes
{
    juce::Colour colour{0x00000000u};
    std::int32_t pointSize = 10;
    std::int32_t numDbLines = 2;
    std::int32_t numGridLines = 1;
    bool drawGrid = true;
    bool drawGlow = false;
    bool invertedQ = false;
    std::string pinImage;
};

// The plain decimal integer of an attribute on the node or its style, or the default.
std::int32_t GetPlainIntAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                  std::int32_t defaultValue);

// What both parametric editors read alike from the node and its style. "pin-image" must load: otherwise
// CException "Can't find image <name> for param-eq " from `function` at `line`.
struct EqCommonAttributes
{
    const XmlNode* style = nullptr;
    juce::Colour colour{0x00000000u};
    std::int32_t pointSize = 10;
    std::int32_t numDbLines = 2;
    bool drawGrid = true;
    bool drawGlow = false;
    std::string pinImage;
};
EqCommonAttributes ReadEqCommonAttributes(XmlNode* node, DeclarativeUI::UIBuilder& builder, const char* function,
                                          int line);

// The response curve: with its glow, or stroked plainly, 3 px thick at the drawing scale s.
void StrokeEqCurve(juce::Graphics& g, const juce::Path& curve, juce::Colour colour, bool glow, float s);

// A role's normalised value; an absent role (-1) or a value that is no number keeps the fallback, since
// the binding would answer another parameter's value for it.
float ReadRoleValue(DeclarativeUI::IViewControlled& view, std::int32_t id, float fallback);

class ParamEQ : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public DraggablePoint::Owner
{
public:
    static constexpr std::size_t kBands = 5;
    static constexpr std::size_t kRoles = 18;

    // Reads the attributes; throws CException for a pin image that does not load.
    static ParamEQAttributes GetParamEQAttribute(XmlNode* node, DeclarativeUI::UIBuilder& builder);

    // Throws CException for fewer than 18 ids and std::runtime_error for "freq-lines" below 1.
    ParamEQ(const std::string& name, const ParamEQAttributes& attributes,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    ~ParamEQ() override;

    virtual void SelectBand(std::size_t band, bool fromUser);

    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void enablementChanged() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;

    void OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointReleased(DraggablePoint* point, int index, const juce::Point<int>& centre,
                         const juce::MouseEvent& e) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    // ---- Read access ----
    int GetPointSize() const;
    DraggablePoint* GetPoint(std::size_t band) const { return mPoints[band].get(); }
    const EqResponse& GetResponse() const { return mResponse; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }
    std::size_t GetSelectedBand() const { return mSelectedBand; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    static constexpr std::size_t kNoBand = static_cast<std::size_t>(-1);

    float ReadValue(std::size_t entry, float fallback);
    void UpdateBand(std::size_t band);
    void BuildCurvePath();
    float Scale() const;
    void DrawFrequencyGrid(juce::Graphics& g);
    void DrawGainGrid(juce::Graphics& g);
    void CloseGestures();
    static std::size_t FrequencyEntry(std::size_t band);

    std::vector<std::int32_t> mParamIds;
    EqResponse mResponse;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::int32_t mSelectedBandParamId = -1;
    std::size_t mSelectedBand = kNoBand;
    std::size_t mDraggedBand = kNoBand;
    float mQAtPress = 0.5f;
    juce::Colour mColour;
    juce::Colour mGridColour;
    juce::Path mCurvePath;
    juce::Path mFillPath;
    std::int32_t mPointSize = 10;
    std::int32_t mNumDbLines = 2;
    std::int32_t mNumGridLines = 1;
    bool mDrawGrid = true;
    bool mDrawGlow = false;
    std::int32_t mReferenceHeight = 0;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib

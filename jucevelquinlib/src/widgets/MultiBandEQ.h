#pragma once
// The multiband EQ editor ("multibandeq"): any number of bands, each a child element "band" with its type
// ("LowShelf", "HiShelf", "Peak") and its parameters by role name ("Freq", "Gain", "Q", "Active"). The
// combined gain of the bands' continuous-time prototypes is drawn over 10 Hz .. 30 kHz and ±15 dB, one value
// per pixel column; each band's response is cached and recombined when one band changes. One draggable
// point per active band: a drag sets frequency and gain, a right-drag the Q, a double-click the gain to
// 0 dB, a press makes the band the edited band (the widget's own optional parameter "EditedBand").
// Every band reads its parameters when it is built, so the first layout has values.
// Host writes: a press-drag-release holds one edit per parameter written (edited band, frequency, gain,
// Q), opened at its first write and closed at the release, when the editor is disabled and when it goes;
// the double-click's reset is one begin, set, end per parameter.
// Thread: message.
#include "basictools/math/mapping/Mapping.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/DraggablePoint.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class UIBuilder;
}

class MultiBandEQ;

class Band : public DeclarativeUI::IViewControlled
{
public:
    enum Role : std::size_t
    {
        kFreq = 0,
        kGain = 1,
        kQ = 2,
        kActive = 3,
    };
    enum Type : std::int32_t
    {
        kLowShelf = 0,
        kHiShelf = 1,
        kPeak = 2,
    };

    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void OnBandChanged(Band* band, std::size_t index) = 0;
    };

    // Throws CException for more than four ids or a missing "Freq" or "Gain".
    Band(std::int32_t type, Owner* owner, std::size_t index, DeclarativeUI::IParameterControllerGenerator* generator,
         const std::vector<std::int32_t>& ids, const std::vector<std::string>& names, const juce::Component& component);
    ~Band() override;

    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;
    // Clamped to the parameters' ranges, written (inside the current gesture) and applied.
    void SetFrequencyAndGain(float frequency, float gain);
    // q normalised; nothing without a "Q" parameter.
    void SetNormalizedQ(float q);
    void SetColumnFrequencies(const std::vector<float>& frequencies) { mFrequencies = frequencies; }
    void ComputeResponse(bool notify);

    EditGestures& Gestures() { return mGestures; }
    std::int32_t GetType() const { return mType; }
    float GetFrequency() const { return mFrequency; }
    float GetGain() const { return mGain; }
    float GetQ() const { return mQ; }
    bool IsActive() const { return mActive; }
    std::int32_t GetRoleId(Role role) const { return mRoleIds[role]; }
    const MappingTools::Mapping& GetQMapping() const { return mQMapping; }
    const std::vector<float>& GetResponse() const { return mResponse; }

private:
    float Normalised(std::int32_t id);

    Owner* mOwner;
    std::int32_t mType;
    std::size_t mIndex;
    float mMinFrequency = 0.0f;
    float mMaxFrequency = 1.0f;
    MappingTools::Mapping mFrequencyMapping;
    float mFrequency = 1.0f;
    float mMinGain = 0.0f;
    float mMaxGain = 1.0f;
    MappingTools::Mapping mGainMapping;
    float mGain = 0.0f;
    float mMinQ = 0.0f;
    float mMaxQ = 1.0f;
    MappingTools::Mapping mQMapping;
    float mQ = 0.7f;
    bool mActive = true;
    std::array<std::int32_t, 4> mRoleIds{-1, -1, -1, -1};
    std::vector<float> mFrequencies;
    std::vector<float> mResponse;
    EditGestures mGestures;
};

class MultiBandEQ : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::IViewControlledWithParamList,
                    public DraggablePoint::Owner,
                    public Band::Owner
{
public:
    static constexpr float kMinFrequency = 10.0f;
    static constexpr float kMaxFrequency = 30000.0f;
    static constexpr float kGainRange = 15.0f;

    // The widget, its "grid-color", the point look and the bands; throws CException as the bands do, for a
    // missing or unknown "type" and for an edited-band parameter whose steps are not the bands.
    static MultiBandEQ* Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder);

    MultiBandEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                std::int32_t editedBandId);
    ~MultiBandEQ() override;

    void CreateBands(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder);

    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void enablementChanged() override;
    void UpdateViewFromModel(std::int32_t) override {}
    void OnParamIdChanging(std::size_t index) override;

    void OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointReleased(DraggablePoint* point, int index, const juce::Point<int>& centre,
                         const juce::MouseEvent& e) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void OnBandChanged(Band* band, std::size_t index) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    // ---- Read access ----
    std::size_t GetBandCount() const { return mBands.size(); }
    Band& GetBand(std::size_t index) const { return *mBands[index]; }
    DraggablePoint* GetPoint(std::size_t index) const { return mPoints[index].get(); }
    const std::vector<float>& GetColumnFrequencies() const { return mColumnFrequencies; }
    const std::vector<float>& GetColumnLevels() const { return mColumnLevels; }
    const std::vector<std::int64_t>& GetDecadeLineColumns() const { return mDecadeLineColumns; }
    const std::vector<std::int64_t>& GetMinorLineColumns() const { return mMinorLineColumns; }
    juce::Colour GetGridColour() const { return mGridColour; }

private:
    void ComputeLevels();
    void PlaceBandPoint(std::size_t index);
    void CloseGestures();

    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    juce::Point<int> mPressPosition;
    std::vector<std::unique_ptr<Band>> mBands;
    std::vector<float> mColumnFrequencies;
    std::vector<float> mColumnLevels;
    std::vector<std::int64_t> mMinorLineColumns;
    std::vector<std::int64_t> mDecadeLineColumns;
    MappingTools::Log10Mapping mFrequencyMapping{kMinFrequency, kMaxFrequency};
    MappingTools::Mapping mGainMapping{-kGainRange, kGainRange};
    juce::Colour mGridColour{0xFF000000u};
    std::size_t mPressedBand = static_cast<std::size_t>(-1);
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// The sample marker ("samplemarker"): a transparent overlay over a sample's waveform that shows and edits
// four normalised positions, each bound to a parameter by its title: "Sample Start", "Sample End",
// "Loop Start" and "Loop End"; it also follows "Loop Active", and draws "Tune Position" and "Feedback" (play
// position) lines. The sample markers keep the loop markers inside them and every pair keeps the minimum
// gap ("min-loop-w" samples over the length from "SampleLength"). It follows the waveform's zoom ("NewZoom").
// Drawn in the editor's OpenGL pass only, then painted from the captured frame (see GLFrameCapture).
// Host writes: a drag holds one edit gesture per parameter it moves (the dragged marker and the loop markers
// it pushes) until mouse-up; a drag cut short (hidden, destroyed) closes them. Other writes (corrections of
// incoming values, double-click resets) are begin / set / end.
// Thread: message; PrepareOpenGL on the OpenGL rendering thread with the message thread locked by the view.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/GLFrameCapture.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class SampleMarker : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Marker : std::int32_t
    {
        kSampleStart = 0,
        kSampleEnd = 1,
        kLoopStart = 2,
        kLoopEnd = 3,
        kNoMarker = 4,
    };
    // The roles, in this order; the first four are the markers.
    enum Role : std::int32_t
    {
        kRoleSampleStart,
        kRoleSampleEnd,
        kRoleLoopStart,
        kRoleLoopEnd,
        kRoleLoopActive,
        kRoleTunePosition,
        kRoleFeedback,
        kRoleCount
    };
    static const std::array<const char*, kRoleCount> kRoleNames;
    static constexpr juce::uint32 kSampleMarkerColour = 0xFF00FFE6u;
    static constexpr juce::uint32 kLoopMarkerColour = 0xFF6551D0u;

    using Triangle = std::array<float, 6>;
    struct Positions
    {
        float start = 0.0f;
        float end = 1.0f;
        float loopStart = 0.0f;
        float loopEnd = 1.0f;
        float& operator[](std::size_t i) { return i == 0 ? start : i == 1 ? end : i == 2 ? loopStart : loopEnd; }
        float operator[](std::size_t i) const { return i == 0 ? start : i == 1 ? end : i == 2 ? loopStart : loopEnd; }
    };

    // The factory of "samplemarker"; throws CException "Missing parameters for component '<name>' " without
    // parameters, and the attribute readers' errors. The caller owns it.
    static SampleMarker* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // names[i] titles ids[nameEntries[i]] (ids[i] when nameEntries is empty); a repeated title: the later wins.
    SampleMarker(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& ids, const std::vector<std::string>& names,
                 const std::vector<std::size_t>& nameEntries = {});
    ~SampleMarker() override;

    void ReadSampleMarkerAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    // Where a drag of `marker` to p leaves the positions; `pushed` tells which loop markers moved with it.
    static Positions Dragged(Positions positions, std::int32_t marker, float p, float gap,
                             std::array<bool, 4>& pushed);
    static bool InTriangle(const Triangle& t, float x, float y);

    void SetMarkerValue(std::int32_t paramId, float value, bool forced);
    void NewZoom(double range, double offset);
    void SetSampleLength(std::int32_t samples);
    void SetHovered(std::int32_t marker);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void OnShowingChanged(bool showing) override;
    // Reads every bound parameter, correcting none.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void PrepareOpenGL() override;
    // The SmartComponent drawing and, once the OpenGL pass drew, its picture.
    void Draw(juce::Graphics& g) override;

    float ScreenX(float value) const;
    const Positions& GetPositions() const { return mPositions; }
    const std::vector<Triangle>& GetTriangles(std::size_t marker) const { return mTriangles.at(marker); }
    std::int32_t GetHovered() const { return mHovered; }
    float GetMinGap() const { return mMinGap; }
    std::int32_t GetMinLoopWidth() const { return mMinLoopWidth; }
    float GetMarkerHeightRatio() const { return mMarkerHeightRatio; }
    juce::Colour GetMarkerColour(std::size_t marker) const { return mColours.at(marker); }
    juce::Colour GetHoverColour() const { return mHoverColour; }
    float GetTunePosition() const { return mTunePosition; }
    float GetFeedbackPosition() const { return mFeedbackPosition; }
    bool IsLoopActive() const { return mLoopActive; }
    bool IsUpdateLocked() const { return mUpdateLocked; }
    bool GetFillOutside() const { return mFillOutside; }
    bool GetHideLoopWhenInactive() const { return mHideLoopWhenInactive; }
    // The parameter id of a role, -1 when none fills it.
    std::int32_t RoleId(std::size_t role);
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    void BuildMarkerShape(std::size_t marker);
    void BuildAllShapes();
    void ReadMarkerPositions();
    std::int32_t EntryOf(std::int32_t paramId) const;
    std::int32_t RoleOfEntry(std::int32_t entry) const;
    void Write(std::size_t role, float value);
    void Guarded(const char* what, const std::function<void()>& body);
    void RegisterSlots();

    Positions mPositions;
    std::array<juce::Colour, 4> mColours{juce::Colour(kSampleMarkerColour), juce::Colour(kSampleMarkerColour),
                                         juce::Colour(kLoopMarkerColour), juce::Colour(kLoopMarkerColour)};
    std::array<std::vector<Triangle>, 4> mTriangles;
    std::int32_t mHovered = kNoMarker;
    float mTunePosition = 0.5f;
    float mFeedbackPosition = 0.0f;
    float mZoomOffset = 0.0f;
    float mZoomRange = 1.0f;
    float mMinGap = 0.0f;
    std::int32_t mMinLoopWidth = 0;
    float mMarkerHeightRatio = 0.15f;
    std::array<std::int32_t, kRoleCount> mRoles{-1, -1, -1, -1, -1, -1, -1};
    bool mLoopActive = false;
    bool mUpdateLocked = false;
    bool mFillOutside = true;
    bool mHideLoopWhenInactive = false;
    bool mLoopMovedWhileInactive = false;
    juce::Colour mHoverColour{0x00FFFFFFu};
    EditGestures mGestures;
    GLFrameCapture mCapture;
};

} // namespace Velquin::JuceVelquinLib

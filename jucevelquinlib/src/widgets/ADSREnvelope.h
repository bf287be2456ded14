#pragma once
// The ADSR envelope ("adsrenvelope"): one delay-attack-decay-sustain-release envelope drawn as a curve
// through five points, four of which the user drags (times along x, levels along y), with the engine's
// current phase as a dot travelling on the curve. Parameters are bound by role (attack, decay, sustain
// and release required). Stacked envelopes share an area: the slot "adsrenvelope_status" sets which one
// is edited (state 3) and how the others show (0 background, 1 dimmed, 2 highlighted).
// A drag is one edit gesture per parameter it writes, opened at its first write and closed at the
// release, on disabling, or when the envelope goes; the pressed point's "edited_point" is a one-off write.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/DraggablePoint.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlledWithParamList,
                     public DraggablePoint::Owner,
                     public IMouseBoundsScrollComp
{
public:
    enum Role : std::size_t
    {
        kAttack,
        kDecay,
        kSustain,
        kRelease,
        kDelay,
        kAttackCurve,
        kDecayCurve,
        kReleaseCurve,
        kPeak,
        kInitialPeak,
        kReleaseLevel,
        kCurrentPhase,
        kPhasePosition,
        kEditedPoint,
        kRoleCount
    };
    enum SustainStyle : std::int32_t
    {
        kSustainNone = 0,
        kSustainImage = 1,
        kSustainLine = 2
    };
    static constexpr float kMaxPointSize = 64.0f;

    // Throws CException "<name>: Missing required parameter <role>." without attack, decay, sustain or
    // release, and the binding's errors for a name that is no role.
    ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 DeclarativeUI::ParamListSpec&& spec, bool shiftDragEnabled);
    ~ADSREnvelope() override;

    static ADSREnvelope* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static const std::vector<std::string>& RoleNames();

    bool hitTest(int x, int y) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;

    void OnPointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointReleased(DraggablePoint* point, int index, const juce::Point<int>& centre,
                         const juce::MouseEvent& e) override;
    float GetZoomExtent() override;
    juce::Component* GetDraggedComponent(std::int32_t index) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    void SetDisplayState(std::int32_t state);
    void SendLastPointPosition();
    std::int32_t GetDisplayState() const { return mState; }
    // The envelope's place among stacked ones: the node's "index", -1 without it. Stored as given.
    std::int32_t GetIndex() const { return mIndex; }
    void SetIndex(std::int32_t index) { mIndex = index; }
    DraggablePoint* GetPoint(int index) const { return mPoints[static_cast<std::size_t>(index)].get(); }
    float GetRoleMeasure(Role role) const { return mRoleMeasures[role]; }
    float GetSustainWidth() const { return mSustainWidth; }
    bool HasDelay() const { return mHasDelay; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    std::int32_t RoleId(std::size_t role) const;
    DeclarativeUI::IParameterController* RoleController(std::size_t role);
    bool UpdateRoleMeasure(std::size_t role);
    void PlacePointsFromRole(std::size_t role, bool onlyThis);
    int CentreX(int index) const;
    float Share() const;
    // The x the dragged point may take; names the time role it writes (a) and, in shift mode, the
    // following segment's (b, kRoleCount for none).
    int ConstrainDragX(int index, int x, bool shift, std::size_t& a, std::size_t& b) const;
    // The role's normalised value for a drag fraction e (its mapped value with "linear-time").
    float TimeValue(std::size_t role, float e);
    void Write(std::size_t role, float value, bool notify);
    juce::Path CurvePath() const;
    void DrawPhaseDot(juce::Graphics& g, float scale) const;

    std::int32_t mState = 3;
    juce::Colour mDefaultColour{0x4C6551D0u};
    juce::Colour mHighlightColour{0x0000A8FFu};
    bool mDrawGlow = true;
    bool mFillBelow = true;
    bool mPrettyAlpha = false;
    float mFakeCurve = 0.0f;
    std::int32_t mIndex = -1;
    std::int32_t mReferenceHeight = 1;
    float mDragAnchorX = 0.0f;
    std::array<float, kRoleCount> mRoleMeasures{};
    std::array<std::unique_ptr<DraggablePoint>, 5> mPoints;
    bool mUsingRates = false;
    bool mLinearTime = true;
    bool mHasDelay = false;
    std::int32_t mSustainStyle = kSustainNone;
    float mSustainSize = 1.0f;
    float mSustainWidth = 0.0f;
    bool mShiftDragEnabled = false;
    boost::signals2::signal<void(double)> mSendLastPtPosition;
    EditGestures mGestures;

};

} // namespace Velquin::JuceVelquinLib

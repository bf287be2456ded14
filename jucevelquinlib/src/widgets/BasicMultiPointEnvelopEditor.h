#pragma once
// The multi-segment envelope editor ("multisegment"): the points, tensions and randomness of the base
// editor live in plug-in parameters (x and y of slot i at positions 2i and 2i + 1, tensions after them,
// the rest by name). It adds a snap grid with magnetism, first/last linking, the playback phase dot, the
// edited point's parameters, one undo transaction per insertion or removal, and a display status (0..3)
// that lets several editors share one area, only the active one (3) editable.
// Host writes go through EditGestures: one gesture per parameter per mouse gesture, else begin/set/end.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class UIBuilder;
}

class BasicMultiPointEnvelopEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled
{
public:
    // A handle that neither bends nor takes clicks (segments without tension).
    class NotBendableSegment : public BendableSegment
    {
    public:
        NotBendableSegment(const std::string& name, IMultiPointEnvelopeEditor* owner, int index);
        void mouseEnter(const juce::MouseEvent&) override {}
        void mouseExit(const juce::MouseEvent&) override {}
        void mouseDown(const juce::MouseEvent&) override {}
        void mouseDrag(const juce::MouseEvent&) override {}
        void mouseUp(const juce::MouseEvent&) override {}
        void mouseDoubleClick(const juce::MouseEvent&) override {}
        void Draw(juce::Graphics&) override {}
    };

    enum Role : std::int32_t
    {
        kCount = 0,
        kEditedPoint,
        kEditedX,
        kEditedY,
        kPhasePoint,
        kPhasePosition,
        kBipolarRole,
        kAddedPoint,
        kRemovedPoint,
        kLink,
        kSnap,
        kRoleCount
    };

    BasicMultiPointEnvelopEditor(const std::string& name, DeclarativeUI::UIBuilder* builder,
                                 const std::vector<std::int32_t>& ids);
    ~BasicMultiPointEnvelopEditor() override;

    virtual float GetXParamValue(std::int32_t id);
    virtual float GetYParamValue(std::int32_t id);
    // Throws std::logic_error with fewer than 2 point slots.
    virtual void BuildParamLists();
    virtual void SetStatus(std::int32_t status);
    virtual void EmitLastPointPosition();

    int GetNbPoints() override;
    float GetPointX(int index) override;
    float GetPointY(int index) override;
    float GetSegmentTension(int index) override;
    float GetPointRandX(int index) override;
    float GetPointRandY(int index) override;
    float PixelToX(int px, int segmentIndex) override;
    float PixelToY(int py) override;
    int XToPixel(int index) override;
    int YToPixel(int index) override;
    void SendPoint(int index) override;
    void SendNbPoints() override;
    void SendSegmentTension(int index) override;
    void SendPointRandomness(int index) override;
    void NotifyPointAdded(int index) override;
    void NotifyPointRemoved(int index) override;
    void OnPointAdded(int index) override;
    void OnPointRemoved(int index) override;
    bool CanRemoveLastPoint() override;
    void MovePoint(int px, int py, int index, bool notify, bool moveFollowing) override;
    void SetBipolar(bool bipolar) override;
    void ReadAttributes(const DeclarativeUI::ParametersAttributes& parameters, XmlNode* node,
                        DeclarativeUI::XmlBuildContext& context) override;
    void HighlightPoint(int index, bool notify) override;
    DeclarativeUI::SmartComponent* CreateSegment(const std::string& name, int index) override;
    int ConstrainPointX(int index, int px, bool linked) override;
    int ConstrainPointY(int index, int py) override;
    void UpdateTensionFromSegment(int index) override;
    void PlacePoint(int index) override;
    void EmitPointMoved(int index) override;
    void Draw(juce::Graphics& g) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;
    // A moved entry (a block selector) moves the points, tensions and roles bound through it.
    void OnParamIdChanged(std::size_t index, std::int32_t paramId) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    // ---- Read access (tests) ----
    std::int32_t GetStatus() const { return mStatus; }
    bool IsActive() const { return mActive; }
    bool IsLinked() const { return mLinked; }
    bool IsSnapOn() const { return mSnapOn; }
    std::int32_t GetGridX() const { return mGridX; }
    std::int32_t GetGridY() const { return mGridY; }
    std::int32_t GetRoleId(Role role) const { return mRoles[static_cast<std::size_t>(role)]; }
    std::int32_t GetPointParamId(int position) const;
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }
    std::int32_t GetIndex() const { return mIndex; }
    juce::Point<float> GetPhaseDot() const;

protected:
    void OnGestureStarted() override { mGestures.Hold(); }
    void OnGestureEnded() override { mGestures.Release(); }
    // The parameter's value / discrete index through its own entry; 0 for an id without one.
    float ValueOf(std::int32_t id);
    std::int32_t DiscreteOf(std::int32_t id);
    std::int32_t StepsOf(std::int32_t id);
    void Write(std::int32_t id, float value) { mGestures.WriteValue(id, value); }
    // An index as index / (M - 1).
    float IndexValue(int index) const;
    // Snaps v (grid units) to the nearest line within the magnetism.
    float Snap(float v) const;
    // Finds the role and randomness parameters among the entries by their names.
    virtual void FindRoles();
    // Runs an insertion or removal inside one undo transaction (opened here only when none is open).
    void InTransaction(const std::string& what, const std::function<void()>& body);
    // Sends, places and announces point i with y.
    void SetPointY(int index, float y);
    void Guarded(const char* what, const std::function<void()>& body);
    void WriteEditedPoint();
    int Position(std::int32_t id) const;

    DeclarativeUI::UIBuilder* mBuilder;
    std::vector<std::int32_t> mIds;
    EditGestures mGestures;
    float mMagnetism = 0.2f;
    std::vector<std::int32_t> mPointIds;
    std::vector<std::int32_t> mTensionIds;
    std::vector<std::int32_t> mRandomIds;
    std::vector<std::int32_t> mRoles = std::vector<std::int32_t>(kRoleCount, -1);
    bool mInvertLink = false;
    std::uint32_t mPhasePointIndex = 0;
    float mPhasePosition = 0.0f;
    bool mLinked = false;
    bool mZeroFirstLast = false;
    bool mSnapOn = false;
    std::int32_t mGridX = -1;
    std::int32_t mGridY = -1;
    bool mDisplayGrid = true;
    bool mZeroLastY = false;
    bool mUpdatingParamBlock = false;
    bool mHasTension = true;
    std::int32_t mIndex = 1;
    std::int32_t mStatus = 3;
    bool mActive = true;
    juce::Colour mReadSegmentColour{0xFFFFFFFFu};
    juce::Colour mDisplayColour{0x00000000u};
    juce::Colour mHighlightColour{0x00000000u};
    boost::signals2::signal<void(double)> mSendLastPtPosition;
};

} // namespace Velquin::JuceVelquinLib

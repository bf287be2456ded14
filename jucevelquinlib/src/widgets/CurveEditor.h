#pragma once
// The curve editor ("curve-editor"): the curve small view that the user draws into with seven tools: pen,
// line, exponential, sine, noise, square and flatten ("SetActive" 0..6; 7 draws exponentials too). The
// pen and flatten write the curve at each drag step; the others show their result as a preview and write
// it on release. Undo and redo histories of the curve ("Undo", "Redo") grow with every change that does
// not come from the pen while it draws or from undo and redo themselves.
// Host writes go through EditGestures: what one press writes is one gesture on "Curve", closed at its
// release whatever happened between (drawing disabled by the range selector, a curve resized), at a
// rebinding and at destruction; undo and redo are one begin, set, end each.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IDrawableComponent.h"
#include "jucevelquinlib/src/widgets/CurveSmallView.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class CurveEditor : public CurveSmallView, public DeclarativeUI::IDrawableComponent
{
public:
    enum Tool : std::int32_t
    {
        kPen = 0,
        kLine = 1,
        kExponential = 2,
        kSine = 3,
        kNoise = 4,
        kSquare = 5,
        kFlatten = 6,
        kExponentialAlias = 7,
    };
    using Position = std::pair<float, float>;

    CurveEditor(const std::string& name, const std::vector<std::int32_t>& ids, const std::vector<std::string>& roles,
                juce::Colour colour, float glowSize, float alphaValue,
                DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveEditor() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void UpdateChildrenBounds() override;
    void OnParamIdChanging(std::size_t index) override;
    void Draw(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // One drag step of the current tool at (x, y), both in -1..1.
    void ApplyTool(float x, float y);
    // Tool shapes over the indices of a list of n values.
    void DrawLineInto(std::vector<float>& values, float x1, float y1, float x2, float y2) const;
    void DrawSquareInto(std::vector<float>& values, float y, std::int32_t a, std::int32_t b) const;
    void DrawExponentialInto(std::vector<float>& values, float y, std::int32_t a, std::int32_t b) const;
    // False (and every path empty) when the curve is not valid.
    bool RebuildEditorPaths();
    void PushUndoState();
    void Undo();
    void Redo();

    // The mouse position of the component's point, each coordinate limited to -1..1.
    Position MapPosition(juce::Point<float> p) const;
    std::int32_t IndexOf(float x) const { return CurveIndexOf(x, mHalfRange); }

    std::int32_t GetTool() const { return mTool; }
    const std::vector<std::vector<float>>& GetUndoStates() const { return mUndoStates; }
    const std::vector<std::vector<float>>& GetRedoStates() const { return mRedoStates; }
    const std::vector<float>& GetPreview() const { return mPreview; }
    const juce::Path& GetPreviewPath() const { return mPreviewPath; }
    const juce::Path& GetAreaPath() const { return mAreaPath; }
    bool IsPreviewActive() const { return mPreviewActive; }
    bool IsPenActive() const { return mPenActive; }
    std::int32_t GetNoiseSeed() const { return mNoiseSeed; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    void SendCurve(const std::vector<float>& curve);
    void ClearPress();

    juce::Path mPreviewPath;
    juce::Path mAreaPath;
    std::int32_t mTool = kPen;
    float mCurvature = 1.0f;
    juce::Colour mPreviewColour{0xFFFF00FFu};
    bool mPreviewActive = false;
    bool mPenActive = false;
    bool mUndoRedoActive = false;
    Position mLastPosition{0.0f, 0.0f};
    Position mPressPosition{0.0f, 0.0f};
    std::vector<float> mPreview;
    std::vector<std::vector<float>> mUndoStates;
    std::vector<std::vector<float>> mRedoStates;
    Position mRangeStart{0.0f, 0.0f};
    Position mRangeEnd{0.0f, 0.0f};
    std::int32_t mNoiseSeed = 0;
    float mGlowSize = 1.0f;
    float mAlphaValue = 1.0f;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// The range selector ("rangeselector"): a start and a stop handle laid over a keyboard child (named after
// the selector + "_Child"), each bound to a parameter; the range between them stays clear, the rest is
// shaded. A drag near a handle's top writes its parameter; dragged past the other handle, it carries the
// other one. Optional split parameters drive the handles from elsewhere.
// A press to its release is one undo step holding one edit gesture per parameter it writes; a drag cut
// short (hidden, disabled, destroyed) closes them. Values from presets or automation that are out of order
// or outside 0 ... 1 are drawn (held within the child) and logged, never refused.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/GestureUndoStep.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class RangeSelector : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kLoadedGrabDistance = 10.0f;
    static constexpr int kGrabHeight = 10;

    // Throws CException without "param-id-start" or "param-id-stop".
    static RangeSelector* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // ids: start, stop, then the split ids that are given.
    RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::int32_t>& ids, const std::vector<juce::Image>& handleImages);
    ~RangeSelector() override;

    void SetSplitParams(std::int32_t stopId, std::int32_t startId);
    void SetSelectorColour(juce::Colour colour) { mSelectorColour = colour; }
    // Writes the dragged parameter (without notification) and repaints.
    void SetDraggedValue(float value);
    // The handle's x in the selector: child x + (child width - 1) x its value held within 0 ... 1.
    std::int32_t HandleX(std::int32_t id);

    // Throws CException without the "_Child" child.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void PaintOverlay(juce::Graphics& g) override;
    void OnShowingChanged(bool showing) override;
    void enablementChanged() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    std::int32_t GetStartId() const { return mStartId; }
    std::int32_t GetStopId() const { return mStopId; }
    bool IsDragging() const { return mDragging; }
    std::int32_t GetDraggedParam() const { return mDraggedParam; }
    float GetGrabDistance() const { return mGrabDistance; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }
    bool IsUndoStepOpen() const { return mUndoStep.IsOpen(); }

private:
    float ValueOf(std::int32_t id);
    // Logs values out of order or outside 0 ... 1 once each time they turn so.
    void CheckValues();
    void EndDrag();
    void SetChildDrawing(bool enabled);

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mChild;
    bool mDragging = false;
    std::int32_t mDraggedParam = 0;
    std::int32_t mStartId;
    std::int32_t mStopId;
    std::int32_t mSplitStopId = -1;
    std::int32_t mSplitStartId = -1;
    std::int32_t mWidthAtLoad = 0; // 0 until the whole GUI is loaded
    float mGrabDistance = kLoadedGrabDistance;
    std::vector<juce::Image> mHandleImages;
    juce::Colour mSelectorColour{0x00FFFFFFu};
    bool mValuesReported = false;
    EditGestures mGestures;
    GestureUndoStep mUndoStep;
};

} // namespace Velquin::JuceVelquinLib

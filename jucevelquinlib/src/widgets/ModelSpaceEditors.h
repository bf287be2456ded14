#pragma once
// The base of the editors that hit-test their own handles (the envelope editor, the modulation curve and
// the envelope mixer): a fixed model space a little larger than 0..1 mapped onto the component, the press,
// drag and release of one handle, and the host writes of a drag as one gesture per parameter written,
// closed at the release, on disabling, on a rebinding or when the editor goes. Nothing happens at all
// while the editor or a parent is disabled. Also the factories' shared reading of the node.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct ModelSpace
{
    float xMin;
    float xRange;
    float yEdge;  // the model y at the top edge
    float yRange;
    bool yDown;   // model y grows downwards like the pixels

    juce::Point<int> ToPixel(float x, float y, int width, int height) const
    {
        const float fy = yDown ? (y - yEdge) : (yEdge - y);
        return {static_cast<int>((x - xMin) / xRange * static_cast<float>(width - 1) + 0.5f),
                static_cast<int>(fy / yRange * static_cast<float>(height - 1) + 0.5f)};
    }
    juce::Point<float> ToModel(float mx, float my, int width, int height) const
    {
        const float w = static_cast<float>(std::max(1, width));
        const float h = static_cast<float>(std::max(1, height));
        const float dy = my / h * yRange;
        return {mx / w * xRange + xMin, yDown ? dy + yEdge : yEdge - dy};
    }
};

// What a factory reads of the node before the editor exists.
struct ModelSpaceNode
{
    const XmlNode* style = nullptr;
    DeclarativeUI::ParametersAttributes parameters;
    std::vector<std::int32_t> ids;
    std::int32_t precision = -1;
    std::int32_t fineTunePrecision = -5;
};

// The style node, the parameters and the drag precisions ("mouse-precision", "mouse-precision-finetune"),
// for an editor that reads `count` parameters by position. Throws CException "<name>: <tag> needs <count>
// parameters, <given> given" for a shorter list and "<name>: <attribute> can't be 0" for a precision of 0
// (it divides the mouse travel); without `precisions` these are not read.
ModelSpaceNode ReadModelSpaceNode(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                  std::size_t count, const std::string& tag, bool precisions = true);
void RequireParamCount(const std::vector<std::int32_t>& ids, std::size_t count, const std::string& tag,
                       const std::string& componentName);

class ModelSpaceEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // `ids` is padded with -1 (unbound, read as 0) up to `count`.
    ModelSpaceEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::int32_t>& ids, std::size_t count, const ModelSpace& space);
    ~ModelSpaceEditor() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    // 1.. while a handle is dragged, else -1.
    int GetEdited() const { return mEdited; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

protected:
    // The 1-based index of the handle nearest `at` within the squared distance `limit`, -1 when none; a
    // later handle wins only when strictly nearer.
    static int Nearest(const std::vector<juce::Point<float>>& handles, juce::Point<float> at, float limit);

    // The model point of a mouse position.
    virtual juce::Point<float> ToModel(juce::Point<float> mouse) const;
    juce::Point<int> ToPixel(float x, float y) const { return mSpace.ToPixel(x, y, getWidth(), getHeight()); }
    // The handle a press at `model` takes (recording what its drag starts from), -1 for none.
    virtual int FindHandle(juce::Point<float> model) = 0;
    // After a press on a handle, its gestures held.
    virtual void Pressed(juce::Point<float>) {}
    // A drag of the edited handle to `model`.
    virtual void DragTo(juce::Point<float> model) = 0;
    // Re-reads every handle from the model.
    virtual void ReadAll() = 0;

    float Value(std::size_t index);
    void Write(std::size_t index, float value) { mGestures.WriteValue(mParamIds[index], value); }
    // The drag's precision: a move of `delta` model units changes a value by -delta / precision.
    float Moved(float pressValue, float delta) const
    {
        return std::clamp(pressValue - delta / static_cast<float>(mDragPrecision), 0.0f, 1.0f);
    }

    std::vector<std::int32_t> mParamIds;
    std::int32_t mPrecision = -1;
    std::int32_t mFineTunePrecision = -5;
    std::int32_t mDragPrecision = -1;
    juce::Point<float> mPress;
    int mEdited = -1;

private:
    void EndDrag();

    ModelSpace mSpace;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// A row of organ drawbars ("ondrel-wavedrawer"), one image per bound parameter, each lowered by its
// parameter's value; a drag across the row draws every bar under the pointer to the pointer's height, Ctrl
// keeps the drag on one bar, a double click resets a bar (with Shift all bars). A bar count that differs
// from the number of parameters leaves the bars at half height and the mouse ignored.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class OndrelWaveDrawer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory: "param" (or its multi-parameter list), "image" and "nb-sliders" from the node itself.
    // Failures are CExceptions; the caller owns the result.
    static OndrelWaveDrawer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    OndrelWaveDrawer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::int32_t>& ids, const std::string& image, std::int32_t nbSliders);
    // A gesture cut off by the editor going ends here.
    ~OndrelWaveDrawer() override;

    // Where the drawer reads Ctrl and Shift outside the events; JUCE's real-time state by default.
    void SetModifierSource(std::function<juce::ModifierKeys()> source) { mModifiers = std::move(source); }

    // The bar nearest to (x, y), lower bars being drawn a little to the right.
    std::int32_t FindSlider(float x, float y) const;
    void PlaceSlider(std::int32_t paramId);

    // ---- SmartComponent ----
    // Builds the bars; their image errors are CExceptions.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    // Read access for tests.
    const std::string& GetImageFolder() const { return mImageFolder; }
    bool IsInert() const { return mIdsMismatch; }
    std::int32_t GetReferenceX(std::int32_t index) const;
    SmartComponent* GetBar(std::int32_t index) const;
    bool IsEditOpen() const { return mEditOpen; }

private:
    DeclarativeUI::IParameterController* Controller(std::int32_t paramId);
    std::int32_t ChooseSlider(float x, float y);
    void DrawAt(const juce::MouseEvent& event);
    void EndGesture();
    float WidthScale() const;

    std::vector<std::uint32_t> mParamIds;
    std::int32_t mNbSliders = 0;
    bool mSlidersBuilt = false;
    bool mIdsMismatch = false;
    std::int32_t mRefWidth = 0;
    std::string mImageFolder;
    std::map<std::uint32_t, SmartComponent*> mSliders;
    std::map<std::uint32_t, std::int32_t> mSliderX;
    std::int32_t mLockedSlider = -1;
    bool mEditOpen = false;
    std::function<juce::ModifierKeys()> mModifiers;
};

} // namespace Velquin::JuceVelquinLib

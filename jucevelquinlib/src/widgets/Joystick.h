#pragma once
// The joystick ("joystick"): one drag moves two parameters, X to the right and Y upward, shown as one frame
// of a film strip whose frames form a square grid of positions (frame 1 top-left). In rotate mode the grid
// is turned by 45 degrees (a diamond). A drag is one held gesture per parameter, begun at the first write
// and ended at every release, enabled or not, and when the joystick goes; a double-click centres both, each
// in a gesture of its own.
// Thread: message.
#include "basictools/math/mapping/Mapping.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class ParametersAttributes;
class XmlBuildContext;
}

// The X and Y ids of a two-axis widget: the first two bound ids. Fewer throw CException "<kind> <name>
// needs two parameters (X and Y), <n> given", so no axis is ever read through a missing entry.
std::vector<std::int32_t> XYParameterIds(const DeclarativeUI::ParametersAttributes& parameters,
                                         const std::string& kind, const std::string& name);

struct JoystickAttributes
{
    std::string imageName;
    std::int32_t frameCount = 0;
    MappingTools::Mapping mappings[2];
    std::int32_t precision = -1;
    bool hasMapping = false;
    bool rotate = false;
};

class Joystick : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory of "joystick". Throws CException for a missing "image-nb" (when the image name carries no
    // frame count), a missing "mapping-min"/"mapping-max", fewer than two parameters, or an image not found.
    static Joystick* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static void GetJoystickAttributes(JoystickAttributes& attributes, XmlNode* node,
                                      DeclarativeUI::XmlBuildContext& context);

    Joystick(const std::string& name, const JoystickAttributes& attributes,
             DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    ~Joystick() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    // Disabled (itself or an ancestor), it ends the gestures a drag holds.
    void enablementChanged() override;
    void Draw(juce::Graphics& g) override;
    void SetSizeFromImage(const std::string& key) override;
    // Rotate: turned by +45 degrees and scaled by sqrt 2 about (0.5, 0.5); else the vertical mouse offset
    // (downward) becomes an upward one.
    virtual void TransformCoordinates(float& x, float& y) const;

    void UpdateViewFromModel(std::int32_t paramId) override;
    // The X parameter's id gives X, the Y parameter's gives Y, both through the joystick's display mapping;
    // any other id gives 0 at the X precision.
    std::string GetParamValueAsString(std::int32_t paramId) override;
    void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries) override;
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;

    // The 1-based frame of a position: without rotate the parameters' current values (the arguments are
    // not used), with rotate the arguments turned by -45 degrees.
    std::int32_t ComputeImageIndex(float x, float y);

    std::int32_t GetCurrentImageIndex() const { return mCurrentImageIndex; }
    std::int32_t GetNbImages() const { return mNbImages; }
    const MappingTools::Mapping& GetMappingX() const { return mMappingX; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    bool IsDisabled() const;
    bool InLearnMode() const;
    float Value(std::size_t axis);
    void UpdateImageIndex();

    std::int32_t mNbImages = 0;
    float mGuiOldValueNormalizedX = 0.5f;
    float mGuiOldValueNormalizedY = 0.5f;
    std::int32_t mCurrentImageIndex = 1;
    std::vector<std::int32_t> mParamIds;
    MappingTools::Mapping mMappingX;
    MappingTools::Mapping mMappingY;
    bool mRotate = false;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib

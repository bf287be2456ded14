#pragma once
// The graduation scale ("graduation"): tick marks and value labels along one edge, placed by a mapping
// copied from a parameter at build time or described by attributes. Passive: no mouse, no binding.
// A step of 0 is refused at build, and the tick loop stops after the steps the scale's length can show,
// so that a tiny step costs at most a few steps per pixel.
// Thread: message.
#include "basictools/math/mapping/Mapping.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class GraduationComponent : public DeclarativeUI::SmartComponent
{
public:
    enum Style : std::int32_t
    {
        kBottomToTop = 0,
        kTopToBottom = 1,
        kLeftToRight = 2,
        kRightToLeft = 3
    };
    // Steps of the tick loop per pixel of the scale before it gives up.
    static constexpr std::int32_t kStepsPerPixel = 8;

    struct Settings
    {
        std::int32_t padding = 0;
        MappingTools::Mapping mapping;
        float step = 0.1f;
        std::int32_t style = kBottomToTop;
        float factor = 1.0f;
        std::int32_t minDistance = 15;
        bool drawText = true;
    };

    GraduationComponent(const std::string& name, const Settings& settings);
    ~GraduationComponent() override;

    // Throws CException for mapping attributes beside "param", an unknown style, a step of 0 or a bad
    // expression.
    static GraduationComponent* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void Draw(juce::Graphics& g) override;

    void ComputeTicks();
    const std::vector<std::pair<float, float>>& GetTicks() const { return mTicks; }
    const MappingTools::Mapping& GetMapping() const { return mMapping; }

private:
    bool IsVertical() const { return mStyle == kBottomToTop || mStyle == kTopToBottom; }
    bool Increasing() const { return mStyle == kTopToBottom || mStyle == kLeftToRight; }

    std::int32_t mPadding = 0;
    MappingTools::Mapping mMapping;
    float mStep = 0.1f;
    std::int32_t mStyle = kBottomToTop;
    float mFactor = 1.0f;
    std::int32_t mMinDistance = 15;
    std::int32_t mReferenceHeight = 0;
    std::int32_t mReferenceWidth = 0;
    bool mDrawText = true;
    std::vector<std::pair<float, float>> mTicks;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// Band levels as a closed smooth curve around the centre ("circular-bands-view"): each band is a point at
// its own angle whose distance from the centre grows with its value; the inside is filled with a faint
// radial gradient and the curve is a line whose opacity follows the mean level. Drawn through the editor's
// OpenGL view, which reads its frame back for the software paint to show (see GLFrameCapture).
// The band values are read on the message thread when a band or the size changes and handed to the
// OpenGL pass under a small lock, which rebuilds the geometry once per change.
// Thread: message, except PrepareOpenGL (the OpenGL rendering thread).
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/GLDraw.h"
#include "jucevelquinlib/src/widgets/GLFrameCapture.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class CircularBandsViewer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    // The curve of a set of band values in a W x H component (GL coordinates, y up).
    struct Curve
    {
        GLDraw::PointList bandPoints; // P_i
        GLDraw::PointList polyline;   // flattened, closed
        std::vector<float> outline;   // triangle strip of the line
        float level = 0.0f;
    };

    // The factory of "circular-bands-view". Throws CException: fewer than 4 bands, no listed parameter (both
    // naming the component), a title that is no band name; the caller owns it.
    static CircularBandsViewer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    CircularBandsViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        DeclarativeUI::ParamListSpec&& spec, const std::vector<std::string>& bandNames,
                        juce::Colour curveColour, std::uint64_t bandCount);

    static std::vector<float> BandAngles(std::uint64_t count);
    static Curve BuildCurve(const std::vector<float>& values, const std::vector<float>& angles, float width,
                            float height, float lineWidth);
    // The cubic ease-in-out of the level, which the fill's opacity follows.
    static float Eased(float level);

    void UpdateViewFromModel(std::int32_t paramId) override;
    void UpdateChildrenBounds() override;
    void PrepareOpenGL() override;
    // The background and the OpenGL pass's last picture.
    void Draw(juce::Graphics& g) override;

    const std::vector<float>& GetBandAngles() const { return mBandAngles; }
    std::uint64_t GetBandCount() const { return mBandCount; }
    juce::Colour GetCurveColour() const { return mCurveColour; }
    // The band values as last read (message thread).
    std::vector<float> GetBandValues() const;
    bool NeedsRebuild() const;

private:
    float BandValue(std::size_t band);

    mutable std::mutex mHandOver; // the values and the rebuild flag, between the two threads
    bool mNeedsRebuild = false;
    std::vector<float> mValues;
    float mLineWidth = 2.0f;
    // The OpenGL pass's own.
    std::vector<float> mOutline;
    float mLevel = 0.0f;
    juce::Colour mCurveColour;
    std::uint64_t mBandCount;
    std::vector<float> mBandAngles;
    GLFrameCapture mCapture;
};

} // namespace Velquin::JuceVelquinLib

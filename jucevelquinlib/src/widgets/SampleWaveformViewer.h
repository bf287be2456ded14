#pragma once
// The sample waveform viewer ("samplewaveformviewer"): the waveform of the sound file whose UTF-8 path a data
// parameter holds, read through libsndfile (SampleFile) on the message loop's next pass after the path
// changes, reduced to what the width shows (one point per sample when zoomed in, the range of each pixel
// column when zoomed out) and drawn in the editor's OpenGL pass with a short growing animation after each
// load, then painted from the captured frame (see GLFrameCapture). It follows the zoom window of "NewZoom"
// and reports the window, the length and an empty path through signals, for the sample marker overlay.
// A file it cannot read (no libsndfile, more than two channels, more than SampleFile::kMaxFrames frames) is
// logged and shows nothing; a window past the sample shows the flat line.
// Thread: message; PrepareOpenGL on the OpenGL rendering thread with the message thread locked by the view.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Samples/SampleFile.h"
#include "jucevelquinlib/src/widgets/GLFrameCapture.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class SampleWaveformViewer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlled,
                             public juce::MultiTimer
{
public:
    enum TimerId : int
    {
        kLoadTimer = 0,
        kAnimationTimer = 1,
    };
    using Point = std::pair<float, float>;

    // The factory of "samplewaveformviewer"; throws CException (no parameter, a bad colour). The caller owns it.
    static SampleWaveformViewer* Create(XmlNode* node, const std::string& name,
                                        DeclarativeUI::XmlBuildContext& context);

    SampleWaveformViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         std::int32_t paramId);
    ~SampleWaveformViewer() override;

    virtual bool OpenSampleFile(const std::string& path, SampleFile& file);
    virtual double ReadSamples(SampleFile& file, std::vector<float>& samples);

    void UpdateViewFromModel(std::int32_t paramId) override;
    // Nothing thrown leaves it: a failure is logged.
    void timerCallback(int timerId) override;
    // Reads the file; false (and an empty waveform) when there is none or it cannot be read.
    bool LoadWaveform(const std::string& path);
    // The points or columns of the current window for a width of `width` pixels.
    void RebuildDisplay(int width);
    void NewZoom(double range, double offset);
    void UpdateChildrenBounds() override;
    void PrepareOpenGL() override;
    // The SmartComponent drawing and, once the OpenGL pass drew, its picture.
    void Draw(juce::Graphics& g) override;

    // The animation's value at a progress (1 at rest; it overshoots slightly before settling).
    static float AnimationValue(float progress);

    void SetCurveColour(juce::Colour colour) { mCurveColour = colour; }
    void SetGlowColour(juce::Colour colour) { mGlowColour = colour; }
    juce::Colour GetCurveColour() const { return mCurveColour; }
    juce::Colour GetGlowColour() const { return mGlowColour; }
    const std::string& GetRequestedPath() const { return mRequestedPath; }
    const std::string& GetLoadedPath() const { return mLoadedPath; }
    const std::vector<float>& GetSamples() const { return mSamples; }
    double GetSampleCount() const { return mSampleCount; }
    double GetZoomStart() const { return mZoomStart; }
    double GetZoomEnd() const { return mZoomEnd; }
    float GetAnimationProgress() const { return mAnimationProgress; }
    float GetAnimationValue() const { return mAnimationValue; }
    bool IsPointMode() const { return mPointMode; }
    bool NeedsRebuild() const { return mNeedsRebuild; }
    bool IsZoomPending() const { return mZoomPending; }
    const std::vector<Point>& GetPoints() const { return mPoints; }
    const std::vector<float>& GetColumnsA() const { return mColumnsA; }
    const std::vector<float>& GetColumnsB() const { return mColumnsB; }

private:
    void DrawWaveform(float scale);
    void EmitPendingZoom();

    SampleFile mSampleFile;
    std::string mRequestedPath;
    std::string mLoadedPath;
    std::vector<float> mSamples;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    double mSampleCount = 0.0;
    float mAnimationProgress = 1.0f;
    float mAnimationValue = 1.0f;
    boost::signals2::signal<void(double, double)> mZoomChanged;
    boost::signals2::signal<void(double)> mLengthChanged;
    boost::signals2::signal<void(int)> mSampleLength;
    boost::signals2::signal<void(int)> mEmptySample;
    bool mZoomPending = true;
    std::vector<Point> mPoints;
    std::vector<float> mColumnsA;
    std::vector<float> mColumnsB;
    bool mPointMode = false;
    bool mNeedsRebuild = true;
    juce::Colour mCurveColour{0x00000000u};
    juce::Colour mGlowColour{0x00000000u};
    GLFrameCapture mCapture;
};

} // namespace Velquin::JuceVelquinLib

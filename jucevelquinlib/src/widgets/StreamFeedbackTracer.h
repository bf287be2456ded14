#pragma once
// A scrolling picture of the last seconds of several engine feedback streams ("streamfeedbacktracer"),
// drawn in the editor's OpenGL pass (nothing in software): audio streams as a filled envelope of each pixel
// column's peaks, value streams as a line. Parameters fill the roles "AudioStream0".. then "ValStream0"..;
// each holds a stream's address in its first 8 bytes. All streams advance by the same whole number of
// columns per tick. A null address (published before a stream goes) makes the tracer forget that stream.
// "nb-seconds-shown" is refused above kMaxSecondsShown, and a history never holds more than
// kMaxHistoryValues values (a rate above 192 kHz shows fewer seconds).
// Thread: message; PrepareOpenGL on the OpenGL rendering thread with the message thread locked by the view.
#include "basictools/IFeedbackStream.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/GLDraw.h"
#include "jucevelquinlib/src/widgets/GLFrameCapture.h"

#include <boost/circular_buffer.hpp>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

// Storage from calloc, where constructing a zero writes nothing: a buffer made full of silence at once
// takes its pages when they are first written, not all at the build. Only for a buffer whose every slot is
// constructed once, when it is made, and then only assigned (a circular buffer made full and kept full).
struct SilentStorage
{
    using value_type = float;

    float* allocate(std::size_t n)
    {
        if (void* p = std::calloc(n, sizeof(float)))
            return static_cast<float*>(p);
        throw std::bad_alloc();
    }
    void deallocate(float* p, std::size_t) noexcept { std::free(p); }
    void construct(float* p, float value)
    {
        if (value != 0.0f || std::signbit(value))
            *p = value;
    }
    friend bool operator==(const SilentStorage&, const SilentStorage&) { return true; }
    friend bool operator!=(const SilentStorage&, const SilentStorage&) { return false; }
};

namespace DeclarativeUI {
class XmlBuildContext;
}

class StreamFeedbackTracer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlledWithParamList,
                             public juce::Timer
{
public:
    static constexpr float kMaxSecondsShown = 30.0f;
    static constexpr std::uint64_t kMaxHistoryValues = 30ull * 192000ull;
    // Made full of zeros and kept full: new values replace the oldest.
    using History = boost::circular_buffer<float, SilentStorage>;

    // The factory of "streamfeedbacktracer"; throws CException. The caller owns the result.
    static StreamFeedbackTracer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    StreamFeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         DeclarativeUI::ParamListSpec&& spec, float secondsShown, std::uint64_t audioStreams,
                         std::uint64_t valueStreams);
    ~StreamFeedbackTracer() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void PrepareOpenGL() override;
    // The SmartComponent drawing and, once the OpenGL pass drew, its picture.
    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    // Exceptions end in the log here: this is JUCE's callback.
    void timerCallback() override;

    void ReadStreams();
    // Every stream's points and geometry, as the next drawing makes them; consumes the new columns.
    void BuildGeometry();
    void BuildStreamGeometry(std::size_t stream, bool audio);

    void SetBipolar(bool bipolar) { mBipolar = bipolar; }
    bool IsBipolar() const { return mBipolar; }
    void SetColour(std::size_t stream, juce::Colour colour) { mColours.at(stream) = colour; }
    juce::Colour GetColour(std::size_t stream) const { return mColours.at(stream); }
    float GetSampleRate() const { return mSampleRate; }
    float GetSecondsShown() const { return mSecondsShown; }
    std::uint64_t GetNewColumns() const { return mNewColumns; }
    std::size_t GetStreamCount() const { return mRecords.size(); }
    std::uint64_t GetAudioStreamCount() const { return mAudioStreams; }
    const History* GetHistory(std::size_t stream) const { return mHistories.at(stream).get(); }
    IFeedbackStream* GetRecord(std::size_t stream) const { return mRecords.at(stream); }
    const GLDraw::PointList& GetColumnPoints(std::size_t stream) const { return mPoints.at(stream); }
    const std::vector<float>& GetGeometry(std::size_t stream) const { return mGeometry.at(stream); }
    // Samples one column advances by at the current rate and width: at least 1.
    std::uint64_t GetColumnStep() const;

private:
    void ReadTracerAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
    void DrawStreamFill(juce::Colour colour) const;
    std::uint64_t HistoryCapacity(float rate) const;

    std::vector<std::unique_ptr<History>> mHistories;
    std::vector<IFeedbackStream*> mRecords; // not owned
    std::uint64_t mAudioStreams = 1;
    std::uint64_t mNewColumns = 0;
    float mSampleRate = 0.0f;
    bool mBipolar = false;
    float mSecondsShown = 3.0f;
    std::vector<juce::Colour> mColours;
    std::vector<std::vector<float>> mGeometry;
    std::vector<GLDraw::PointList> mPoints;
    float mDrawableHeight = 0.0f;
    std::vector<float> mReadBuffer;
    GLFrameCapture mCapture;
};

} // namespace Velquin::JuceVelquinLib

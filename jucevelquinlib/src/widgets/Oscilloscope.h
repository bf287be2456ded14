#pragma once
// A live, triggered trace of an engine feedback stream ("oscilloscope", drawn in software with its sample
// rate and period written in the corner; "opengl_oscilloscope", a glowing band with an envelope drawn in the
// editor's OpenGL pass, nothing in software). The first parameter holds the stream's address in its first 8
// bytes, the second a list of 32-bit frequencies (Hz) of the sound shown: the period shown holds whole
// cycles of all of them, at most 80 ms. Every 20 ms the scope reads what arrived, triggers and resamples one
// period across its width.
// A null address (published before a stream goes) makes the scope forget its stream at once.
// Thread: message; OpenGLOscilloscope::PrepareOpenGL on the OpenGL rendering thread with the message thread
// locked by the view.
#include "basictools/IFeedbackStream.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/GLFrameCapture.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Oscilloscope : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    // Steady nanoseconds; tests give their own.
    using Clock = std::function<std::int64_t()>;

    static constexpr float kDefaultPeriodSeconds = 0.02f;
    static constexpr float kMaxPeriodSeconds = 0.08f;
    static constexpr int kRefreshMs = 20;
    static constexpr int kInitPollMs = 100;

    // The factory of both tags; throws CException for fewer than two parameters or a frequency parameter
    // that holds no data. The caller owns the result.
    static Oscilloscope* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                bool openGL);

    // ids: the stream parameter, then the frequency parameter.
    Oscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& ids);
    ~Oscilloscope() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void OnShowingChanged(bool showing) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    // Exceptions end in the log here: this is JUCE's callback.
    void timerCallback() override;
    void Draw(juce::Graphics& g) override;

    void ComputeDisplayPeriod();
    float FindTrigger() const;
    void BuildDisplay(float start);
    void ReadStream();
    // One refresh step: what the 20 ms timer does.
    void Refresh();

    void SetClock(Clock clock) { mClock = std::move(clock); }
    void SetGain(float gain) { mGain = gain; }
    float GetGain() const { return mGain; }
    float GetSampleRate() const { return mSampleRate; }
    float GetPeriodSeconds() const { return mPeriodSeconds; }
    int GetPeriodSamples() const { return mPeriodSamples; }
    int GetHistoryLimit() const { return mHistoryLimit; }
    float GetTriggerPosition() const { return mTriggerPosition; }
    std::uint64_t GetDrawStartOffset() const { return mDrawStartOffset; }
    const std::vector<float>& GetFrequencies() const { return mFrequencies; }
    const std::vector<float>& GetDisplay() const { return mDisplay; }
    const std::vector<float>& GetHistory() const { return mHistory; }
    IFeedbackStream* GetStream() const { return mStream; }
    bool IsInitPolling() const { return mInitTimer.isTimerRunning(); }
    // Counts the displays built (repaint requests of the trace), for tests and benchmarks.
    int GetBuiltDisplays() const { return mBuiltDisplays; }
    // The text of the software scope's first line.
    std::string GetSampleRateText() const;
    std::string GetPeriodText() const;

protected:
    const std::vector<float>& Display() const { return mDisplay; }

private:
    // Polls the stream parameter until it names a stream.
    class InitTimer : public juce::Timer
    {
    public:
        explicit InitTimer(Oscilloscope& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        Oscilloscope& mOwner;
    };

    void ResetHistoryForPeriod();
    bool Displayed() const;
    void Forget();

    std::int32_t mStreamId = -1;
    std::int32_t mFrequencyId = -1;
    std::vector<float> mDisplay;
    float mGain = 1.0f;
    bool mSilentBefore = false;
    bool mForceRedraw = false;
    float mSampleRate = 44100.0f;
    float mPeriodSeconds = kDefaultPeriodSeconds;
    int mPeriodSamples = 882;
    std::vector<float> mFrequencies;
    bool mFrequenciesChanged = false;
    float mTriggerPosition = 0.0f;
    std::uint64_t mDrawStartOffset = 0;
    bool mConsumePending = false;
    std::int64_t mLastReadTime = 0;
    int mSamplesRead = 0;
    int mHistoryLimit = 2 * 882 + 4;
    IFeedbackStream* mStream = nullptr; // not owned
    std::vector<float> mHistory;
    std::vector<float> mReadBuffer;
    InitTimer mInitTimer{*this};
    Clock mClock;
    int mBuiltDisplays = 0;
};

// The same scope drawn with OpenGL: nothing of its own in software.
class OpenGLOscilloscope : public Oscilloscope
{
public:
    OpenGLOscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::int32_t>& ids);

    // The SmartComponent drawing and, once the OpenGL pass drew, its picture.
    void Draw(juce::Graphics& g) override;
    void PrepareOpenGL() override;

private:
    GLFrameCapture mCapture;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// The note curve editor ("notecurveeditor"): a curve over the MIDI notes (note 0 at the left edge, 127 at
// the right), up to 32 points. Its model is one data parameter holding the whole curve as a 384-byte block
// (count, 32 x, 32 y with 0 at the top, 31 curvatures); every edit writes the whole block and, when asked,
// the curve evaluated at the 128 notes (512 bytes) to a second data parameter for the engine. It shows an
// octave grid labelled C-2 to C8 and a fading glow over the notes that are played.
// A block from a preset or host that is short, counts more points than the editor holds, or holds
// non-finite values is refused (logged, the current curve kept); values out of range are clamped.
// Thread: message (the fade timer too).
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/NoteCurveBlock.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin::JuceVelquinLib {

class NoteCurveEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kMaxCurvePoints = kNoteCurveMaxPoints;
    static constexpr std::size_t kBlockSize = kNoteCurveBlockSize;
    static constexpr std::size_t kTableSize = 512;
    static constexpr int kNotes = 128;

    using Block = NoteCurveBlock;

    NoteCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::int32_t>& ids);
    ~NoteCurveEditor() override;

    // Throws CException "Note curve editor - Wrong number of parameters" for a short list, and the base's
    // errors ("max-points" above 32 included).
    void ReadAttributes(const DeclarativeUI::ParametersAttributes& parameters, XmlNode* node,
                        DeclarativeUI::XmlBuildContext& context) override;
    // A new block for the curve; false when it was repaired or refused.
    bool ConsumeGuiData(const void* data, std::size_t size);
    void ComputeNoteTable(float* table);

    int GetNbPoints() override;
    float GetPointX(int index) override;
    float GetPointY(int index) override;
    float GetSegmentTension(int index) override;
    float PixelToX(int px, int segmentIndex) override;
    float PixelToY(int py) override;
    int XToPixel(int index) override;
    int YToPixel(int index) override;
    void SendPoint(int index) override;
    void SendNbPoints() override {}
    void SendSegmentTension(int index) override;
    void EmitPointMoved(int index) override;
    void SendPointsFrom(int index) override;
    int MaxPointsLimit() const override { return kMaxCurvePoints; }
    void OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;
    void timerCallback() override;
    void Draw(juce::Graphics& g) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    const Block& GetModel() const { return mModel; }
    std::int32_t GetNoteActivity(int note) const { return mNoteActivity[static_cast<std::size_t>(note)]; }
    std::int32_t GetNoteLevel(int note) const { return mNoteLevel[static_cast<std::size_t>(note)]; }
    bool IsFading() const { return isTimerRunning(); }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

protected:
    void OnGestureStarted() override { mGestures.Hold(); }
    void OnGestureEnded() override { mGestures.Release(); }

private:
    // Checks and clamps a block into `out`; false (and the log line) when it was refused or repaired.
    bool ReadBlock(const void* data, std::size_t size, Block& out, bool& refused) const;
    DeclarativeUI::IParameterController* Controller(std::int32_t id);

    Block mModel;
    std::vector<std::int32_t> mIds;
    std::array<std::int32_t, kNotes> mNoteIds{};
    std::int32_t mDataId = -1;
    std::int32_t mProcessorId = -1;
    std::array<std::int32_t, kNotes> mNoteActivity{};
    std::array<std::int32_t, kNotes> mNoteLevel{};
    bool mSendToProcessor = true;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// The multi-segment editor with a loop or a sustain point ("loopablemultisegment"). Two pins at the top
// edge mark a loop between two points (the region tinted, bordered by flagged lines); with the loop off the
// end index is the sustain point, marked by the point image, and a double-click moves it. Pins snap to
// points while dragged and the end pin never reaches the last point.
// Thread: message.
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"

#include <array>
#include <memory>

namespace Velquin::JuceVelquinLib {

class LoopableMultipointEnvelopEditor : public BasicMultiPointEnvelopEditor
{
public:
    class LooperPin : public DeclarativeUI::SmartComponent
    {
    public:
        LooperPin(const std::string& name, int kind, LoopableMultipointEnvelopEditor* owner);
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void Draw(juce::Graphics&) override {}

    private:
        int mKind;
        LoopableMultipointEnvelopEditor* mOwner;
        int mOriginX = 0;
        int mOriginY = 0;
    };

    LoopableMultipointEnvelopEditor(const std::string& name, DeclarativeUI::UIBuilder* builder,
                                    const std::vector<std::int32_t>& ids);
    ~LoopableMultipointEnvelopEditor() override;

    virtual void LoopEndChanged();
    virtual void SetSustainPoint(int index, bool write);
    void SetLoopOn(bool on);
    void OnPinDragged(int kind, juce::Point<int> position);
    void PlacePin(int kind);

    void UpdateAfterChildrenLoading() override;
    void PaintOverlay(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    int AddPoint(int px, int py, float leftTension, float newTension, bool notify) override;
    void RemovePoint(int index, bool notify) override;
    void SetNbPoints(int count) override;
    void EmitPointMoved(int index) override;
    void ReadAttributes(const DeclarativeUI::ParametersAttributes& parameters, XmlNode* node,
                        DeclarativeUI::XmlBuildContext& context) override;
    void SetStatus(std::int32_t status) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    int GetLoopStart() const { return mLoopStart; }
    int GetLoopEnd() const { return mLoopEnd; }
    bool IsLoopOn() const { return mLoopOn; }
    LooperPin* GetPin(int kind) const { return mPins[static_cast<std::size_t>(kind)].get(); }

protected:
    void FindRoles() override;

private:
    int AddPointAndLoop(int px, int py, float leftTension, float newTension, bool notify);
    void RemovePointAndLoop(int index, bool notify);
    void WriteIndex(std::int32_t id, int index);
    void MarkSustain(int index, bool marked);

    std::array<std::unique_ptr<LooperPin>, 2> mPins;
    int mDraggedPin = -1;
    std::int32_t mLoopStartId = -1;
    std::int32_t mLoopEndId = -1;
    std::int32_t mLoopSwitchId = -1;
    int mLoopStart = 0;
    int mLoopEnd = 1;
    bool mLoopOn = false;
    bool mSupportEmptyLoop = false;
    float mPinSize = 0.07f;
    juce::Colour mPinColour{0x00000000u};
    juce::Colour mLoopColour{0x00000000u};
};

} // namespace Velquin::JuceVelquinLib

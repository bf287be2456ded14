#pragma once
// The slider view that shows its value as text ("textslider"): the parameter's display text, a text of its
// own for exact values, or the raw normalised value. A click arms it for typing; a digit, "-" or "." opens
// an inline editor over the text, Return sets the typed number (an item of a numeric item list, or the
// mapped value) in one edit gesture, Escape or a click elsewhere closes it. Features draw a value bar along
// its lower edge and a marker text in its lower half.
// Thread: message.
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

class TextSlider : public ISlider, public juce::TextEditor::Listener
{
public:
    static constexpr char kViewName[] = "textslider";

    TextSlider(const std::string& name, const ISliderAttribute& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    // Leaves the desktop's mouse listeners and the editor's listeners, whatever state it is in.
    ~TextSlider() override;

    // ---- JUCE ----
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void mouseMagnify(const juce::MouseEvent& event, float scaleFactor) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // ---- SmartComponent ----
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;

    // ---- ISlider ----
    void SetParamIdxToPaint(std::size_t index) override;
    void DrawSpan(juce::Graphics& g, float from, float length, juce::Colour a, juce::Colour b,
                  bool twoSided) override;
    void DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t paramId) override;
    void ReadViewAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    static const DeclarativeUI::AttributeRegistry& GetAttributeTable();

    // ---- Text editor ----
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    // Shows or hides the editor; hiding also disarms the slider and leaves the desktop's mouse listeners.
    void SetEditing(bool show);
    // Whether the painted parameter's items are all numbers, and their order.
    void AnalyseItemList();

    // Read access for tests and features.
    bool GetDisplayMapping() const { return mDisplayMapping; }
    bool GetDisplayUnit() const { return mDisplayUnit; }
    bool GetAdaptPrecision() const { return mAdaptPrecision; }
    std::uint32_t GetPrecisionDisplayed() const { return mPrecisionDisplayed; }
    const std::map<float, std::string>& GetTextForValue() const { return mTextForValue; }
    float GetSpanHeight() const { return mSpanHeight; }
    bool GetValueMarker() const { return mValueMarker; }
    bool IsArmed() const { return mArmed; }
    bool IsEditing() const { return mEditing; }
    bool GetItemsNumeric() const { return mItemsNumeric; }
    std::int32_t GetItemOrder() const { return mItemOrder; }
    juce::TextEditor* GetEditor() const { return mEditor.get(); }

private:
    // The text of a parameter's value: its item (with the unit when asked), or its mapped value with the unit.
    std::string ValueText(std::int32_t paramId, bool itemWithUnit);
    std::string RawValueText(float value) const;
    // The value a typed number stands for on the painted parameter; false when it stands for none.
    bool TypedValue(float typed, float& value);
    // The event is the slider's own (the desktop's other events only cancel typing).
    bool IsOwnEvent(const juce::MouseEvent& event) const { return event.eventComponent == this; }
    void ChooseCursor();

    // Listens to the whole desktop while the slider is armed: a mouse-down anywhere but on the slider or
    // its editor ends typing. A listener of its own, so the slider's own events don't reach it twice.
    class DesktopClicks : public juce::MouseListener
    {
    public:
        explicit DesktopClicks(TextSlider& owner) : mOwner(owner) {}
        void mouseDown(const juce::MouseEvent& event) override;

    private:
        TextSlider& mOwner;
    };

    bool mDisplayMapping = true;
    bool mDisplayUnit = false;
    bool mAdaptPrecision = false;
    std::uint32_t mPrecisionDisplayed = 3;
    std::unique_ptr<juce::TextEditor> mEditor;
    bool mEditing = false;
    bool mArmed = false;
    bool mItemsNumeric = false;
    std::int32_t mItemOrder = 0;
    std::map<float, std::string> mTextForValue;
    float mSpanHeight = 0.2f;
    bool mValueMarker = false;
    DesktopClicks mDesktopClicks{*this};
};

} // namespace Velquin::JuceVelquinLib

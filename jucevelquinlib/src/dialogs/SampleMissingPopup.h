#pragma once
// The missing-sample popup ("sample-missing-popup"): one row per sample the slots' samples managers report
// missing, its stored path in a text box and a "Locate" (or, with "copy-no-relocate", "Reimport") button
// that asks for the file. It opens by itself at the first missing sample, closes when none is left or on
// its OK button, and grows and shrinks with its rows between its "Top" and "Bottom" parts. The controller
// registers every slot's samples manager with it when the editor opens and forgets one with its slot.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/dialogs/MissingSamples.h"
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class TextBox;

namespace DeclarativeUI {
class XmlBuildContext;
}

// Colours are ARGB, 0 when not given.
struct SampleMissingStyle
{
    juce::Colour textBoxText{0u};
    juce::Colour textBoxBackground{0u};
    juce::Font textBoxFont;
    juce::Colour buttonText{0u};
    juce::Colour buttonBackground{0u};
    juce::Colour buttonHover{0u};
    juce::Font buttonFont;
};

// A row button's request, posted so that the chooser opens outside the click.
struct LocateMessage : public juce::Message
{
    LocateMessage(std::int32_t sampleId, std::string samplePath) : id(sampleId), path(std::move(samplePath)) {}
    std::int32_t id;
    std::string path;
};

class SampleMissingPopup : public ATopLevelComponent, public MissingSamples, public juce::MessageListener
{
public:
    static constexpr char kTitle[] = "SampleMissingPopup";

    // The tag's factory. Throws CException for another title or a font without its sizes.
    static SampleMissingPopup* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    SampleMissingPopup(const std::string& name, const SampleMissingStyle& style, bool copyNoRelocate);
    ~SampleMissingPopup() override;

    // Throws CException without the "Top" and "Bottom" parts or the OK button.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // Exceptions end here (logged): this is JUCE's callback.
    void handleMessage(const juce::Message& message) override;

    // The popup's height for that many rows at its width.
    int HeightFor(std::size_t rows) const;

    std::size_t GetRowCount() const { return mButtons.size(); }
    Button* GetRowButton(std::size_t row) const { return mButtons[row].get(); }
    JuceVelquinLib::TextBox* GetRowTextBox(std::size_t row) const { return mTextBoxes[row].get(); }
    Button* GetOkButton() const { return mOkButton; }
    const SampleMissingStyle& GetStyle() const { return mStyle; }

protected:
    void RowAdded(std::size_t row) override;
    void RowPathChanged(std::size_t row) override;
    void RowRemoved(std::size_t row) override;
    void SampleReportedMissing() override;
    void NoSampleLeft() override;

private:
    std::vector<std::unique_ptr<Button>> mButtons;
    std::vector<std::unique_ptr<JuceVelquinLib::TextBox>> mTextBoxes;
    float mTopRatio = 0.0f;
    float mBottomRatio = 0.0f;
    float mRowRatio = 0.0f;
    float mTextBoxFontRatio = 1.0f;
    float mButtonFontRatio = 1.0f;
    juce::Component* mTop = nullptr;
    juce::Component* mBottom = nullptr;
    Button* mOkButton = nullptr;
    bool mInLayout = false;
    SampleMissingStyle mStyle;
};

} // namespace Velquin::JuceVelquinLib

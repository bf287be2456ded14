/*
 * Builds the utilities tab, lays it out and turns its button clicks into calls on the sound
 * designer. A click goes from buttonClicked through RunShowingErrors to Click, which reads the
 * controls at that moment and calls the matching operation. The comparison box decides whether the
 * parameter row gets or sets, and so which characters its value field accepts. Both tabs register
 * as observers of the designer in their constructors and unregister in their destructors; a loaded
 * pack refills the base preset box.
 */
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabUtils.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/RunShowingErrors.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

constexpr juce::uint32 kGreen = 0xFF008000u;
constexpr juce::uint32 kOrange = 0xFFFFA500u;
constexpr juce::uint32 kCheckColour = 0xFF47464Du;
// Must differ from the ids SetUp gives the six "Get" comparisons, 1 to 6, since item ids in a
// combo box have to be unique.
constexpr int kSetComparison = 7;
// The product table's rows the instrument box offers.
constexpr int kInstrumentRows = 56;
// Typing filter for a "Get" value: no sign, no exponent. It still lets "1.2.3" through, so
// GetOrSetParameter checks the whole text again.
constexpr const char* kDigits = "0123456789.";

// The designer's comparison code of a "Get" comparison; -1 for any other text.
int ComparisonCode(const juce::String& text)
{
    // The position in this array is the code, and the order differs from the box's, so the lookup
    // goes by text and not by item id: "<=" has id 3 in the box but code 1 here. Reordering the
    // array changes the comparison the designer is asked for.
    static const char* const kCodes[] = {"==", "<=", ">=", "<", ">", "!="};
    for (int code = 0; code < 6; ++code)
        if (text == kCodes[code])
            return code;
    return -1;
}

// Numbers the items from 1 in list order, because JUCE keeps id 0 for "nothing selected". Headings
// and separators take no id, so the comparison box may get its "Get" heading first.
void SetUp(juce::ComboBox& box, std::initializer_list<const char*> items)
{
    int id = 1;
    for (const char* item : items)
        box.addItem(item, id++);
    box.setJustificationType(juce::Justification::centred);
}

} // namespace

TabUtils::TabUtils(SoundDesigner& designer)
    : TabUtils(designer, GetProductIndexFromDisplayName(kCurrentProductDisplayName))
{
}

// The parameter editor is given the constructor's argument rather than mDesigner: mDesigner is
// declared after it in the class, so it is not bound yet at that point.
TabUtils::TabUtils(SoundDesigner& designer, int product)
    : mParameterEditor(designer)
    , mBackground(juce::Colour::fromString("FF27272d"))
    , mDesigner(designer)
    , mIsHostInstrument(product == kHostInstrumentProduct)
{
    mAffixLabel.setText("Add/Remove affix", juce::dontSendNotification);
    // Click tests both of these boxes against id 2, so the order of the entries carries meaning:
    // swapping "Prefix" and "Suffix" would invert the flag passed on.
    SetUp(mPositionBox, {"Prefix", "Suffix"});
    mPositionBox.setSelectedId(1, juce::sendNotificationAsync);
    SetUp(mActionBox, {"Add", "Remove"});
    mActionBox.setSelectedId(1, juce::dontSendNotification);
    mAffixButton.setButtonText("OK");
    mNameLabel.setText("Format Name", juce::dontSendNotification);
    mCapitalizeButton.setButtonText("AAA -> Aaa");
    mCheckButton.setButtonText("Check");
    mParameterLabel.setText("Get/Set Parameter", juce::dontSendNotification);
    mParameterEditor.SetSlot(0);

    mComparisonBox.addSectionHeading("Get");
    SetUp(mComparisonBox, {"==", ">=", "<=", ">", "<", "!="});
    mComparisonBox.addSeparator();
    mComparisonBox.addSectionHeading("Set");
    mComparisonBox.addItem("=", kSetComparison);
    mComparisonBox.setSelectedId(1, juce::dontSendNotification);
    mComparisonBox.addListener(this);
    // The selection above sends no notification, so the starting "Get" state (the restricted value
    // and the "GET" text) is set by hand here and has to match what comboBoxChanged does.
    mValueEditor.setInputRestrictions(kValueLength, kDigits);
    mGetSetButton.setButtonText("GET");
    mReloadButton.setButtonText("Reset RL");

    mInstrumentLabel.setText("Set Instrument ID", juce::dontSendNotification);
    // It lies on the white band: white text would not show.
    mInstrumentLabel.setColour(juce::Label::textColourId, juce::Colours::black);
    mInstrumentBox.setTextWhenNothingSelected("Instrument");
    // The id is the table row plus one, so that row 0 does not get the reserved id 0. Rows without
    // a name are skipped but keep their number: row 5 has id 6 whatever was left out before it.
    for (int row = 0; row < kInstrumentRows; ++row)
        if (const std::string name = GetProductName(row); !name.empty())
            mInstrumentBox.addItem(juce::String::fromUTF8(name.c_str()), row + 1);
    // Row 0 has no name: nothing is selected and the box shows "Instrument".
    mInstrumentBox.setSelectedId(1, juce::dontSendNotification);
    mInstrumentBox.setJustificationType(juce::Justification::centred);
    mInstrumentButton.setButtonText("SET");
    mDesigner.AddObserver(this);

    // The list type is spelled out because the controls are of different classes, from which no
    // common pointer type could be deduced.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &mAffixLabel, &mAffixEditor, &mPositionBox, &mActionBox, &mAffixButton, &mNameLabel, &mCapitalizeButton,
             &mParameterLabel, &mParameterEditor, &mComparisonBox, &mValueEditor, &mGetSetButton, &mCheckButton,
             &mReloadButton, &mInstrumentLabel, &mInstrumentBox, &mInstrumentButton})
        addAndMakeVisible(c);
    for (juce::Button* b : {&mAffixButton, &mCapitalizeButton, &mGetSetButton, &mCheckButton, &mReloadButton,
                            &mInstrumentButton})
        b->addListener(this);
    // For other products these four controls are never added as children, so they do not show,
    // though resized still places them and the loops over the buttons still include them.
    if (mIsHostInstrument)
    {
        mMultiButton.setButtonText("Convert To Multi");
        mBaseLabel.setText("Pelmira FXs", juce::dontSendNotification);
        mBasePresetBox.setTextWhenNothingSelected("Base Preset");
        mBasePresetBox.setJustificationType(juce::Justification::centred);
        mDuplicateButton.setButtonText("Duplicate");
        for (juce::Component* c : std::initializer_list<juce::Component*>{&mMultiButton, &mBaseLabel, &mBasePresetBox,
                                                                          &mDuplicateButton})
            addAndMakeVisible(c);
        mMultiButton.addListener(this);
        mDuplicateButton.addListener(this);
    }

    for (juce::TextButton* b : {&mAffixButton, &mCapitalizeButton, &mGetSetButton, &mInstrumentButton, &mMultiButton,
                                &mDuplicateButton, &mReloadButton, &mCheckButton})
    {
        b->setColour(juce::TextButton::buttonColourId, juce::Colour(kGreen));
        b->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        b->setLookAndFeel(&mLookAndFeel);
    }
    // These two colours have to come after the loop, which has just made every button green.
    mReloadButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kOrange));
    mCheckButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kCheckColour));
}

TabUtils::~TabUtils()
{
    // Undoes the constructor's AddObserver, so that the designer does not notify a tab that is
    // gone.
    mDesigner.RemoveObserver(this);
    // JUCE wants no component to refer to a look-and-feel that is being destroyed. Clearing it
    // here keeps that true whatever the order of the members.
    for (juce::TextButton* b : {&mAffixButton, &mCapitalizeButton, &mGetSetButton, &mInstrumentButton, &mMultiButton,
                                &mDuplicateButton, &mReloadButton, &mCheckButton})
        b->setLookAndFeel(nullptr);
}

void TabUtils::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
    // The band behind the "Set Instrument ID" and "Convert To Multi" rows.
    g.setColour(juce::Colours::white);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The band has to match the rows in resized: each row and each gap is 1/32 of the height, so
    // the third row starts at 4/32 = 1/8 and the gap after the fourth ends at 8/32 = 1/4. At a
    // height of 640 the band covers 80 to 160, with the two rows at 80 and 120. Adding a row above
    // them means moving the band.
    g.fillRoundedRectangle(0.0f, h / 8.0f, w, h / 8.0f, static_cast<float>(kBandCorner));
}

void TabUtils::resized()
{
    const int width = getWidth();
    const int labelWidth = width / 5;
    const int unit = width / 5;
    const int smallUnit = width / 10;
    const int row = getHeight() / 32;
    // At a width of 600 the label takes 120 and the editor 60 + 120 = 180, so column is 300. The
    // first row then fills the tab exactly: 120 + 180 + 120 + 120 + 60. Integer division leaves a
    // few pixels over at the right for other widths.
    const int editorWidth = std::min(width - labelWidth, width / 10 + width / 5);
    const int column = labelWidth + editorWidth;

    // Rows and widths are cut from what remains, so a small tab squeezes its last controls.
    juce::Rectangle<int> area = getLocalBounds();
    auto gap = [&] { area.removeFromTop(row); };

    juce::Rectangle<int> line = area.removeFromTop(row);
    mAffixLabel.setBounds(line.removeFromLeft(labelWidth));
    mAffixEditor.setBounds(line.removeFromLeft(editorWidth));
    mPositionBox.setBounds(line.removeFromLeft(unit));
    mActionBox.setBounds(line.removeFromLeft(unit));
    mAffixButton.setBounds(line.removeFromLeft(smallUnit));
    gap();

    line = area.removeFromTop(row);
    // withWidth and withTrimmedLeft return copies and leave line whole, so the button is placed
    // from column and lines up with the end of the affix editor above.
    mNameLabel.setBounds(line.withWidth(std::min(labelWidth, width)));
    mCapitalizeButton.setBounds(line.withTrimmedLeft(column).removeFromLeft(smallUnit));
    gap();

    line = area.removeFromTop(row);
    mInstrumentLabel.setBounds(line.withWidth(std::min(labelWidth, width)));
    line = line.withTrimmedLeft(column);
    mInstrumentBox.setBounds(line.removeFromLeft(2 * unit));
    mInstrumentButton.setBounds(line.removeFromLeft(smallUnit));
    gap();

    // This row is taken even when its button is hidden, so the rows below sit at the same place
    // for every product.
    line = area.removeFromTop(row);
    mMultiButton.setBounds(line.withTrimmedLeft(10).removeFromLeft(width / 4));
    gap();

    mParameterLabel.setBounds(area.removeFromTop(row + 2 * kBandCorner));
    line = area.removeFromTop(row);
    mCheckButton.setBounds(line.removeFromLeft(smallUnit));
    mParameterEditor.setBounds(line.removeFromLeft(unit));
    mComparisonBox.setBounds(line.removeFromLeft(unit));
    mValueEditor.setBounds(line.removeFromLeft(unit));
    mGetSetButton.setBounds(line.removeFromLeft(smallUnit));
    mReloadButton.setBounds(line.removeFromLeft(smallUnit));
    gap();

    line = area.removeFromTop(row);
    mBaseLabel.setBounds(line.withWidth(std::min(labelWidth, width)));
    mBasePresetBox.setBounds(line.withTrimmedLeft(labelWidth).removeFromLeft(editorWidth));
    mDuplicateButton.setBounds(line.withTrimmedLeft(column).removeFromLeft(smallUnit));
}

void TabUtils::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mComparisonBox)
        return;
    // Goes by the item's text, as GetOrSetParameter does, so the button's caption and the
    // operation it starts agree.
    const bool set = mComparisonBox.getText() == "=";
    const juce::String text = set ? "SET" : "GET";
    // A value to set is passed on as text, so any characters and any length are allowed. JUCE
    // filters only new input: what was typed under "=" stays in the field after a change back to a
    // "Get" comparison.
    if (set)
        mValueEditor.setInputRestrictions(0, {});
    else
        mValueEditor.setInputRestrictions(kValueLength, kDigits);
    // Moving from one "Get" comparison to another leaves the caption as it is, with no repaint.
    if (mGetSetButton.getButtonText() != text)
    {
        mGetSetButton.setButtonText(text);
        mGetSetButton.repaint();
    }
}

void TabUtils::buttonClicked(juce::Button* button)
{
    RunShowingErrors(mDesigner, "sound design utilities tab", [&] { Click(button); });
}

void TabUtils::Click(juce::Button* button)
{
    // Both flags are true unless id 2 is selected: "Suffix" with "Remove" passes false, false, and
    // a box with no selection counts as "Prefix" or "Add".
    if (button == &mAffixButton)
        mDesigner.StartSetAffix(mPositionBox.getSelectedId() != 2, mActionBox.getSelectedId() != 2,
                                mAffixEditor.getText().toStdString());
    else if (button == &mCapitalizeButton)
        mDesigner.StartCapitalizeNames();
    else if (button == &mReloadButton)
        mDesigner.LoadPack(mDesigner.GetSelectedPackName());
    else if (button == &mInstrumentButton)
    {
        // Nothing chosen ("Instrument"): no product.
        const int product = mInstrumentBox.getSelectedId() > 0 && mInstrumentBox.getSelectedItemIndex() >= 0
                                ? GetProductIndexFromName(mInstrumentBox.getText().toStdString())
                                : kNoProduct;
        mDesigner.StartSetInstrumentId(product);
    }
    else if (button == &mCheckButton)
    {
        // Runs before the result is read, so that the message speaks of the pack as it is now.
        mDesigner.CheckPackProduct();
        if (mDesigner.IsSingleProductPack())
            mDesigner.SetInfo(kInfoSuccess, "All presets shared the same instrument");
        else
            mDesigner.SetInfo(kInfoFailure, "All presets doesnt share the same instrument");
    }
    else if (button == &mGetSetButton)
        GetOrSetParameter();
    else if (button == &mMultiButton)
        mDesigner.StartConvertToMulti();
    else if (button == &mDuplicateButton)
        mDesigner.StartDuplicateFx(mBasePresetBox.getText().toStdString());
}

void TabUtils::GetOrSetParameter()
{
    // The reload below would change the pack under a running task, which refuses this one anyway.
    if (mDesigner.RefuseWhileTaskRuns())
        return;
    // Loads the pack afresh, so a filter does not start from what an earlier one left. It comes
    // before the value is checked: a wrong value still leaves the pack reloaded.
    mDesigner.LoadPack(mDesigner.GetSelectedPackName());
    const juce::String comparison = mComparisonBox.getText();
    const std::string name = mParameterEditor.GetField().getText().toStdString();
    const std::string value = mValueEditor.getText().toStdString();
    if (comparison == "=")
    {
        mDesigner.StartSetParameterOnAll(name, value);
        return;
    }
    // The whole text has to be a number, not just its start: "1.2.3" is refused because the parsed
    // length is shorter than the text. An empty text and a number too large for a float are
    // refused too.
    const NumberPrefix<float> number = ParseNumberPrefix<float>(value);
    if (value.empty() || number.length != value.size() || number.outOfRange)
    {
        mDesigner.SetInfo(kInfoFailure, "Wrong value");
        mDesigner.NotifyObservers();
        return;
    }
    // 0 is a valid code ("=="), so the test is for -1, with which no filter is started.
    if (const int code = ComparisonCode(comparison); code >= 0)
        mDesigner.StartFilterPresetsByParameter(name, code, number.value);
}

// Starts the list again with ids from 1, so a base preset chosen earlier is no longer selected.
// The call comes from the designer and not from a click, so it does not pass through
// RunShowingErrors; an exception is caught and logged here, and the box keeps the names added
// before it.
void TabUtils::OnPackLoaded()
{
    mBasePresetBox.clear(juce::sendNotificationAsync);
    try
    {
        int id = 1;
        for (const PresetDataId& preset : mDesigner.GetPackPresets())
            mBasePresetBox.addItem(juce::String::fromUTF8(preset.mName.c_str()), id++);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "sound design utilities tab: ", e.what());
    }
}

TabLeveling::TabLeveling(SoundDesigner& designer)
    : mDesigner(designer)
    , mBackground(juce::Colour::fromString("FF27272d"))
{
    // The callbacks are empty, but the registration still has to be matched by the removal in the
    // destructor.
    mDesigner.AddObserver(this);
}

TabLeveling::~TabLeveling()
{
    mDesigner.RemoveObserver(this);
}

void TabLeveling::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager

#pragma once
// The sound design tool's "Utilities" tab: the controls of the batch operations on the selected pack's
// presets (affixes, capitalised names, one parameter got or set across the pack, the product of every
// preset) and "Check", which tells whether the pack holds presets of one product. The operations are the
// sound designer's: the tab takes their arguments from its controls when a button is clicked and starts
// them, and a running task refuses them. The host instrument's rows stay hidden for any other product.
// "Leveling" (TabLeveling) is an empty tab for now.
// Thread: message.
#include "jucevelquinlib/src/SoundDesignManager/GUI/SDLookAndFeel.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TypeaheadEditor.h"
#include "jucevelquinlib/src/SoundDesignManager/ObserverSoundDesigner.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;

class TabUtils : public juce::Component,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public ObserverSoundDesigner
{
public:
    static constexpr juce::uint32 kBackground = 0xFF27272Du;
    static constexpr int kBandCorner = 2;
    static constexpr int kValueLength = 10;

    // For the product compiled in.
    explicit TabUtils(SoundDesigner& designer);
    // For the product of that product-table index: the host instrument's gets its rows.
    TabUtils(SoundDesigner& designer, int product);
    ~TabUtils() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    void OnPackLoaded() override;
    void OnSoundDesignerChanged(const int&) override {}

    juce::TextEditor& GetAffixEditor() { return mAffixEditor; }
    juce::ComboBox& GetPositionBox() { return mPositionBox; }
    juce::ComboBox& GetActionBox() { return mActionBox; }
    juce::TextButton& GetAffixButton() { return mAffixButton; }
    juce::TextButton& GetCapitalizeButton() { return mCapitalizeButton; }
    juce::TextButton& GetCheckButton() { return mCheckButton; }
    TypeaheadEditor& GetParameterEditor() { return mParameterEditor; }
    juce::ComboBox& GetComparisonBox() { return mComparisonBox; }
    juce::TextEditor& GetValueEditor() { return mValueEditor; }
    juce::TextButton& GetGetSetButton() { return mGetSetButton; }
    juce::TextButton& GetReloadButton() { return mReloadButton; }
    juce::ComboBox& GetInstrumentBox() { return mInstrumentBox; }
    juce::TextButton& GetInstrumentButton() { return mInstrumentButton; }
    juce::TextButton& GetMultiButton() { return mMultiButton; }
    juce::Label& GetBaseLabel() { return mBaseLabel; }
    juce::ComboBox& GetBasePresetBox() { return mBasePresetBox; }
    juce::TextButton& GetDuplicateButton() { return mDuplicateButton; }
    juce::Label& GetParameterLabel() { return mParameterLabel; }

private:
    void Click(juce::Button* button);
    void GetOrSetParameter();

    SDLookAndFeel mLookAndFeel;
    juce::Label mAffixLabel;
    juce::TextEditor mAffixEditor;
    juce::ComboBox mPositionBox;
    juce::ComboBox mActionBox;
    juce::TextButton mAffixButton;
    juce::Label mNameLabel;
    juce::TextButton mCapitalizeButton;
    juce::TextButton mCheckButton;
    juce::Label mParameterLabel;
    TypeaheadEditor mParameterEditor;
    juce::ComboBox mComparisonBox;
    juce::TextEditor mValueEditor;
    juce::TextButton mGetSetButton;
    juce::TextButton mReloadButton;
    juce::Label mInstrumentLabel;
    juce::ComboBox mInstrumentBox;
    juce::TextButton mInstrumentButton;
    juce::TextButton mMultiButton;
    juce::Label mBaseLabel;
    juce::ComboBox mBasePresetBox;
    juce::TextButton mDuplicateButton;
    const juce::Colour mBackground;
    SoundDesigner& mDesigner;
    const bool mIsHostInstrument;
};

class TabLeveling : public juce::Component, public juce::Button::Listener, public ObserverSoundDesigner
{
public:
    explicit TabLeveling(SoundDesigner& designer);
    ~TabLeveling() override;

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button*) override {}
    void OnPackLoaded() override {}
    void OnSoundDesignerChanged(const int&) override {}

private:
    SoundDesigner& mDesigner;
    const juce::Colour mBackground;
    SDLookAndFeel mLookAndFeel; // the plug-in's look, in an instance of its own
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager

#pragma once
// The combobox: shows the current item of one discrete parameter and lets the user pick another in a
// drop-down menu. Its model maps item indexes (the parameter's item list) to display positions: a custom
// order or excluded items leave items out, submenus take the positions after the main menu. A choice is
// one edit gesture of the parameter; the menu answers by callback and its answer is dropped once the
// combobox is gone. With "uses-icon" the main rows are small components (ComboboxIconItem).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velquin::JuceVelquinLib {

class MidiAssignable;

namespace DeclarativeUI {
class ParametersAttributes;
class XmlBuildContext;
struct MenuRequest;
} // namespace DeclarativeUI

// One custom row of the drop-down, alive from the menu's opening to its answer.
class ComboboxIconItem : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    ~ComboboxIconItem() override = default;

    bool mCurrent = false;
};

class Combobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::uint32_t kNotDisplayed = 0xFFFFFFFFu;
    // U+E908 of "Velquin.ttf".
    static constexpr char kDropDownGlyph[] = "\xEE\xA4\x88";

    struct SubMenu
    {
        std::string mTitle;
        std::vector<std::uint32_t> mDisplayPositions;
        bool mEnabled = true;
    };

    // Throws CException when the parameter has no item list.
    Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);
    ~Combobox() override;

    // "combobox". Throws CException on bad attributes.
    static Combobox* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    void SetComboboxAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context,
                               const DeclarativeUI::ParametersAttributes& parameters);

    virtual void UpdateTextValue();
    virtual void SetParamFromDisplayValue();

    // ---- Model ----
    void ResetDisplayOrder();
    // "idxA_idxB_...": the item shown at each position; unlisted items are not displayed. Throws.
    void SetDisplayOrder(const std::string& order);
    void SetDisplayOrder(const std::vector<int>& items);
    void SetExcludeElements(const std::vector<std::string>& names);
    void SetDisableElements(const std::vector<std::string>& names);
    void AddSubMenu(const std::string& title, const std::string& order);
    // The item index at the current position; -1 when none.
    std::int32_t GetParamIdxDisplayed();
    // Sends item `index` without an edit gesture (callers open their own); an index outside the items is
    // refused (false, logged).
    bool SetParamIdx(std::int32_t index);
    // Step over every used position with wrap; nothing when no position is used.
    void SetNextItem();
    void SetPreviousItem();

    // ---- Drop-down ----
    void ShowPopup();
    // The menu of the current state (rows, ids, options); tests read it.
    std::unique_ptr<DeclarativeUI::MenuRequest> MakeMenu();
    // The menu's answer: 0 changes nothing, else the position id - 1 becomes the parameter's value.
    void HandleMenuResult(int result);

    // ---- Overrides ----
    void UpdateViewFromModel(std::int32_t paramId) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void Draw(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;
    bool CreateSignal(const std::string& name) override;
    bool CreateSlot(const std::string& name) override;
    using DeclarativeUI::IViewControlled::CreateSignal;
    using DeclarativeUI::IViewControlled::CreateSlot;
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;

    // ---- Read access ----
    std::int32_t GetDisplayValue() const { return mDisplayValue; }
    std::uint32_t GetNbDisplayValues() const { return mNbDisplayValues; }
    std::size_t GetNbMainMenuValues() const { return mNbMainMenuValues; }
    const std::vector<std::uint32_t>& GetParamToDisplay() const { return mParamToDisplay; }
    const std::vector<std::uint32_t>& GetDisplayToParam() const { return mDisplayToParam; }
    const std::vector<bool>& GetDisabledItems() const { return mDisabledItems; }
    const std::vector<SubMenu>& GetSubMenus() const { return mSubMenus; }
    std::int32_t GetNbCharMax() const { return mNbCharMax; }
    bool GetDisplayDropDown() const { return mDisplayDropDown; }
    bool GetShowPopup() const { return mShowPopup; }

protected:
    DeclarativeUI::IParameterController* Controller();
    std::int32_t ItemCount();
    // The shown text of an item: a SetItemText text, else the item list's.
    std::string ItemText(std::uint32_t item, const std::vector<std::string>& list) const;
    bool InLearnMode() const;
    // A click the combobox takes opens the choice; one it refuses (disabled, taken by learn, no valid
    // controller or no items) only reports.
    virtual void OpenChoice();
    virtual void RefuseClick(bool takenByLearn, bool validController);
    const MidiAssignable* CurrentMidi() const;
    void EmitClickOnItem(int value);
    void InitFromParameter();
    // Per item: named in `names`; a name that is no item throws CException naming the attribute.
    std::vector<bool> ItemsNamed(const std::vector<std::string>& names, const std::string& attribute);

    std::int32_t mDisplayValue = 0;
    std::int32_t mNbCharMax = -1;
    bool mHeader = true;
    bool mUsesIcon = false;
    juce::Colour mActiveItemColour{0x00FFFFFFu};
    std::int32_t mItemHeight = -1;
    std::string mDefaultText;
    bool mUpdateSelectedText = true;
    bool mForceNotifyParam = false;
    std::vector<std::uint32_t> mParamToDisplay;
    std::vector<std::uint32_t> mDisplayToParam;
    std::uint32_t mNbDisplayValues = 0;
    std::size_t mNbMainMenuValues = 0;
    bool mDisplayDropDown = false;
    juce::Colour mDropDownColour{0x00FFFFFFu};
    juce::Font mDropDownFont;
    std::vector<bool> mDisabledItems;
    std::unordered_map<std::int32_t, std::string> mItemTexts;
    std::string mHeaderName;
    bool mShowPopup = true;
    float mItemHeightRatio = 1.0f;
    std::vector<SubMenu> mSubMenus;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSwitchIdx;
    std::unique_ptr<boost::signals2::signal<void(int)>> mClickOnItem;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mClickOnItemString;

private:
    static DeclarativeUI::AttributeRegistry BuildRegistry();
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// Toggle buttons tied to pages, as a tab bar: a click on a tab's button shows its page and hides the
// others. A group of one tab is a toggle that shows or hides its page, with an optional component in the
// page's place while it is off. `TabbedGroupControlled` keeps the selected tab in a discrete parameter:
// the page follows the parameter and a click writes it (one gesture per write).
// The group owns none of its components. An index that is out of range throws while the GUI is built;
// afterwards (slots, host automation, presets) it is logged on "gui" and changes nothing.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
class XmlBuildContext;
} // namespace DeclarativeUI

class Button;

class TabbedGroup : public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    struct Tab
    {
        Button* button = nullptr;
        DeclarativeUI::SmartComponent* page = nullptr;
    };

    explicit TabbedGroup(const std::string& name);
    ~TabbedGroup() override;
    TabbedGroup(const TabbedGroup&) = delete;
    TabbedGroup& operator=(const TabbedGroup&) = delete;

    // Builds the group of a "tabbed_group" node: its class (bound when the first "default" has a "param"),
    // attributes, "controller" children and default selection. Throws CException.
    static std::unique_ptr<TabbedGroup> Create(XmlNode* node, const std::string& name,
                                               DeclarativeUI::UIBuilder& builder);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    virtual void CheckParamIds() {}
    virtual void SetActive(int index, bool byClick);
    virtual void OnButton(DeclarativeUI::SmartComponent* component);
    virtual void SetToggleTab(bool on);
    virtual void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Any argument may be null. The first tab starts on and shown, the others off and hidden. A second
    // off component throws, after the tab was added.
    void AddTab(Button* button, DeclarativeUI::SmartComponent* page, DeclarativeUI::SmartComponent* offComponent);
    void ShowPage(int index);
    void HidePage(int index);

    // From now on a bad index is logged instead of thrown.
    void SetBuilt() { mBuilt = true; }

    const std::vector<Tab>& GetTabs() const { return mTabs; }
    DeclarativeUI::SmartComponent* GetOffComponent() const { return mOffComponent; }
    bool GetSelectOnMouseEntry() const { return mSelectOnMouseEntry; }
    int GetAllOffIdx() const { return mAllOffIdx; }
    bool GetSetActiveOnShow() const { return mSetActiveOnShow; }

protected:
    // The build's steps after the class and its attributes: the "controller" children, the default
    // selection and the parameter check. Throws CException.
    // The parameter of the node's first "default" child, when it names one ("param").
    static std::optional<std::int32_t> BoundParameter(XmlNode* node, const std::string& name,
                                                      DeclarativeUI::XmlBuildContext& context);
    static void AddItemsAndSelect(TabbedGroup& group, XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);
    // The page of a tab; null for an index that names no tab.
    DeclarativeUI::SmartComponent* PageAt(int index) const;
    bool IsValidIndex(int index) const { return index >= 0 && static_cast<std::size_t>(index) < mTabs.size(); }
    bool IsListening(DeclarativeUI::SmartComponent* component) const { return mListening.IsListening(component); }
    // False (logged, or thrown while building) for an index that names no tab of a group of two or more.
    bool CheckIndex(int index) const;
    void RegisterPageSlots(std::size_t index);
    // Logs an index that names no tab.
    void ShowOrHidePage(int index, bool show);

    boost::signals2::signal<void(int)> mSwitchVisible;
    boost::signals2::signal<void(int)> mSwitchVisibleByClick;
    boost::signals2::signal<void()> mChangeFinished;
    boost::signals2::signal<void(int)> mChangeFinishedForComponent;

private:
    std::string mName;
    std::vector<Tab> mTabs;
    DeclarativeUI::SmartComponent* mOffComponent = nullptr;
    bool mSelectOnMouseEntry = false;
    int mAllOffIdx = -1;
    bool mSetActiveOnShow = true;
    bool mBuilt = false;
    ActionListening mListening{*this};
};

class TabbedGroupControlled : public TabbedGroup, public DeclarativeUI::IViewControlled
{
public:
    TabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          std::int32_t paramId);
    ~TabbedGroupControlled() override;

    void InitAfterAllGUILoaded() override;
    void CheckParamIds() override;
    void SetActive(int index, bool byClick) override;
    void OnButton(DeclarativeUI::SmartComponent* component) override;
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context) override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    // int(n × value) held within 0..n − 1; 0 without items.
    int GetPageIndexFromParameter();
    bool IsInitialised() const { return mInitialised; }

    using TabbedGroup::CreateSignal;
    using TabbedGroup::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

protected:
    bool Frozen() const { return mInitialised && mNoChangeAfterInit; }

private:
    // One gesture: index / (n − 1) on the active entry, notified.
    void WriteIndex(int index);
    void WriteValue(float value);

    bool mInitialised = false;
    bool mNoChangeAfterInit = false;
};

} // namespace Velquin::JuceVelquinLib

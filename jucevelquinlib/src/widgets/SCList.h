#pragma once
// A list whose items are its children ("sclist"): list name + "_Item_" + 1, 2, ... up to the first gap,
// each with an optional clean button (item name + "_Clean"). Items are selected by clicks (Ctrl toggles,
// Shift extends from the last active item) and by the arrow and page keys; selected items take the
// "active-color" background, and the last selected index goes out through "SCList_LastActive". With
// "fit-on-child-resize" the items are stacked and the list takes their height. An item that goes is
// forgotten alone; the other items stay listened to until the list goes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Item
    {
        bool listed = true; // takes part in the stacking
        DeclarativeUI::SmartComponent* component = nullptr;
        bool owned = false; // deleted by ClearItems
    };

    // "sclist": bools "fit-on-child-resize", "allow-empty-selection", "allow-multiple-selection",
    // "multi-select-order" and the colour "active-color", from the node only. Throws CException.
    static SCList* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    SCList(const std::string& name, bool wantsFocus);
    ~SCList() override;

    void SetActiveColour(juce::Colour colour);
    void SetFitOnChildResize(bool fit) { mFitOnChildResize = fit; }
    void SetAllowEmptySelection(bool allow) { mAllowEmptySelection = allow; }
    void SetAllowMultipleSelection(bool allow) { mAllowMultipleSelection = allow; }
    void SetKeepSelectionOrder(bool keep) { mKeepSelectionOrder = keep; }

    // Highlights the item (when it exists), records the index limited to -1 ... number of items as the
    // last active one, and with `notify` emits "SCList_LastActive".
    virtual void SelectItem(int index, bool notify);
    // Removes the whole selection.
    virtual void RefreshHighlights();
    void HighlightItem(int index);
    // Stacks the listed, visible items from `start` on and takes their height.
    void ReorganizeToFit(int start);
    // Stops listening to every item, takes it out of the list's children and deletes the owned ones.
    void ClearItems();
    // Up, down, page up or page down as when held with the focus; false for any other key.
    bool MoveByKey(int keyCode);

    bool keyStateChanged(bool isKeyDown) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool canSmartComponentChangeVisibility(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    int GetLastActive() const { return mLastActive; }
    const std::vector<int>& GetSelection() const { return mSelection; }
    const std::vector<Item>& GetItems() const { return mItems; }
    unsigned GetItemCount() const { return mItemCount; }
    bool GetFitOnChildResize() const { return mFitOnChildResize; }

protected:
    // For lists that add items of their own: listens to the component and to its clean button.
    void AddItem(DeclarativeUI::SmartComponent* component, bool listed, bool owned);

private:
    void ToggleItem(int index);
    void SelectRange(int clicked);
    void EmitLastActive();
    void SetItemColour(int index, juce::Colour colour);
    int IndexOf(const DeclarativeUI::SmartComponent* component) const;
    DeclarativeUI::SmartComponent* CleanButtonOf(DeclarativeUI::SmartComponent* item);
    bool ValidItem(int index) const { return index >= 0 && index < static_cast<int>(mItems.size()); }

    int mLastActive = -1;
    std::vector<int> mSelection;
    bool mFitOnChildResize = false;
    bool mReorganizing = false;
    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mSavedItemColour{0x00000000u};
    unsigned mItemCount = 0;
    bool mHighlighting = false;
    bool mAllowEmptySelection = true;
    bool mAllowMultipleSelection = true;
    bool mKeepSelectionOrder = false;
    std::vector<Item> mItems;
    boost::signals2::signal<void(const std::string&, int)> mLastActiveSignal;
    boost::signals2::signal<void(const std::string&, int)> mCleanItemSignal;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// Arranges the direct children of one component in a row or a column. Each item has a length along the
// axis: flexible, fixed (its XML size times its scale) or following its cross size to keep its ratio.
// Resizing, showing or hiding an item re-places the items one after the other and fits the layout
// component to them, unless its size is fixed; then the other items give up or take the room. Resizing the
// layout component shares its room among the flexible items. A tabbed group can drive it: each finished
// page change re-places the items. The layout owns none of its components; when one of them goes (the
// layout component included) it forgets them all and does nothing more.
// Slots "resizelayout" and "resize-end" (an item index; a bad one is logged on "gui").
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <climits>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class SmartComponent;
class XmlBuildContext;
} // namespace DeclarativeUI

class TabbedGroup;

struct LayoutItem
{
    DeclarativeUI::SmartComponent* component = nullptr;
    bool fixedLength = false;
    bool keepRatio = false;
    bool forceUpdate = false;
    int minLength = 0;
    int maxLength = INT_MAX;
    float length = 0.0f;
};

struct LayoutConfig
{
    DeclarativeUI::SmartComponent* layoutComponent = nullptr;
    std::vector<LayoutItem> items;
    TabbedGroup* tabbedGroup = nullptr;
    bool horizontal = false;
    bool listenComps = true;
    int fixedHeight = -1;
    int fixedWidth = -1;
};

class Layout : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    // Reads a "layout" node (also the animated ones' base attributes). Throws CException.
    static LayoutConfig GetLayoutAttribute(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    Layout(const std::string& name, const LayoutConfig& config);
    ~Layout() override;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool canSmartComponentChangeVisibility(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded() override;

    virtual void UpdateLayout(bool fitCrossSize);
    virtual void ResizeLayout(DeclarativeUI::SmartComponent* changed);
    virtual void SetItemBounds(DeclarativeUI::SmartComponent* component, int x, int y, int w, int h);
    virtual void SetLayoutSize(int w, int h);
    virtual int GetLayoutHeight();
    virtual int GetLayoutWidth();

    const std::vector<LayoutItem>& GetItems() const { return mItems; }
    DeclarativeUI::SmartComponent* GetLayoutComponent() const { return mLayoutComponent; }

protected:
    // Main and cross sizes along this layout's axis.
    int MainSize(const DeclarativeUI::SmartComponent& component) const;
    int CrossSize(const DeclarativeUI::SmartComponent& component) const;
    float XmlMainLength(const DeclarativeUI::SmartComponent& component) const;
    bool HasFixedMainSize() const { return mHorizontal ? mFixedWidth >= 0 : mFixedHeight >= 0; }
    // The index of the first item of that component's name; -1 when none.
    int ItemIndexByName(const DeclarativeUI::SmartComponent& component) const;
    // What a component going leaves: no layout component, no items.
    virtual void Forget();

    bool mInitialising = false;
    bool mHorizontal;
    int mFixedHeight;
    int mFixedWidth;
    bool mListenComps;
    bool mUpdating = false;
    bool mResizing = false;
    DeclarativeUI::SmartComponent* mLayoutComponent;
    std::vector<LayoutItem> mItems;
    TabbedGroup* mTabbedGroup;

private:
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib

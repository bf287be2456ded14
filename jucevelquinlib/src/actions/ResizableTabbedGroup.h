#pragma once
// Tabbed groups that fit a base component (a frame around the pages, say) to the shown page plus a margin
// after each switch and while that page changes size ("resizable_tabbed_group"). Bit 0 of the resize
// flags lets the width follow the page, bit 1 the height (the default: only the height).
// Thread: message.
#include "jucevelquinlib/src/actions/TabbedGroup.h"

namespace Velquin::JuceVelquinLib {

class ResizableTabbedGroupBase
{
public:
    virtual ~ResizableTabbedGroupBase() = default;
    // A width or height of 0 or less takes the component's own.
    virtual void SetBaseComponent(DeclarativeUI::SmartComponent* component, int width, int height);

    // "base-component" (no base when it names nothing), "base-w", "base-h", "resize-flags". Throws
    // CException for an expression that does not evaluate.
    void ReadResizeAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
    // The base gets the page's size (0 without a page) plus the margins in the dimensions that follow.
    void ResizeToPage(DeclarativeUI::SmartComponent* page);

    DeclarativeUI::SmartComponent* GetBase() const { return mBase; }
    int GetBaseW() const { return mBaseW; }
    int GetBaseH() const { return mBaseH; }
    int GetResizeFlags() const { return mResizeFlags; }
    DeclarativeUI::SmartComponent* GetCurrentPage() const { return mCurrentPage; }

protected:
    // Listens to the base; the group leaves it when it goes.
    virtual void ListenToBase(DeclarativeUI::SmartComponent* base) = 0;
    // From the group's resize notice: follows the shown page while it changes size.
    void FollowResizedPage(const TabbedGroup& group, DeclarativeUI::SmartComponent* component);
    // From the group's destruction notice: true when the base went.
    bool ForgetBase(DeclarativeUI::SmartComponent* component);

private:
    DeclarativeUI::SmartComponent* mBase = nullptr;
    int mBaseW = 0;
    int mBaseH = 0;
    int mResizeFlags = 2;
    DeclarativeUI::SmartComponent* mCurrentPage = nullptr;
    bool mFitting = false; // inside ResizeToPage's resize of the base
};

class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    explicit ResizableTabbedGroup(const std::string& name) : TabbedGroup(name) {}

    // Builds the group of a "resizable_tabbed_group" node, bound when the first "default" has a "param".
    // Throws CException.
    static std::unique_ptr<TabbedGroup> Create(XmlNode* node, const std::string& name,
                                               DeclarativeUI::UIBuilder& builder);

    void SetActive(int index, bool byClick) override;
    void SetToggleTab(bool on) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    void ListenToBase(DeclarativeUI::SmartComponent* base) override;
    ActionListening mBaseListening{*this};
};

class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    using TabbedGroupControlled::TabbedGroupControlled;

    // After the page follows the parameter, the base fits the tab's page; a one-tab group fits tab 0's
    // page when on and the off component when off. An index that names no tab changes nothing.
    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    void ListenToBase(DeclarativeUI::SmartComponent* base) override;
    ActionListening mBaseListening{*this};
};

} // namespace Velquin::JuceVelquinLib

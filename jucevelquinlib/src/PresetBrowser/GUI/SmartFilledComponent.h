#pragma once
// A filter pane of the preset browser: one toggle button per name, in a grid or wrapped in rows. With a
// filter controller the controller owns the names and the selection and a click toggles the value there;
// without one the owner fills the pane and the buttons keep the selection. Names that no longer match
// the browser's result are shown, obscured or hidden. Buttons are pooled: the pool only grows, the first
// buttons show the current names, the others hide.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/FilterItem.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class MessagePopup;
class SmartFilledController;

namespace DeclarativeUI {
class XmlBuildContext;
}

namespace BrowserViews {

class SmartFilledComponent : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public JuceVelquinLib::SmartFilledComponent
{
public:
    enum class NotMatching
    {
        Show,
        Obscure,
        Hide,
    };

    // What the GUI XML says of a pane (colours left unset are transparent white: no colour).
    struct SmartFilledAttributes
    {
        std::int32_t elemByRow = 0;
        std::int32_t padding = 1;
        std::int32_t itemHeight = 0;
        juce::Colour itemActive{0x00FFFFFFu};
        juce::Colour itemBackground{0x00FFFFFFu};
        juce::Colour itemHover{0x00FFFFFFu};
        juce::Colour itemDisabled{0x00FFFFFFu};
        juce::Colour textHover{0x00FFFFFFu};
        juce::Colour textActive{0x00FFFFFFu};
        juce::Colour titleText{0x00FFFFFFu};
        juce::Colour titleTextSelected{0x00FFFFFFu};
        NotMatching notMatching = NotMatching::Obscure;
        bool multipleSelection = true;
        bool multipleSelectionUsingCommand = true;
        bool enableIcon = false;
        std::int32_t maxDisplayChars = 0;
        Button::ToggleAttribute toggle;
        bool hasIcon = false;
        Button::TextAttribute icon;
        std::string defaultSelected;
        bool lastElement = false;
        std::string lastElementName;
    };

    // Throws CException for a missing "item-h" or a bad expression.
    static SmartFilledAttributes GetSmartFilledAttributes(XmlNode* node, const std::string& name,
                                                          DeclarativeUI::XmlBuildContext& context);
    // "smartfilledcomponent".
    static SmartFilledComponent* Create(XmlNode* node, const std::string& name,
                                        DeclarativeUI::XmlBuildContext& context);

    SmartFilledComponent(const std::string& name, SmartFilledAttributes attributes);
    ~SmartFilledComponent() override;

    static constexpr char kAddItemText[] = " + ";
    virtual std::string GetAddItemText() const { return kAddItemText; }

    // Switches the extra last element on or off; the next SetContent shows the change. A pane whose GUI XML
    // describes none ("last-element", "last-element-name") keeps none.
    void SetLastElement(bool on) { mAttributes.lastElement = on && mDescribesLastElement; }
    // The content: the names, then the last element when there is one.
    void SetContent(const std::vector<std::string>& names, bool trackChanges, bool clearPendingChanges);
    // Throws std::out_of_range "SmartFilledComponent: index out of range" for an index past the pool.
    void UpdateItem(std::int32_t index) override;
    void SetSelectedNames(const std::vector<std::string>& names, bool notify);
    void AddOrRemoveName(bool selected, const std::string& name, bool keepOthers, bool notify);
    void SetEditRestrictions();
    void NotifyTitleColour() override;
    // A typed name joins the content (and, with a controller, the selection).
    void CommitNewName(const std::string& text);

    // ---- The browser controller's port ----
    void SetFilterController(SmartFilledController* controller) override;
    SmartFilledController* GetFilterController() const override { return mController; }
    std::vector<std::string> GetSelectedNames() const override;
    std::vector<std::string> GetButtonTexts() const override;
    bool IsValueButtonDisabled(const std::string& name) const override;
    void SetContent(const std::vector<std::string>& values, const std::set<std::string>* selected,
                    bool keepScroll) override;
    void SetGreyedOut(bool greyedOut) override;
    bool IsEnabled() const override { return isEnabled(); }
    void SetParentVisible(bool visible) override;
    void OpenOrClose(bool open) override { SmartComponent::OpenOrClose(open ? 1 : 0); }
    using DeclarativeUI::SmartComponent::OpenOrClose;
    void SetVisible(bool visible) override { setVisible(visible); }
    std::string GetDefaultSelected() const override { return mAttributes.defaultSelected; }
    float GetItemHeight() const override { return static_cast<float>(mAttributes.itemHeight); }
    float GetScaleFactor() const override { return mScale; }
    bool GetItemY(std::int32_t valueIndex, std::int32_t& y) const override;
    std::int32_t GetX() const override { return getX(); }
    std::int32_t GetY() const override { return getY(); }
    std::int32_t GetScreenY() const override { return getScreenY(); }

    // ---- Smart component ----
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void UpdateChildrenBounds() override;
    bool CreateSignal(const std::string& name) override;
    bool CreateSlot(const std::string& name) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& event) override;

    // ---- Read access (tests and variants) ----
    const SmartFilledAttributes& GetAttributes() const { return mAttributes; }
    std::int32_t GetItemCount() const { return mItemCount; }
    std::size_t GetPoolSize() const { return mItems.size(); }
    FilterItem* GetItem(std::size_t index) const { return index < mItems.size() ? mItems[index] : nullptr; }
    bool IsGreyedOut() const { return mGreyedOut; }
    bool IsLayingOut() const { return mLayingOut; }
    juce::Colour GetTitleColour() const;
    // The rows of the last layout.
    std::int32_t Relayout();

    SmartFilledController* mController = nullptr;
    std::vector<std::pair<std::string, bool>> mPendingChanges;

protected:
    virtual void PlaceItemHook(std::int32_t) {}
    virtual void DecorateItem(FilterItem&, const std::string&, bool, bool) {}
    // Runs an event's work; what it throws is logged and the event ignored.
    void Guarded(const char* what, const std::function<void()>& work);
    MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    void SetCtrlKeepsOthers(bool keeps) { mCtrlKeepsOthers = keeps; }
    void SetEditWidth(std::int32_t width) { mEditWidth = width; }
    std::int32_t GetEditWidth() const { return mEditWidth; }
    bool IsUpdatingItem() const { return mUpdatingItem; }
    // The pane's own click handling, after the variants' own.
    void HandleClick(DeclarativeUI::SmartComponent* component);

private:
    void SetItemCount(std::int32_t count);
    void SetItemText(std::int32_t index, const std::string& text);
    void ConfigureItem(FilterItem& item) const;
    std::int32_t LayoutGrid(std::int32_t columns);
    std::int32_t LayoutFlow();
    float ScaledItemHeight() const { return static_cast<float>(mAttributes.itemHeight) * mScale; }
    // The pane's font at its written size, scaled with its width: the pane's own height follows its rows
    // (one pixel while empty), and a font taken from it would shrink with it.
    juce::Font ItemFont() const;
    bool IsSelected(const std::string& name) const;
    bool IsMatching(const std::string& name) const;
    std::string JoinedSelection() const;
    void EmitIsEmpty();

    SmartFilledAttributes mAttributes;
    bool mDescribesLastElement = false;
    MessagePopup* mMessagePopup = nullptr;
    std::int32_t mEditWidth = 100;
    bool mCtrlKeepsOthers = true;
    std::vector<FilterItem*> mItems; // children of the pane, owned by it
    std::vector<std::unique_ptr<FilterItem>> mOwnedItems;
    std::int32_t mItemCount = 0;
    std::string mNameCharacters;
    std::int32_t mNameMaxLength = 0;
    float mReferenceWidth = 0.0f;
    float mReferenceFontHeight = 0.0f;
    float mScale = 1.0f;
    bool mInitialised = false;
    bool mLayingOut = false;
    bool mUpdatingItem = false;
    bool mTrackChanges = false;
    bool mGreyedOut = false;
    std::vector<std::unique_ptr<IDrawable>> mItemDrawables;

    boost::signals2::signal<void(const std::string&)> mUpdateListenersColor;
    boost::signals2::signal<void(int)> mIsEmpty;
    boost::signals2::signal<void()> mReorganized;
    boost::signals2::signal<void()> mLastAdditionalElementClicked;
    boost::signals2::signal<void(const std::string&, int)> mAddOrRemoveNames;
    boost::signals2::signal<void(const std::string&)> mSelectedNames;
    bool mHasUpdateListenersColor = false;
    bool mHasSelectedNames = false;
    bool mHasAddOrRemoveNames = false;
};

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib

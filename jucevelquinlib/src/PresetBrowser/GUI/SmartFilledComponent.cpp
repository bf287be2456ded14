/*
 * Runs a pane of filter buttons: names come in through SetContent, which reuses or creates
 * buttons, writes their texts, lets UpdateItem derive each look from selection and matching, and
 * then lays the visible ones out as a grid or a flow that sets the pane's height. With a
 * controller attached the selection lives there; without one the toggle states of the buttons are
 * the selection. A click goes through HandleClick to AddOrRemoveName, which updates the controller
 * and emits the signals. InitAfterAllGUILoaded has to run before any layout, because it records
 * the width and font height from which the scale is computed.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledComponent.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/PresetBrowser/SmartFilledController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace Velquin::JuceVelquinLib::BrowserViews {

using namespace DeclarativeUI;

namespace {

// Fully transparent white stands for "no colour given"; Or() replaces exactly this value with its
// fallback.
constexpr juce::uint32 kNoColour = 0x00FFFFFFu;
constexpr juce::uint32 kDefaultCursor = 0x66FFFFFFu;
constexpr juce::uint8 kObscuredAlpha = 0x66;
// The icons of "enable-icon": U+E900 before "Factory", U+E9C7 before "More".
constexpr char kFactoryGlyph[] = "\xEE\xA4\x80";
constexpr char kMoreGlyph[] = "\xEE\xA7\x87";
constexpr char kNameAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
constexpr std::int32_t kEditedNameLength = 16;

bool IsNoColour(juce::Colour colour)
{
    return colour.getARGB() == kNoColour;
}

juce::Colour Or(juce::Colour colour, juce::Colour fallback)
{
    return IsNoColour(colour) ? fallback : colour;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> pieces;
    // The check makes empty text an empty list, the counterpart of Join on no names, without
    // depending on how SplitString treats empty input.
    if (!text.empty())
        SplitString(text, pieces, ",", true);
    return pieces;
}

} // namespace

// ------------------------------------------------------------------------------------- attributes

SmartFilledComponent::SmartFilledAttributes
SmartFilledComponent::GetSmartFilledAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    namespace U = UIBuilderUtils;
    const XmlNode* style =
        U::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute), context.mPredefinedStyles,
                        context.mStringConstants);
    // A colour found neither on the node nor in its style becomes kNoColour, so later code can
    // tell it from a chosen colour and fall back.
    const auto colour = [&](const char* attribute) {
        const XmlAttribute* found = U::GetAttribute(attribute, node, style);
        return found ? AColour::GetColourFromAttribute(found, context) : juce::Colour(kNoColour);
    };
    const auto text = [&](const char* attribute) {
        return U::GetStringAttribute(attribute, node, style, "", context.mStringConstants);
    };
    const auto flag = [&](const char* attribute, bool fallback) {
        return U::GetBoolAttributeWithMax(attribute, node, style, fallback, context);
    };
    SmartFilledAttributes a;
    a.itemHeight = U::GetRequiredIntAttribute("item-h", node, style, context, name);
    // Zero, the default, selects the flow layout; 1 or more is the number of grid columns.
    a.elemByRow = U::GetOptionalIntAttribute("elem-by-row", node, style, 0, context);
    a.padding = U::GetOptionalIntAttribute("padding", node, style, 1, context);
    a.itemActive = colour("item-active-color");
    a.itemBackground = colour("item-bg-color");
    a.itemHover = colour("item-hover-color");
    a.itemDisabled = colour("item-disable-color");
    a.textHover = colour("text-color-hover");
    a.textActive = colour("text-color-active");
    a.titleText = colour("title-text-color");
    a.titleTextSelected = colour("title-text-selected-color");
    // Any other text, or none, leaves the mode that the attributes start with.
    const std::string mode = text("not-matching");
    if (mode == "show")
        a.notMatching = NotMatching::Show;
    else if (mode == "hide")
        a.notMatching = NotMatching::Hide;
    a.multipleSelection = flag("multiple-selection", true);
    a.multipleSelectionUsingCommand = flag("multiple-selection-using-command", true);
    a.enableIcon = flag("enable-icon", false);
    const std::string chars = text("nb-char-before-ellipsize");
    if (!chars.empty())
    {
        // Only digits pass, and at most six of them, so the value is 999999 at most and fits the
        // 32-bit field. "12a" and "-3" both throw.
        if (chars.find_first_not_of("0123456789") != std::string::npos || chars.size() > 6)
            throw CException("Attribute nb-char-before-ellipsize malformed " + chars, __FILE__, __LINE__);
        a.maxDisplayChars = static_cast<std::int32_t>(ParseNumber<double>(chars));
    }
    a.toggle.imageOn = text("item-bg-img-on");
    a.toggle.imageOff = text("item-bg-img-off");
    a.toggle.imageHoverOn = text("item-bg-img-on-hover");
    a.toggle.imageHoverOff = text("item-bg-img-off-hover");
    // A missing hover image falls back to the normal image of the same toggle state, so hovering
    // does not blank the button.
    if (a.toggle.imageHoverOn.empty())
        a.toggle.imageHoverOn = a.toggle.imageOn;
    if (a.toggle.imageHoverOff.empty())
        a.toggle.imageHoverOff = a.toggle.imageOff;
    a.toggle.imageDisabled = text("item-bg-img-disable");
    // These are copies of the colours read above. Code that changes an active colour later has to
    // update both places, as the SetTextColorActive slot does.
    a.toggle.textColourOn = a.textActive;
    a.toggle.textColourHover = a.textHover;
    a.toggle.backgroundColourOn = a.itemActive;
    a.toggle.hoverColourOn = a.itemHover;
    a.hasIcon = Button::WantsIcon(node, context) || U::GetAttribute("icon-text", node, style) != nullptr;
    if (a.hasIcon)
        a.icon = Button::GetIconAttribute(node, context);
    a.defaultSelected = text("default-selected");
    a.lastElement = U::GetOptionalDoubleAttribute("last-element", node, style, 0.0, context) > 0.0;
    a.lastElementName = text("last-element-name");
    return a;
}

SmartFilledComponent* SmartFilledComponent::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    return new SmartFilledComponent(name, GetSmartFilledAttributes(node, name, context));
}

SmartFilledComponent::SmartFilledComponent(const std::string& name, SmartFilledAttributes attributes)
    : SmartComponent(name)
    , mAttributes(std::move(attributes))
    , mDescribesLastElement(mAttributes.lastElement || !mAttributes.lastElementName.empty())
{
}

SmartFilledComponent::~SmartFilledComponent()
{
    // The controller outlives the editor: it must not keep reaching a gone pane.
    if (mController && mController->mView == this)
        mController->mView = nullptr;
    // The destructor body runs before the members are destroyed, so the buttons held by
    // mOwnedItems still exist here.
    for (FilterItem* item : mItems)
        item->RemoveListener(this);
}

// Runs work and logs what it throws, so that a failing click or slot does not break the caller.
// Nothing is rolled back: steps finished before the exception stay in effect. Only exceptions
// derived from std::exception are caught.
void SmartFilledComponent::Guarded(const char* what, const std::function<void()>& work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": ", what, " ignored: ", e.what());
    }
}

// ------------------------------------------------------------------------------------- content

void SmartFilledComponent::ConfigureItem(FilterItem& item) const
{
    const int height = static_cast<int>(ScaledItemHeight());
    // Starts as a square of at least one pixel; the layout gives the button its real width later.
    item.setSize(std::max(height, 1), std::max(height, 1));
    item.SetFont(ItemFont());
    item.SetForegroundColour(mTextColour);
    if (mAttributes.hasIcon)
        item.SetTextAttributes(mAttributes.icon);
    Button::SetToggleAttributes(&item, mAttributes.toggle);
    item.SetHoverColour(mAttributes.itemHover);
    // A positive length means SetEditRestrictions was called, so buttons created afterwards get
    // the same limits as the existing ones.
    if (mNameMaxLength > 0)
        item.SetEditRestrictions(mNameMaxLength, mNameCharacters);
}

juce::Font SmartFilledComponent::ItemFont() const
{
    // Without a recorded reference height the font is used unscaled. Afterwards the height follows
    // the pane: a reference of 14 at scale 1.5 gives 21.
    if (mReferenceFontHeight <= 0.0f)
        return GetEffectiveFont();
    return GetEffectiveFont().withHeight(mReferenceFontHeight * mScale);
}

// The pool of buttons only grows. Going from 10 names to 4 hides six buttons and keeps them for
// reuse, so mItems can be longer than mItemCount, and each loop has to choose which of the two
// bounds it means.
void SmartFilledComponent::SetItemCount(std::int32_t count)
{
    while (static_cast<std::int32_t>(mItems.size()) < count)
    {
        auto item = std::make_unique<FilterItem>(getName().toStdString() + " filters button " +
                                                 FormatNumber(static_cast<double>(mItems.size()), NumberFormat::kFixed, 0));
        item->SetShape({mJustification, mRoundedCornerSize, mCornerFlags, mBorderOn, mBorderColour,
                        mBorderThickness});
        ConfigureItem(*item);
        // Each button gets its own copies; mItemDrawables stays as the template for buttons
        // created later.
        for (const std::unique_ptr<IDrawable>& drawable : mItemDrawables)
            item->AddDrawable(CopyDrawable(drawable.get()));
        item->UpdateAfterChildrenLoading();
        item->AddListener(this);
        addChildComponent(*item);
        // mItems holds plain pointers for access while mOwnedItems owns the buttons; both grow
        // together.
        mItems.push_back(item.get());
        mOwnedItems.push_back(std::move(item));
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(mItems.size()); ++i)
        mItems[static_cast<std::size_t>(i)]->setVisible(i < count);
    mItemCount = count;
    EmitIsEmpty();
}

void SmartFilledComponent::EmitIsEmpty()
{
    // Counts buttons in use, not visible ones: a pane whose values are all hidden as not matching
    // still reports 0, and the additional last element counts as content.
    mIsEmpty(mItemCount == 0 ? 1 : 0);
}

void SmartFilledComponent::SetItemText(std::int32_t index, const std::string& text)
{
    // The bound is the size of the pool, so a hidden spare button is accepted too.
    if (index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        throw std::out_of_range("SmartFilledComponent: index out of range");
    FilterItem& item = *mItems[static_cast<std::size_t>(index)];
    item.SetFullText(text, mAttributes.maxDisplayChars);
    item.SetEditable(text == GetAddItemText());
    // A reused button may still carry the glyph and left alignment that UpdateItem gave to
    // "Factory" or "More". Both are reset before UpdateItem decides again for the new text.
    item.SetIconText(std::string());
    item.SetJustification(mJustification);
    UpdateItem(index);
}

void SmartFilledComponent::SetContent(const std::vector<std::string>& names, bool trackChanges,
                                      bool clearPendingChanges)
{
    // Works on a copy, because the caller may pass the controller's own value list and the
    // additional last element must not end up in it.
    std::vector<std::string> list = names;
    if (mAttributes.lastElement)
        list.push_back(mAttributes.lastElementName);
    SetItemCount(static_cast<std::int32_t>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i)
        SetItemText(static_cast<std::int32_t>(i), list[i]);
    NotifyTitleColour();
    // Follows the texts, since flow widths are measured from them and the layout skips buttons
    // that UpdateItem has hidden.
    UpdateChildrenBounds();
    mTrackChanges = trackChanges;
    if (clearPendingChanges)
        mPendingChanges.clear();
    if (IsSignalCreated(BuiltInSignal::ComponentChanged))
    {
        // The set sorts the names and drops duplicates; only names that are both selected and
        // visible are sent.
        std::set<std::string> shown;
        for (std::int32_t i = 0; i < mItemCount; ++i)
        {
            const FilterItem& item = *mItems[static_cast<std::size_t>(i)];
            if (item.isVisible() && IsSelected(item.GetFullText()))
                shown.insert(item.GetFullText());
        }
        Emit(BuiltInSignal::ComponentChanged, Join({shown.begin(), shown.end()}));
    }
}

void SmartFilledComponent::SetContent(const std::vector<std::string>& values, const std::set<std::string>* selected,
                                      bool keepScroll)
{
    // A refresh leaves a scrolled pane where the user left it; new content starts at the top.
    juce::Viewport* viewport = findParentComponentOfClass<juce::Viewport>();
    // Read before the content changes, because the new layout resizes the pane and can move the
    // view.
    const juce::Point<int> position = viewport ? viewport->getViewPosition() : juce::Point<int>();
    SetContent(values, false, true);
    // With a controller, IsSelected reads the controller's selection, so the passed set is
    // ignored.
    if (selected && !mController)
        SetSelectedNames({selected->begin(), selected->end()}, false);
    if (viewport)
        viewport->setViewPosition(keepScroll ? position : juce::Point<int>());
}

bool SmartFilledComponent::IsSelected(const std::string& name) const
{
    if (mController)
        return mController->mSelected.count(name) != 0;
    const std::vector<std::string> names = GetSelectedNames();
    // The binary search is valid because GetSelectedNames copies its result out of a std::set and
    // so returns it sorted.
    return std::binary_search(names.begin(), names.end(), name);
}

bool SmartFilledComponent::IsMatching(const std::string& name) const
{
    // Without a controller every name matches, so no button is dimmed or hidden for not matching.
    return !mController || mController->mMatching.count(name) != 0;
}

// Recomputes toggle state, enablement, visibility and colours of one button from its text, the
// selection, the matching set and the keyboard position. The text must be set first, as everything
// is looked up by name. It does not move buttons, so a caller that changes visibility has to lay
// out again.
void SmartFilledComponent::UpdateItem(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        throw std::out_of_range("SmartFilledComponent: index out of range");
    FilterItem& item = *mItems[static_cast<std::size_t>(index)];
    // The flag is set for the length of this call and restored on every way out, exceptions
    // included.
    const juce::ScopedValueSetter<bool> updating(mUpdatingItem, true);
    const std::string text = item.GetFullText();
    bool selected = IsSelected(text);
    const bool matching = IsMatching(text);
    const bool inUse = index < mItemCount;
    const bool atCursor = mController && mController->mCurrentIndex == index;
    const juce::Colour cursor = Or(mAttributes.itemHover, juce::Colour(kDefaultCursor));
    FilterItem::Look look;
    look.backgroundOff = mAttributes.itemBackground;
    look.backgroundOn = mAttributes.itemActive;
    look.backgroundDisabled = mAttributes.itemDisabled;
    look.textOff = mTextColour;
    look.textOn = Or(mAttributes.textActive, mTextColour);
    look.cursor = atCursor ? cursor : juce::Colour(kNoColour);
    bool visible = inUse;
    switch (mAttributes.notMatching)
    {
    case NotMatching::Show:
        item.SetToggleState(selected, false);
        item.setEnabled(true);
        break;
    case NotMatching::Obscure:
        item.SetToggleState(selected, false);
        // A selected value that no longer matches keeps its full colour and stays enabled, so the
        // user can still switch it off. Other non-matching values are drawn at alpha 0x66, 40
        // percent.
        if (!matching && !selected)
            look.textOff = mTextColour.withAlpha(kObscuredAlpha);
        item.setEnabled(matching || selected);
        break;
    case NotMatching::Hide:
        // A matching button follows the selection too: left alone, a value deselected through another
        // click would stay lit.
        visible = inUse && matching;
        // Only the button goes dark; the controller's selection is not touched, so the value
        // lights up again once it matches.
        selected = selected && matching;
        item.SetToggleState(selected, false);
        break;
    }
    // Greying out a pane leaves just its lit buttons in the Obscure and Hide modes. The toggle
    // state is read here because the switch above has settled it.
    if (mAttributes.notMatching != NotMatching::Show && mGreyedOut && !item.GetToggleState())
        visible = false;
    item.setVisible(visible);
    item.SetLook(look);
    if (mAttributes.enableIcon)
    {
        const std::string glyph = text == "Factory" ? kFactoryGlyph : text == "More" ? kMoreGlyph : "";
        item.SetIconText(glyph);
        if (!glyph.empty())
            item.SetJustification(juce::Justification::centredLeft);
    }
    // Receives the selected flag as adjusted by the Hide mode, so decorations agree with the
    // toggle state.
    DecorateItem(item, text, selected, matching);
    item.repaint();
}

std::vector<std::string> SmartFilledComponent::GetSelectedNames() const
{
    std::set<std::string> names;
    if (mController)
    {
        const std::vector<std::string> selected = mController->GetSelectedItems();
        names.insert(selected.begin(), selected.end());
    }
    else
    {
        for (std::size_t i = 0; i < mItems.size(); ++i)
        {
            const FilterItem& item = *mItems[i];
            const bool lastElement = mAttributes.lastElement && item.GetFullText() == mAttributes.lastElementName;
            // The add entry and the additional last element are commands, not values, so they are
            // left out even when lit.
            if (item.GetToggleState() && item.GetFullText() != GetAddItemText() && !lastElement)
                names.insert(item.GetFullText());
        }
    }
    return {names.begin(), names.end()};
}

std::string SmartFilledComponent::JoinedSelection() const
{
    return Join(GetSelectedNames());
}

std::vector<std::string> SmartFilledComponent::GetButtonTexts() const
{
    std::vector<std::string> texts;
    for (const FilterItem* item : mItems)
        texts.push_back(item->GetFullText());
    return texts;
}

bool SmartFilledComponent::IsValueButtonDisabled(const std::string& name) const
{
    // A button counts as disabled when the whole pane is. A name that no button shows gives false.
    return std::any_of(mItems.begin(), mItems.end(), [&](const FilterItem* item) {
        return item->GetFullText() == name && (!item->isEnabled() || !isEnabled());
    });
}

void SmartFilledComponent::SetSelectedNames(const std::vector<std::string>& names, bool notify)
{
    const std::set<std::string> wanted(names.begin(), names.end());
    // Changes the toggle states only and leaves the controller alone. Names that no button carries
    // are dropped, and buttons not named are switched off.
    for (FilterItem* item : mItems)
        item->SetToggleState(wanted.count(item->GetFullText()) != 0, false);
    if (notify && mHasSelectedNames)
        mSelectedNames(JoinedSelection());
}

void SmartFilledComponent::AddOrRemoveName(bool selected, const std::string& name, bool keepOthers, bool notify)
{
    if (name.empty() || name == GetAddItemText())
        return;
    if (mTrackChanges)
    {
        // Keeps one entry per name with its latest state: selecting and then deselecting "Bass"
        // leaves the single entry ("Bass", false).
        auto found = std::find_if(mPendingChanges.begin(), mPendingChanges.end(),
                                  [&](const auto& change) { return change.first == name; });
        if (found != mPendingChanges.end())
            found->second = selected;
        else
            mPendingChanges.emplace_back(name, selected);
    }
    // Toggling in the controller can lead to this pane being deleted, so the checker is consulted
    // before any member is touched again.
    const juce::Component::BailOutChecker alive(this);
    if (mController)
        mController->ToggleItem(name, keepOthers, true, true);
    if (alive.shouldBailOut())
        return;
    if (notify && mHasAddOrRemoveNames)
        mAddOrRemoveNames(name, selected ? 1 : 0);
    // Sent whatever notify says, unlike AddOrRemoveNames, and after the controller has changed, so
    // the joined text is the new selection.
    if (mHasSelectedNames)
        mSelectedNames(JoinedSelection());
}

void SmartFilledComponent::SetEditRestrictions()
{
    // Stored for buttons that ConfigureItem sets up later, then applied to those that already
    // exist.
    mNameCharacters = kNameAlphabet;
    mNameMaxLength = kEditedNameLength;
    for (FilterItem* item : mItems)
        item->SetEditRestrictions(mNameMaxLength, mNameCharacters);
}

juce::Colour SmartFilledComponent::GetTitleColour() const
{
    if (GetSelectedNames().empty())
        return Or(mAttributes.titleText, mTextColour);
    return Or(mAttributes.titleTextSelected, mAttributes.textActive);
}

void SmartFilledComponent::NotifyTitleColour()
{
    if (mHasUpdateListenersColor)
        mUpdateListenersColor(GetTitleColour().toDisplayString(true).toStdString());
}

void SmartFilledComponent::SetGreyedOut(bool greyedOut)
{
    // Visibility is updated before the layout, which places visible buttons only. Before
    // initialisation there is no reference width yet, so the layout is left to
    // InitAfterAllGUILoaded.
    mGreyedOut = greyedOut;
    for (std::int32_t i = 0; i < mItemCount; ++i)
        UpdateItem(i);
    if (mInitialised)
        Relayout();
    repaint();
}

void SmartFilledComponent::SetParentVisible(bool visible)
{
    if (juce::Component* parent = getParentComponent())
        parent->setVisible(visible);
}

bool SmartFilledComponent::GetItemY(std::int32_t valueIndex, std::int32_t& y) const
{
    // On failure y is left untouched; on success it is relative to the top of the pane.
    if (valueIndex < 0 || valueIndex >= mItemCount)
        return false;
    y = mItems[static_cast<std::size_t>(valueIndex)]->getY();
    return true;
}

void SmartFilledComponent::SetFilterController(SmartFilledController* controller)
{
    // The pane does not own the controller. Existing buttons keep their look until the next
    // SetContent or UpdateItem.
    mController = controller;
}

void SmartFilledComponent::CommitNewName(const std::string& text)
{
    if (mController)
    {
        // The name has to be selected, listed and matching before SetContent runs, since
        // UpdateItem looks all of that up in the controller. Marking every value as matching keeps
        // the new one from being dimmed or hidden.
        mController->mSelected.insert(text);
        mController->mValues.push_back(text);
        mController->SetMatching(mController->mValues);
        SetContent(mController->mValues, false, true);
        return;
    }
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < mItemCount; ++i)
        texts.push_back(mItems[static_cast<std::size_t>(i)]->GetFullText());
    // Here the last button carries the newly typed name. "Bass", "Lead", "Pad" gets a fresh add
    // entry behind it; "Bass", "Lead", "Bass" repeats an earlier name, so the last text turns back
    // into the add entry.
    if (!texts.empty() && texts.back() != GetAddItemText())
    {
        if (std::find(texts.begin(), texts.end() - 1, text) != texts.end() - 1)
            texts.back() = GetAddItemText();
        else
            texts.push_back(GetAddItemText());
    }
    SetContent(texts, false, true);
}

// ------------------------------------------------------------------------------------- clicks

void SmartFilledComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("click", [&] { HandleClick(component); });
}

void SmartFilledComponent::HandleClick(SmartComponent* component)
{
    // The additional element is recognised by its position as the last button in use. It emits its
    // own signal and never enters the selection.
    if (mAttributes.lastElement && mItemCount > 0 && component == mItems[static_cast<std::size_t>(mItemCount - 1)])
    {
        mLastAdditionalElementClicked();
        return;
    }
    auto* item = dynamic_cast<FilterItem*>(component);
    if (!item)
        return;
    const bool ctrl = juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown();
    // Other values are kept only if the pane allows it, the attribute permits it and Ctrl is down
    // at this moment; otherwise the click replaces them.
    const bool keepOthers = mCtrlKeepsOthers && mAttributes.multipleSelectionUsingCommand && ctrl;
    AddOrRemoveName(item->GetToggleState(), item->GetFullText(), keepOthers, true);
}

void SmartFilledComponent::onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent& event)
{
    Guarded("double click", [&] {
        // Listeners receive the pane as the source, not the button that was hit.
        NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentDoubleClicked(this, event); });
    });
}

// ------------------------------------------------------------------------------------- layout

std::int32_t SmartFilledComponent::Relayout()
{
    // Resizing the pane below can come back into UpdateChildrenBounds, which returns at once while
    // this flag is set.
    const juce::ScopedValueSetter<bool> laying(mLayingOut, true);
    const std::int32_t rows = mAttributes.elemByRow >= 1 ? LayoutGrid(mAttributes.elemByRow) : LayoutFlow();
    // Three rows of 20 with padding 2 at scale 1.5 give (2 * 4 + 60) * 1.5 = 102 pixels. With no
    // rows the height is just the scale cut to an integer, 1 at the reference size.
    const float height = rows > 0 ? (static_cast<float>(mAttributes.padding) * static_cast<float>(rows + 1) +
                                     static_cast<float>(rows * mAttributes.itemHeight)) *
                                        mScale
                                  : mScale;
    setSize(getWidth(), static_cast<int>(height));
    mReorganized();
    return rows;
}

std::int32_t SmartFilledComponent::LayoutGrid(std::int32_t columns)
{
    const float gap = std::max(static_cast<float>(mAttributes.padding) * mScale, 1.0f);
    const int paneWidth = getWidth();
    // A pane of 300 with 3 columns and a gap of 4 gives 292 / 3, cut to 97. The 9 pixels left over
    // become two spacings of 4.5, so the columns start at 0, 101 and 203 and the last one ends
    // exactly at 300.
    const int width = static_cast<int>((static_cast<float>(paneWidth) - static_cast<float>(columns - 1) * gap) /
                                       static_cast<float>(columns));
    // A single column has no space between columns to divide by; the gap then serves as the
    // distance between rows.
    const float spacing = columns == 1 ? gap
                                       : static_cast<float>(paneWidth - columns * width) /
                                             static_cast<float>(columns - 1);
    const float height = ScaledItemHeight();
    std::int32_t placed = 0;
    for (std::int32_t i = 0; i < mItemCount; ++i)
    {
        FilterItem& item = *mItems[static_cast<std::size_t>(i)];
        if (!item.isVisible())
            continue;
        // Positions come from the number of buttons placed, not from the index, so hidden buttons
        // leave no holes.
        const std::int32_t c = placed % columns;
        const std::int32_t r = placed / columns;
        item.setBounds(static_cast<int>((static_cast<float>(width) + spacing) * static_cast<float>(c)),
                       static_cast<int>(static_cast<float>(r) * height + static_cast<float>(r) * spacing), width,
                       static_cast<int>(height));
        item.SetFont(item.GetFont().withHeight(ItemFont().getHeight()));
        PlaceItemHook(i);
        ++placed;
    }
    // Rounds up: 7 buttons in 3 columns need 9 / 3 = 3 rows, and no buttons need 0.
    return (placed + columns - 1) / columns;
}

std::int32_t SmartFilledComponent::LayoutFlow()
{
    const float gap = std::max(static_cast<float>(mAttributes.padding) * mScale, 1.0f);
    const int h = static_cast<int>(ScaledItemHeight());
    const int paneWidth = getWidth();
    float x = 0.0f;
    std::int32_t row = 0;
    std::int32_t rows = 1;
    bool anyInRow = false;
    for (std::int32_t i = 0; i < mItemCount; ++i)
    {
        FilterItem& item = *mItems[static_cast<std::size_t>(i)];
        item.setSize(item.getWidth(), h);
        if (item.GetStoredText().empty())
            continue;
        const juce::Font font = item.GetEffectiveFont();
        int w = static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(item.GetStoredText().c_str())))) +
                10;
        if (GetRoundedCornerSizePixels() > 0.0f)
            w += static_cast<int>(GetRoundedCornerSizePixels());
        const Button::TextAttribute& icon = item.GetIcon();
        if (icon.isIcon && !icon.iconText.empty() && icon.iconFont.getHeight() > 0.0f && !icon.verticalIcon)
            w += static_cast<int>(icon.iconFont.getStringWidthFloat(juce::String::fromUTF8(icon.iconText.c_str()))) +
                 18;
        // The add entry keeps its present width if that is larger than its text needs.
        if (item.GetFullText() == GetAddItemText())
            w = std::max(w, item.getWidth());
        if (!item.isVisible())
            continue;
        const int width = std::max(w, 2 * h);
        // The gap behind the button counts as well. In a pane of 100 with a gap of 4, a 50 wide
        // button moves x to 54; a 40 wide one then fits (98) and a 45 wide one wraps (103). A
        // button wider than the pane stays on its row when it is the first there, so no empty row
        // appears.
        if (x + static_cast<float>(width) + gap > static_cast<float>(paneWidth) && anyInRow)
        {
            ++rows;
            ++row;
            x = 0.0f;
            anyInRow = false;
        }
        item.setBounds(static_cast<int>(x), static_cast<int>((static_cast<float>(h) + gap) * static_cast<float>(row)),
                       width, h);
        item.SetFont(item.GetFont().withHeight(ItemFont().getHeight()));
        PlaceItemHook(i);
        x += static_cast<float>(static_cast<int>(static_cast<float>(width) + gap));
        anyInRow = true;
    }
    // Zero tells Relayout that nothing was placed, and the pane then collapses.
    return rows == 1 && !anyInRow ? 0 : rows;
}

void SmartFilledComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mInitialised || mLayingOut || mReferenceWidth <= 0.0f)
        return;
    // The scale follows the width alone: a pane loaded at 400 and now 600 wide has scale 1.5.
    mScale = static_cast<float>(getWidth()) / mReferenceWidth;
    const int height = static_cast<int>(ScaledItemHeight());
    for (FilterItem* item : mItems)
    {
        // Buttons go back to squares so that widths from the former layout do not linger. A lit
        // add entry keeps its width, which LayoutFlow then uses as a minimum.
        if (item->GetFullText() != GetAddItemText() || !item->GetToggleState())
            item->setSize(height, height);
        else
            item->setSize(item->getWidth(), height);
        item->UpdateTextLayout();
    }
    Relayout();
}

void SmartFilledComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The drawables declared inside the pane decorate each button; in a grid, their geometry was written for
    // one cell.
    mItemDrawables = TakeExtraDrawables();
    if (mAttributes.elemByRow < 1 || getWidth() <= 0 || getHeight() <= 0)
        return;
    const float columns = static_cast<float>(mAttributes.elemByRow);
    const int cellWidth = static_cast<int>(
        (static_cast<float>(getWidth()) - (columns - 1.0f) * static_cast<float>(mAttributes.padding) * mScale) / columns);
    const int cellHeight = mAttributes.itemHeight;
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    const float paneWidth = static_cast<float>(getWidth());
    const float paneHeight = static_cast<float>(getHeight());
    for (const std::unique_ptr<IDrawable>& drawable : mItemDrawables)
    {
        auto* placed = dynamic_cast<ADrawable*>(drawable.get());
        if (!placed)
            continue;
        const auto pixels = [](float relative, float size) { return static_cast<std::int32_t>(std::lround(relative * size)); };
        const std::int32_t x = pixels(placed->GetRelX(), paneWidth);
        const std::int32_t y = pixels(placed->GetRelY(), paneHeight);
        // A relative size of 1 means the whole cell; any other value is a share of the pane turned
        // into pixels. With a pane 300 wide and a cell of 97, 1.0 becomes 97 and 0.1 becomes 30.
        const std::int32_t w = placed->GetRelWidth() == 1.0f ? cellWidth : pixels(placed->GetRelWidth(), paneWidth);
        const std::int32_t h = placed->GetRelHeight() == 1.0f ? cellHeight : pixels(placed->GetRelHeight(), paneHeight);
        placed->SetParentSize(cellWidth, cellHeight);
        placed->SetRelBounds(x, y, w, h);
    }
}

void SmartFilledComponent::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    // This looks at the direct children by component ID; the search below covers the whole tree by
    // component name.
    juce::Component* found = root ? root->findChildWithID("MessagePopup") : nullptr;
    if (!found && root)
    {
        // Depth-first by component name, as every browser view looks its collaborators up.
        std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& c) -> juce::Component* {
            for (juce::Component* child : c.getChildren())
            {
                if (child->getName() == "MessagePopup")
                    return child;
                if (juce::Component* deeper = find(*child))
                    return deeper;
            }
            return nullptr;
        };
        found = find(*root);
    }
    mMessagePopup = dynamic_cast<MessagePopup*>(found);
    // Also reached when a component of that name has another type. The exception leaves
    // mInitialised false, so the pane does no layout.
    if (!mMessagePopup)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    // The width at this moment defines scale 1, so it must be taken before UpdateChildrenBounds
    // divides by it.
    mReferenceWidth = static_cast<float>(getWidth());
    if (mReferenceFontHeight <= 0.0f)
        mReferenceFontHeight = GetEffectiveFont().getHeight();
    mInitialised = true;
    // Applied before SelectedNames is emitted, so that listeners' first value already includes the
    // default.
    if (!mAttributes.defaultSelected.empty() && mController)
        mController->SetSelectedItems({mAttributes.defaultSelected}, true);
    if (mHasSelectedNames)
        mSelectedNames(JoinedSelection());
    UpdateChildrenBounds();
    EmitIsEmpty();
}

// ------------------------------------------------------------------------------------- signals and slots

bool SmartFilledComponent::CreateSignal(const std::string& name)
{
    if (name == "UpdateListenersColor")
    {
        RegisterSignal<void(const std::string&)>(name, &mUpdateListenersColor);
        // The flag lets NotifyTitleColour skip working out the colour when the signal was never
        // created; the AddOrRemoveNames and SelectedNames flags serve the same purpose.
        mHasUpdateListenersColor = true;
        return true;
    }
    if (name == "IsEmpty")
    {
        RegisterSignal<void(int)>(name, &mIsEmpty);
        return true;
    }
    if (name == "Reorganized")
    {
        RegisterSignal<void()>(name, &mReorganized);
        return true;
    }
    if (name == "LastAdditionalElementClicked")
    {
        RegisterSignal<void()>(name, &mLastAdditionalElementClicked);
        return true;
    }
    if (name == "AddOrRemoveNames")
    {
        RegisterSignal<void(const std::string&, int)>(name, &mAddOrRemoveNames);
        mHasAddOrRemoveNames = true;
        return true;
    }
    if (name == "SelectedNames")
    {
        RegisterSignal<void(const std::string&)>(name, &mSelectedNames);
        mHasSelectedNames = true;
        return true;
    }
    return SmartComponent::CreateSignal(name);
}

bool SmartFilledComponent::CreateSlot(const std::string& name)
{
    if (name == "FillWithNames")
    {
        RegisterSlot<void(const std::string&)>(name, [this](const std::string& text) {
            Guarded("FillWithNames", [&] {
                const std::vector<std::string> names = Split(text);
                // The buttons need their new texts before the selection is set by name.
                // "Bass,Lead" ends as two buttons, both lit.
                SetContent(names, false, true);
                SetSelectedNames(names, false);
            });
        });
        return true;
    }
    if (name == "SelectedNames")
    {
        RegisterSlot<void(const std::string&)>(name, [this](const std::string& text) {
            // With notify false the signal of the same name is not emitted in reply, so two
            // connected panes do not answer each other endlessly.
            Guarded("SelectedNames", [&] { SetSelectedNames(Split(text), false); });
        });
        return true;
    }
    if (name == "ClearSelection")
    {
        RegisterSlot<void()>(name, [this] {
            Guarded("ClearSelection", [&] {
                if (mController)
                {
                    mController->ClearSelection(false);
                    SetContent(mController->mValues, false, true);
                    return;
                }
                // Without a controller the toggles are the selection, so they are cleared first;
                // UpdateItem would otherwise read the old state back and keep the buttons lit.
                SetSelectedNames({}, false);
                for (std::int32_t i = 0; i < mItemCount; ++i)
                    UpdateItem(i);
            });
        });
        return true;
    }
    if (name == "SetTextColorActive")
    {
        RegisterSlot<void(const std::string&)>(name, [this](const std::string& text) {
            Guarded("SetTextColorActive", [&] {
                const juce::Colour colour = ParseHexColour(text);
                // The colour is held in three places: the look of existing buttons, the title, and
                // the toggle attributes given to buttons created later.
                mAttributes.textActive = colour;
                mAttributes.titleTextSelected = colour;
                mAttributes.toggle.textColourOn = colour;
                // Covers the spare buttons too; they stay hidden, because UpdateItem shows only
                // indices below mItemCount.
                for (std::int32_t i = 0; i < static_cast<std::int32_t>(mItems.size()); ++i)
                    UpdateItem(i);
                NotifyTitleColour();
                repaint();
            });
        });
        return true;
    }
    return SmartComponent::CreateSlot(name);
}

} // namespace Velquin::JuceVelquinLib::BrowserViews

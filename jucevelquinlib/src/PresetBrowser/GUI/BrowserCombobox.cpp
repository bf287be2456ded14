/*
 * Offers a name to type or to pick from a popup menu, and reports either one to the listeners
 * under the combobox's own identity. Loading the children fills the two child pointers; until then
 * they are null and reading the text gives an empty string. A click on the button reads the list,
 * shows the menu and passes the answer on, which sets the text and asks the text box to announce a
 * finished edit. The item list and the selected index are shared with the port the info viewer
 * uses, so the list can change while a menu is open.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib::BrowserViews {

using namespace DeclarativeUI;

namespace {

// Matches a part anywhere in the name and minds case: "bank_text" holds "text", "bankText" does
// not.
bool NameHolds(const SmartComponent& child, const char* part)
{
    return child.getName().toStdString().find(part) != std::string::npos;
}

} // namespace

BrowserCombobox::BrowserCombobox(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name)
    , mPresetManager(presetManager)
{
    // Checked before any slot is registered; the exception leaves no half-made combobox, and
    // Create then returns nothing.
    if (!CanReachBrowserController(presetManager))
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // Both slots act only on a change of state. Without the mNarrowed test, two "SetEllipsis"
    // calls in a row would take the button's width off the text box twice.
    RegisterSlot<void()>("SetEllipsis", [this] {
        if (!mNarrowed && mEditBox && mEditBox->GetEllipsize())
            Narrow(true);
    });
    RegisterSlot<void()>("SetNoEllipsis", [this] {
        if (mNarrowed && mEditBox && mEditBox->GetEllipsize())
            Narrow(false);
    });
}

BrowserCombobox::~BrowserCombobox()
{
    // Both children hold this object as a listener. It is withdrawn before the base class parts
    // are destroyed, so that no child calls an object that is gone.
    if (mEditBox)
        mEditBox->RemoveListener(this);
    if (mButton)
        mButton->RemoveListener(this);
}

BrowserCombobox* BrowserCombobox::Create(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                         IPresetManager* presetManager)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // Owned here until the last line, so an exception from the attribute check frees it; after
    // release() the caller owns it.
    auto combobox = std::make_unique<BrowserCombobox>(name, presetManager);
    const XmlAttribute* type = UIBuilderUtils::GetAttribute("item-type", node, style);
    CheckRequiredAttribute(type, __FILE__, __LINE__, "item-type", name);
    // Copied by its length, so the value needs no terminating zero.
    const std::string text(type->value(), type->value_size());
    // The comparison is exact: "types" gives None, for which ReadItems returns no names.
    combobox->mItemType = text == "Types" ? ItemType::Types : text == "Packs" ? ItemType::Packs : ItemType::None;
    return combobox.release();
}

// Needs mEditBox, which both slots test first. With a height of 20 and a text box 180 wide,
// narrowing gives 160 and widening gives 180 again; the button becomes 20 wide, a square in a row
// of that height.
void BrowserCombobox::Narrow(bool narrow)
{
    mNarrowed = narrow;
    const int delta = narrow ? -getHeight() : getHeight();
    mEditBox->setSize(mEditBox->getWidth() + delta, mEditBox->getHeight());
    if (mButton)
        mButton->setSize(getHeight(), mButton->getHeight());
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
    {
        SmartComponent* child = GetOwnedChild(i);
        // "text" is tested first, so a child whose name holds both parts must be a text box. A
        // child matching neither is passed over, and a missing child raises no error: its pointer
        // stays null.
        if (NameHolds(*child, "text"))
        {
            mEditBox = dynamic_cast<JuceVelquinLib::TextBox*>(child);
            if (!mEditBox)
                throw std::runtime_error("TextBox is nullptr");
            mEditBox->SetInputRestrictions(0, JuceVelquinLib::TextBox::kLimitedCharacters);
            mEditBox->setWantsKeyboardFocus(false);
            mEditBox->setEnabled(true);
            mEditBox->AddListener(this);
        }
        else if (NameHolds(*child, "button"))
        {
            mButton = dynamic_cast<Button*>(child);
            if (!mButton)
                throw std::runtime_error("button is nullptr");
            mButton->AddListener(this);
        }
    }
}

std::string BrowserCombobox::GetEditedText() const
{
    return mEditBox ? mEditBox->GetText() : std::string();
}

// Unlike a menu pick, this does not call NotifyEditFinished.
void BrowserCombobox::SetEditedText(const std::string& text)
{
    if (!mEditBox)
        return;
    mEditBox->SetTextAndResetCaret(text);
    mEditBox->repaint();
}

void BrowserCombobox::CommitPendingEdit()
{
    // Passing true also counts focus held by a component inside the editor.
    if (!mEditBox || !mEditBox->GetEditor().hasKeyboardFocus(true))
        return;
    mEditBox->CommitEditorText();
    mEditBox->SetEditMode(false);
}

// A missing controller gives an empty list here, where the constructor throws.
std::vector<std::string> BrowserCombobox::ReadItems() const
{
    PresetBrowserController* browser = PeekBrowserController(mPresetManager);
    if (browser == nullptr)
        return {};
    switch (mItemType)
    {
    case ItemType::Types: return browser->GetTypeNames(mCategory);
    case ItemType::Packs:
        return browser->GetPackNames(mPresetManager && mPresetManager->IsSoundDesignModeOn() ? 2 : 1);
    case ItemType::None: break;
    }
    return {};
}

juce::PopupMenu BrowserCombobox::BuildMenu() const
{
    juce::PopupMenu menu;
    const std::string text = GetEditedText();
    // Ids start at 1 because JUCE reports a dismissed menu as 0. Text that equals no item leaves
    // the menu without a tick.
    for (std::size_t i = 0; i < mItems.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(mItems[i].c_str()), true, mItems[i] == text);
    return menu;
}

void BrowserCombobox::OpenMenu()
{
    // Must come before BuildMenu, which reads mItems.
    mItems = ReadItems();
    auto request = std::make_unique<MenuRequest>();
    request->menu = BuildMenu();
    request->targetArea = getScreenBounds();
    if (mButton)
        mButton->SetToggleState(true, false);
    // The answer's id counts in the list as shown, while the port's SetItems may replace mItems
    // before it arrives; hence the copy.
    const std::vector<std::string> shown = mItems;
    AsyncPopups::ShowMenu(*this, std::move(request), [this, shown](int id) {
        // Released before the answer is judged, so a rejected answer does not leave the button
        // down.
        if (mButton)
            mButton->SetToggleState(false, false);
        HandleMenuAnswer(id, shown);
    });
}

void BrowserCombobox::HandleMenuAnswer(int id, const std::vector<std::string>& shown)
{
    // With three names shown, ids 1 to 3 pass; 0 and 4 change nothing.
    if (id < 1 || static_cast<std::size_t>(id) > shown.size())
        return;
    // Id 2 means index 1. If {A, B} was shown and mItems is now {A, C}, entry 1 differs and the
    // pick is dropped.
    const std::size_t index = static_cast<std::size_t>(id - 1);
    // The lists may have been refreshed while the menu was open: only a name still listed is taken.
    if (index >= mItems.size() || mItems[index] != shown[index])
    {
        VLOG(LogChannel::kGui, CLog::kWarning, getName().toStdString(), ": menu answer ", id, " no longer listed");
        return;
    }
    // Set before the edit is announced, so a listener asking for the current index gets the new
    // one.
    mSelectedIndex = static_cast<std::int32_t>(index);
    if (!mEditBox)
        return;
    mEditBox->SetTextAndResetCaret(mItems[index]);
    mEditBox->NotifyEditFinished(true);
}

void BrowserCombobox::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    try
    {
        // Handling the mouse event can delete this component, so no member is touched afterwards
        // until the checker has been asked.
        const juce::Component::BailOutChecker alive(this);
        mouseUp(event.getEventRelativeTo(this));
        if (alive.shouldBailOut())
            return;
        // The null test matters when there is no button: a null component would otherwise equal
        // mButton and open the menu.
        if (component == mButton && mButton)
            OpenMenu();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": click ignored: ", e.what());
    }
}

void BrowserCombobox::onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent& event)
{
    // The sender becomes this combobox, so listeners never see the inner child.
    NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentDoubleClicked(this, event); });
}

void BrowserCombobox::onSmartComponentEditFinished(SmartComponent*, bool validated)
{
    NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentEditFinished(this, validated); });
}

void BrowserCombobox::enablementChanged()
{
    if (mEditBox)
    {
        const bool enabled = isEnabled();
        const bool ellipsize = mEditBox->GetEllipsize();
        if (!enabled)
        {
            mEditBox->setEnabled(false);
            mEditBox->SetEditMode(false);
            if (mButton)
            {
                mButton->setEnabled(false);
                mButton->setVisible(false);
            }
            // An ellipsizing text box takes over the hidden button's place: at a height of 20 it
            // goes from 160 to 180 wide, and enabling takes the 20 off again.
            if (ellipsize)
                mEditBox->setSize(mEditBox->getWidth() + getHeight(), mEditBox->getHeight());
        }
        else
        {
            mEditBox->setEnabled(true);
            mEditBox->ApplyEditColours(true);
            if (mButton)
            {
                mButton->setEnabled(true);
                mButton->setVisible(true);
            }
            if (ellipsize)
                mEditBox->setSize(mEditBox->getWidth() - getHeight(), mEditBox->getHeight());
        }
        if (ellipsize)
        {
            if (mButton)
                mButton->setSize(getHeight(), mButton->getHeight());
            // Taken from the text box itself, because the width was changed here without going
            // through Narrow; the two slots decide by this flag.
            mNarrowed = mEditBox->IsEllipsized();
        }
    }
    SmartComponent::enablementChanged();
}

} // namespace Velquin::JuceVelquinLib::BrowserViews

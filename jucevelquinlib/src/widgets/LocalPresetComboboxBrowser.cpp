/*
 * Shows the current preset name of one target and opens a popup menu to load, save or delete
 * presets through the LocalPresetManager. A press builds the menu, and its result comes back later
 * to HandleMenuResult, which loads directly or passes on to the save popup or the message popup.
 * Presets are addressed by one index that counts the factory list first and the user list after
 * it; -1 means no selection. The manager must be linked before InitAfterAllGUILoaded, which finds
 * the popups by name. The controlled variant takes its target from a discrete parameter.
 */
#include "jucevelquinlib/src/widgets/LocalPresetComboboxBrowser.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSavePopupName[] = "LocalPresetSavePopup";
constexpr char kNameEditorName[] = "Save LocalPreset Name Editor";
constexpr char kOkButtonName[] = "LocalPreset Save Buttons Ok";
constexpr char kCancelButtonName[] = "LocalPreset Save Buttons Cancel";
constexpr char kMessagePopupName[] = "MessagePopup";
constexpr char kCustomItemSignal[] = "CustomItemClicked";
// The delete mark of the product's glyph font.
const juce::String kDeleteMark = juce::String::charToString(static_cast<juce::juce_wchar>(0xE905));

} // namespace

// ---- LocalPresetPopupItem ----

LocalPresetPopupItem::LocalPresetPopupItem(LocalPresetPopupMenu& menu, const std::string& text, bool isUser,
                                           bool isCurrent)
    : SmartComponent(text), mIsUser(isUser), mIsCurrent(isCurrent), mHighlightText(menu.highlightText),
      mTextColour(menu.textColour), mMenu(&menu)
{
    mIconFont = menu.iconFont;
    SetFont(menu.font);
    SetForegroundColour(menu.textColour);
    SetHoverColour(menu.highlightBackground);
    const juce::Colour b = menu.highlightBackground;
    // Moves a channel a sixth of the way towards 255, so the current preset's row is a paler form
    // of the hover colour: 55 becomes 88.
    const auto lighten = [](juce::uint8 c) { return static_cast<juce::uint8>(255.0 - (255.0 - c) * 0.8333333); };
    mCurrentBackground = juce::Colour(lighten(b.getRed()), lighten(b.getGreen()), lighten(b.getBlue()), b.getAlpha());
    mIdealWidth = static_cast<int>(std::ceil(50.0f * GetScale()
                                             + menu.font.getStringWidthFloat(juce::String::fromUTF8(text.c_str()))));
}

LocalPresetPopupItem::~LocalPresetPopupItem() = default;

// A press in the right 15 percent of a user preset's row asks for deletion. The menu's result
// carries just the row's id, so the request travels beside it as a flag on the shared menu. In a
// row 210 wide the zone starts beyond x = 178.5.
void LocalPresetPopupItem::mouseDown(const juce::MouseEvent& event)
{
    if (mIsUser && mMenu != nullptr && static_cast<float>(event.x) > 0.85f * static_cast<float>(getWidth()))
        mMenu->deleteRequested = true;
}

void LocalPresetPopupItem::Draw(juce::Graphics& g)
{
    // JUCE wraps a custom item in a CustomComponent, and that parent knows whether the row is
    // highlighted. Without such a parent the row is drawn as not highlighted.
    const auto* wrapper = dynamic_cast<juce::PopupMenu::CustomComponent*>(getParentComponent());
    const bool highlighted = wrapper != nullptr && wrapper->isItemHighlighted();
    if (highlighted)
        g.fillAll(mMenu->highlightBackground);
    else if (mIsCurrent)
        g.fillAll(mCurrentBackground);
    const int w = getWidth();
    const int h = getHeight();
    const int innerW = std::max(0, w - 2);
    const int innerH = std::max(0, h - 2);
    // Both widths are capped so that the text and the mark never get more than the inner width. A
    // user row of 210 by 22 has an inner size of 208 by 20, a margin of 25 and a mark of 28. The
    // text gets 155 and the mark starts at x = 181, inside the delete zone of mouseDown.
    const int margin = std::min(innerW, (5 * innerH) / 4);
    const int mark = std::min(mIsUser ? static_cast<int>(static_cast<float>(w) * 0.12f) + 3 : 3, innerW - margin);
    g.setColour(highlighted || mIsCurrent ? mHighlightText : mTextColour);
    g.setFont(mMenu->font);
    g.drawFittedText(getName(), margin + 1, 1, innerW - margin - mark, innerH, juce::Justification::centredLeft, 1);
    if (mIsUser)
    {
        g.setFont(mIconFont.withHeight(0.75f * static_cast<float>(h)));
        g.drawText(kDeleteMark, innerW - mark + 1, 1, mark, innerH, juce::Justification::centred, false);
    }
}

// ---- LocalPresetComboboxBrowser ----

LocalPresetComboboxBrowser::LocalPresetComboboxBrowser(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
    RegisterSlot<void()>("UnselectPreset", [this] {
        // The index has to go before UpdateDisplay runs: with an empty name parameter, that method
        // would fetch the name back from a selected index.
        mSelectedIndex = -1;
        if (LocalPresetManager* manager = GetManager())
            manager->SetPresetNameParam(static_cast<std::size_t>(mTargetId), std::string());
        UpdateDisplay(false);
    });
    RegisterSlot<void()>("CloseSavePopup", [this] {
        if (mSavePopup != nullptr)
            mSavePopup->Hide(std::string());
    });
    RegisterSlot<void()>("ReloadCurrentPreset", [this] {
        if (mSelectedIndex != -1 && GetManager() != nullptr)
            GetManager()->LoadPreset(mSelectedIndex, static_cast<std::size_t>(mTargetId));
    });
}

// The buttons belong to the save popup and may be gone before this browser;
// onSmartComponentDestroyed has then set their pointers to null and they are skipped here.
LocalPresetComboboxBrowser::~LocalPresetComboboxBrowser()
{
    if (mOkButton != nullptr)
        mOkButton->RemoveListener(this);
    if (mCancelButton != nullptr)
        mCancelButton->RemoveListener(this);
}

void LocalPresetComboboxBrowser::ReadAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // Looks an attribute up in the node together with its predefined style. Where neither gives a
    // colour, header or flag, the member keeps the value it had.
    const auto attribute = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    if (const XmlAttribute* a = attribute("browser-text-color"))
        mHighlightTextColour = AColour::GetColourFromAttribute(a, context);
    if (const XmlAttribute* a = attribute("browser-hover-color"))
        mHighlightBackgroundColour =
            AColour::ResolveColour(context, std::string(a->value(), a->value_size()));
    if (const XmlAttribute* a = attribute("browser-header"))
        mHeader = std::string(a->value(), a->value_size());
    mNoneText = UIBuilderUtils::GetStringAttribute("none-text", node, style, mNoneText, context.mStringConstants);
    if (const XmlAttribute* a = attribute("show-preset-name"))
        mShowPresetName = GetBoolAttributeWithConstants(a, "show-preset-name", context.mNumberConstants);
    if (const XmlAttribute* a = attribute("show-save"))
        mShowSave = GetBoolAttributeWithConstants(a, "show-save", context.mNumberConstants);
    mCustomItemText = UIBuilderUtils::GetStringAttribute("custom-item", node, style, std::string(),
                                                         context.mStringConstants);
    mTargetId = UIBuilderUtils::GetOptionalIntAttribute("target-id", node, style, 0, context, 2147483647);
}

bool LocalPresetComboboxBrowser::CreateSignal(const std::string& name)
{
    if (name != kCustomItemSignal)
        return SmartComponent::CreateSignal(name);
    // The signal is made on first request and kept, so a second request registers the same object
    // and existing connections stay. Without a request it stays null, which HandleMenuResult
    // checks before firing.
    if (!mCustomItemClicked)
        mCustomItemClicked = std::make_unique<boost::signals2::signal<void()>>();
    RegisterSignal(name, mCustomItemClicked.get());
    return true;
}

void LocalPresetComboboxBrowser::UpdateAfterChildrenLoading()
{
    mCurrentName.clear();
    mSelectedIndex = -1;
}

void LocalPresetComboboxBrowser::InitAfterAllGUILoaded(juce::Component* root)
{
    if (GetManager() == nullptr)
        VTHROW("Local Preset Combo Browser : no manager linked.");
    // A root of another class leaves mSavePopup null and ends in the throw below, so the later use
    // of rootComponent is reached only with a valid pointer.
    auto* rootComponent = dynamic_cast<SmartComponent*>(root);
    mSavePopup = rootComponent != nullptr ? rootComponent->GetChildByName(kSavePopupName, true) : nullptr;
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component local preset save popup not found");
    mNameEditor = dynamic_cast<JuceVelquinLib::TextBox*>(mSavePopup->GetChildByName(kNameEditorName, true));
    mOkButton = dynamic_cast<Button*>(mSavePopup->GetChildByName(kOkButtonName, true));
    mCancelButton = dynamic_cast<Button*>(mSavePopup->GetChildByName(kCancelButtonName, true));
    // Components of other classes under those names count as missing, as a missing popup does.
    if (mNameEditor == nullptr || mOkButton == nullptr || mCancelButton == nullptr)
        throw std::runtime_error("Mandatory component local preset save popup not found");
    mSavePopup->SetPopup(true);
    // Listening starts once all three parts of the save popup are known to exist. The destructor
    // undoes both registrations.
    mOkButton->AddListener(this);
    mCancelButton->AddListener(this);
    mMessagePopup = dynamic_cast<MessagePopup*>(rootComponent->GetChildByName(kMessagePopupName, true));
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kMessagePopupName + " not found");
    UpdateDisplay(false);
}

void LocalPresetComboboxBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The save popup is found by a fixed name under the root, so several browsers may listen to
    // the same buttons. The flag marks the browser whose "Save As" is waiting; the others ignore
    // the click.
    if (!mSaveAsPending || component == nullptr)
        return;
    if (component == mCancelButton)
    {
        mSaveAsPending = false;
        mSavePopup->Hide(std::string());
    }
    else if (component == mOkButton)
    {
        // Cleared before hiding and saving, so one "Save As" leads to at most one save, even if
        // the button reports another click.
        mSaveAsPending = false;
        mSavePopup->Hide(std::string());
        SaveWithName(mNameEditor->GetText(), true);
    }
}

void LocalPresetComboboxBrowser::onSmartComponentDestroyed(SmartComponent* component)
{
    if (component == mOkButton)
        mOkButton = nullptr;
    if (component == mCancelButton)
        mCancelButton = nullptr;
}

// Finds the index that belongs to a name set for this browser's target; changes for other targets
// are ignored. The factory list is searched first, so a name present in both lists selects the
// factory preset. With 10 factory presets, the user preset at position 2 gets index 12. A name in
// neither list is still displayed, with index -1.
void LocalPresetComboboxBrowser::OnPresetNameChanged(std::size_t target, const std::string& name)
{
    if (target != static_cast<std::size_t>(mTargetId) || GetManager() == nullptr)
        return;
    mCurrentName = name;
    mSelectedIndex = -1;
    const auto& factory = GetManager()->GetFactoryPresets();
    const auto& user = GetManager()->GetUserPresets();
    const auto inFactory = std::find(factory.begin(), factory.end(), name);
    if (inFactory != factory.end())
        mSelectedIndex = static_cast<int>(inFactory - factory.begin());
    else
    {
        const auto inUser = std::find(user.begin(), user.end(), name);
        if (inUser != user.end())
            mSelectedIndex = static_cast<int>(factory.size()) + static_cast<int>(inUser - user.begin());
    }
    SetDisplayedName(name);
}

void LocalPresetComboboxBrowser::UpdateDisplay(bool targetChanged)
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return;
    std::string name = manager->GetPresetNameParam(static_cast<std::size_t>(mTargetId));
    // An empty name parameter is filled in from the selected index, but not after a change of
    // target, since that index was chosen for the previous one.
    if (!targetChanged && name.empty() && mSelectedIndex != -1)
        name = manager->GetPresetNameFromIdx(mSelectedIndex);
    mCurrentName = name;
    SetDisplayedName(name);
}

void LocalPresetComboboxBrowser::SetDisplayedName(const std::string& name)
{
    if (!mShowPresetName)
        return;
    // Characters, never bytes: a shortened name stays valid text.
    juce::String text = juce::String::fromUTF8(name.c_str());
    const juce::Font font = GetEffectiveFont();
    const float available = 0.9f * static_cast<float>(getWidth());
    // Each pass is one character shorter, because from the second pass on the four dropped
    // characters include the three dots added before. "Warm Strings" becomes "Warm Str..." and
    // then "Warm St...". The loop ends at four characters even if those are still too wide.
    while (font.getStringWidthFloat(text) > available && text.length() > 4)
        text = text.dropLastCharacters(4) + "...";
    SmartComponent::SetText(name.empty() ? mNoneText : text.toStdString());
    repaint();
}

// Collects the colours, fonts and row height that the items copy or read through their menu
// pointer, so this has to run before BuildPopupMenu.
std::unique_ptr<LocalPresetPopupMenu> LocalPresetComboboxBrowser::MakeMenu()
{
    auto menu = std::make_unique<LocalPresetPopupMenu>();
    juce::LookAndFeel& lookAndFeel = getLookAndFeel();
    menu->menu.setLookAndFeel(&lookAndFeel);
    menu->textColour = findColour(juce::PopupMenu::textColourId);
    // A colour whose ARGB value is 0 counts as not set and gives way to the popup menu colour of
    // the look and feel. Fully transparent black can therefore not be chosen in the layout.
    menu->highlightText = mHighlightTextColour.getARGB() != 0u
                              ? mHighlightTextColour
                              : findColour(juce::PopupMenu::highlightedTextColourId);
    menu->highlightBackground = mHighlightBackgroundColour.getARGB() != 0u
                                    ? mHighlightBackgroundColour
                                    : findColour(juce::PopupMenu::highlightedBackgroundColourId);
    menu->font = lookAndFeel.getPopupMenuFont();
    menu->itemHeight = juce::roundToInt(1.4f * menu->font.getHeightInPoints());
    try
    {
        // A missing glyph font must not keep the menu from opening; the delete mark is then drawn
        // with the text font.
        menu->iconFont = AFont::Instance().GetFont("Velquin.ttf");
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kWarning, std::string("Local preset menu without its glyph font: ") + e.what());
        menu->iconFont = menu->font;
    }
    // Refreshed before the entries are built, since their ids are positions in these lists.
    if (GetManager() != nullptr)
        GetManager()->RefreshPresetLists();
    return menu;
}

// Numbers the entries from 1, because 0 is JUCE's result for a dismissed menu; a preset's id minus
// 1 is its index. With 3 factory and 2 user presets the ids are 1 to 3 and 4 to 5, followed by 6
// for "Save", 7 for "Save As" and 8 for the custom item. Without the save entries the custom item
// gets 6.
LocalPresetComboboxBrowser::MenuIds LocalPresetComboboxBrowser::BuildPopupMenu(LocalPresetPopupMenu& menu)
{
    MenuIds ids;
    // The menu drops its entries before the components they refer to are destroyed.
    menu.menu.clear();
    menu.items.clear();
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return ids;
    if (!mHeader.empty())
        menu.menu.addSectionHeader(juce::String::fromUTF8(mHeader.c_str()));
    // The lists may have changed since the selection was made. An index that no longer yields the
    // current name would mark the wrong row and could enable "Save" wrongly.
    if (mSelectedIndex != -1 && manager->GetPresetNameFromIdx(mSelectedIndex) != mCurrentName)
        mSelectedIndex = -1;

    int id = 1;
    const auto addList = [&](const std::vector<std::string>& names, bool isUser) {
        // Starts empty for each list, so a folder found in both gets a header in both.
        std::string folder;
        for (const std::string& name : names)
        {
            std::string text = name;
            // The part before the first slash becomes a section header and the rest the row's
            // text: "Bass/Sub/Deep" gives "Bass" and "Sub/Deep". A header is added when the folder
            // differs from the last one seen, so names of one folder have to be adjacent to share
            // it.
            const std::size_t slash = name.find('/');
            if (slash != std::string::npos)
            {
                const std::string part = name.substr(0, slash);
                if (part != folder)
                {
                    menu.menu.addSectionHeader(juce::String::fromUTF8(part.c_str()));
                    folder = part;
                }
                text = name.substr(slash + 1);
            }
            auto item = std::make_unique<LocalPresetPopupItem>(menu, text, isUser, id == mSelectedIndex + 1);
            item->setSize(item->GetIdealWidth(), menu.itemHeight);
            // The menu takes the item by reference and does not own it; menu.items keeps it alive
            // for as long as the menu may show it. The true argument lets a click on the row
            // trigger the entry.
            menu.menu.addCustomItem(id, *item, item->GetIdealWidth(), menu.itemHeight, true, nullptr,
                                    juce::String::fromUTF8(text.c_str()));
            menu.items.push_back(std::move(item));
            ++id;
        }
    };
    addList(manager->GetFactoryPresets(), false);
    menu.menu.addSeparator();
    addList(manager->GetUserPresets(), true);
    if (mShowSave)
    {
        menu.menu.addSeparator();
        ids.save = id++;
        // Enabled only for a selected user preset: with 3 factory presets that means index 3 or
        // higher. No selection, -1, disables it too.
        menu.menu.addItem(ids.save, "Save",
                          mSelectedIndex >= static_cast<int>(manager->GetFactoryPresets().size()), false);
        ids.saveAs = id++;
        menu.menu.addItem(ids.saveAs, "Save As", true, false);
    }
    if (!mCustomItemText.empty())
    {
        menu.menu.addSeparator();
        ids.custom = id++;
        menu.menu.addItem(ids.custom, juce::String::fromUTF8(mCustomItemText.c_str()));
    }
    return ids;
}

void LocalPresetComboboxBrowser::mouseDown(const juce::MouseEvent&)
{
    // The menu is shown asynchronously and outlives this call, so the callback shares its
    // ownership. The browser may be deleted while the menu is open, hence the SafePointer. The ids
    // are captured as built, to match the entries the user sees.
    std::shared_ptr<LocalPresetPopupMenu> menu = MakeMenu();
    const MenuIds ids = BuildPopupMenu(*menu);
    juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    DeclarativeUI::AsyncPopups::ShowPopupMenu(*this, menu->menu, juce::PopupMenu::Options().withTargetComponent(this),
                                              [self, menu, ids](int result) {
                                                  const bool deleteRequested = menu->deleteRequested;
                                                  menu->deleteRequested = false;
                                                  if (self != nullptr)
                                                      self->HandleMenuResult(result, deleteRequested, ids);
                                              });
}

// Tells the fixed entries apart by the ids of this menu before it looks at the delete flag; what
// remains is a preset's id. A failed load shows the manager's error and leaves the selection as it
// was.
void LocalPresetComboboxBrowser::HandleMenuResult(int id, bool deleteRequested, const MenuIds& ids)
{
    LocalPresetManager* manager = GetManager();
    if (id == 0 || manager == nullptr)
        return;
    if (id == ids.save)
        SaveWithName(mCurrentName, false);
    else if (id == ids.saveAs)
    {
        if (mSavePopup != nullptr)
            mSavePopup->Show(std::string());
        // The name takes the keys from the moment the popup shows, selected so that typing replaces it.
        if (mNameEditor != nullptr && mNameEditor->isShowing())
            mNameEditor->EditWithAllSelected();
        mSaveAsPending = true;
    }
    else if (id == ids.custom)
    {
        if (mCustomItemClicked)
            (*mCustomItemClicked)();
    }
    else if (deleteRequested)
    {
        // The answer comes after this method has returned, so the index is kept for ConfirmDelete.
        mPendingDeleteIndex = id - 1;
        if (mMessagePopup == nullptr)
            return;
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Delete Preset");
        mMessagePopup->SetMessage("Are you sure you want to remove this preset ?");
        juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
        mMessagePopup->SetButton(0, "Ok", [self] { return self != nullptr && self->ConfirmDelete(); }, true);
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true);
        mMessagePopup->Show(std::string());
    }
    else if (manager->LoadPreset(id - 1, static_cast<std::size_t>(mTargetId)))
    {
        mSelectedIndex = id - 1;
        UpdateDisplay(false);
    }
    else
        ShowError();
}

// Saves for the current target, then selects the new preset by looking its name up in the user
// list. The name editor is emptied first, whatever the outcome. If the save fails, the error is
// shown and selection and display stay as they are; if the name is not found afterwards, the
// previous index stays.
bool LocalPresetComboboxBrowser::SaveWithName(const std::string& name, bool mustNotExist)
{
    if (mNameEditor != nullptr)
        mNameEditor->SetText(std::string());
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return false;
    if (!manager->SavePreset(name, static_cast<std::size_t>(mTargetId), mustNotExist))
    {
        ShowError();
        return false;
    }
    const auto& user = manager->GetUserPresets();
    const auto found = std::find(user.begin(), user.end(), name);
    if (found != user.end())
        mSelectedIndex = static_cast<int>(manager->GetFactoryPresets().size()) + static_cast<int>(found - user.begin());
    UpdateDisplay(false);
    return true;
}

bool LocalPresetComboboxBrowser::ConfirmDelete()
{
    LocalPresetManager* manager = GetManager();
    if (mPendingDeleteIndex < 0 || manager == nullptr)
        return false;
    // The selected index is not adjusted here; BuildPopupMenu drops it when it no longer gives the
    // current name.
    if (manager->DeletePreset(mPendingDeleteIndex))
        return true;
    // Refills the same message popup that asked the question, so the error text takes the
    // question's place.
    ShowError();
    return false;
}

void LocalPresetComboboxBrowser::ShowError()
{
    if (mMessagePopup == nullptr || GetManager() == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage(GetManager()->GetErrorText());
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true);
    mMessagePopup->Show(std::string());
}

// ---- LocalPresetComboboxBrowserControlled ----

LocalPresetComboboxBrowserControlled::LocalPresetComboboxBrowserControlled(const std::string& name,
                                                                           IParameterControllerGenerator* generator,
                                                                           std::int32_t paramId)
    : LocalPresetComboboxBrowser(name), IViewControlled(generator, paramId, this)
{
}

LocalPresetComboboxBrowserControlled::~LocalPresetComboboxBrowserControlled()
{
    ClearEntries();
}

LocalPresetComboboxBrowserControlled* LocalPresetComboboxBrowserControlled::Create(XmlNode* node,
                                                                                   const std::string& name,
                                                                                   XmlBuildContext& context)
{
    const ParametersAttributes attributes(node, name, context);
    std::unique_ptr<LocalPresetComboboxBrowserControlled> browser(
        new LocalPresetComboboxBrowserControlled(name, context.mBuilder, attributes.id));
    // UpdateViewFromModel derives the target from the discrete index, so a continuous parameter is
    // refused at creation. The unique_ptr frees the browser on this throw.
    if (browser->GetParameterController(attributes.id)->IsDiscrete() == 0)
        VTHROW("Local Preset Combo Browser Controlled: parameter must be discrete.");
    browser->ReadAttributes(node, context);
    // Read from the node itself, not from a predefined style. Text that is not a number counts as
    // 0, as atoi defines it.
    if (const XmlAttribute* offset = node->first_attribute("target-id-offset"))
        browser->mTargetIdOffset = std::atoi(std::string(offset->value(), offset->value_size()).c_str());
    return browser.release();
}

void LocalPresetComboboxBrowserControlled::UpdateViewFromModel(std::int32_t paramId)
{
    // With an offset of 2, index 5 selects target 3, while indices 0 to 2 all give target 0. The
    // target is stored before UpdateDisplay, which reads the name for mTargetId.
    const int difference = GetParameterController(paramId)->GetDiscreteIndex() - mTargetIdOffset;
    const int target = difference < 1 ? 0 : difference;
    const bool changed = target != mTargetId;
    mTargetId = target;
    UpdateDisplay(changed);
}

} // namespace Velquin::JuceVelquinLib

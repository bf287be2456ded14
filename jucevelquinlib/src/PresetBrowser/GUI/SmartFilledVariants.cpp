/*
 * Adds three variants of the toggle-button pane: one with an editable last button for new names,
 * one that shows image files in place of names, and one with a right-click menu to delete or
 * export a bank. Each is built from a GUI XML node by its Create and then reacts through
 * overridden hooks of the base pane. In the bank variant a right click opens an asynchronous menu,
 * its answer is checked against the current names, and a deletion goes on to a confirmation popup.
 * The bank awaiting confirmation is kept in a member between the last two steps.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledVariants.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/PresetBrowser/SmartFilledController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace Velquin::JuceVelquinLib::BrowserViews {

using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace {

constexpr char kIconFont[] = "Velquin.ttf";
constexpr char kDeleteGlyph[] = "\xEE\xA8\x8A"; // U+EA0A
constexpr char kExportGlyph[] = "\xEE\xA8\x9A"; // U+EA1A

// Draws a glyph as text, centred in a 16 by 16 box at a font height of 14. A font that can't be
// loaded costs only a log line: the icon is still returned, with the drawable's default font, so
// the menu keeps its entries.
std::unique_ptr<juce::DrawableText> MakeIcon(const char* glyph)
{
    auto icon = std::make_unique<juce::DrawableText>();
    icon->setText(juce::String::fromUTF8(glyph));
    icon->setJustification(juce::Justification::centred);
    icon->setColour(juce::Colours::white);
    try
    {
        icon->setFont(AFont::Instance().GetFont(kIconFont).withHeight(14.0f), true);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kWarning, "Bank menu icons without their font: ", e.what());
    }
    icon->setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 16.0f, 16.0f)));
    return icon;
}

} // namespace

// ------------------------------------------------------------------------------------- editable pane

EditableSmartFilledComponent* EditableSmartFilledComponent::Create(XmlNode* node, const std::string& name,
                                                                   XmlBuildContext& context)
{
    // Held by a unique_ptr until the end, so the pane is freed when a malformed width throws
    // below. The caller receives a raw pointer and with it the ownership.
    auto pane = std::make_unique<EditableSmartFilledComponent>(name, GetSmartFilledAttributes(node, name, context));
    if (const XmlAttribute* width = node->first_attribute("edit-width"))
    {
        const std::string text(width->value(), width->value_size());
        // Digits only, six at most: "120" passes, while "", "-5", "12.5" and "1000000" throw. The
        // largest value, 999999, fits the 32-bit width, so the cast below can't overflow.
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
            throw CException("Attribute edit-width malformed " + text, __FILE__, __LINE__);
        pane->SetEditWidth(static_cast<std::int32_t>(ParseNumber<double>(text)));
    }
    pane->SetCtrlKeepsOthers(false);
    return pane.release();
}

// Follows the last button through an edit: switched on, it takes the edit width; switched off, its
// text is read and may become a new name. Both ways end in a relayout, as the button's width
// affects the rows.
void EditableSmartFilledComponent::onSmartComponentStateChanged(SmartComponent* component)
{
    Guarded("edit", [&] {
        auto* item = dynamic_cast<FilterItem*>(component);
        if (IsUpdatingItem() || !item || GetItemCount() == 0)
            return;
        // The pool can hold more buttons than are shown, so the last one is found by the item
        // count: with 4 items in a pool of 10 it is index 3, not 9.
        if (item != GetItem(static_cast<std::size_t>(GetItemCount() - 1)))
            return;
        if (item->GetToggleState())
        {
            item->setSize(GetEditWidth(), item->getHeight());
            Relayout();
            return;
        }
        // Three outcomes: an emptied text gets the add text back, the untouched add text adds
        // nothing, and anything else is committed as a name.
        const std::string text = item->GetFullText();
        if (text.empty())
            item->SetFullText(GetAddItemText(), GetAttributes().maxDisplayChars);
        else if (text != GetAddItemText())
            CommitNewName(text);
        Relayout();
    });
}

// ------------------------------------------------------------------------------------- icon pane

SmartFilledIcon* SmartFilledIcon::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    return new SmartFilledIcon(name, GetSmartFilledAttributes(node, name, context));
}

// Turns a name into an image path relative to the resources, or returns an empty string and sets
// why. For example "a/b.png" gives "images/a/b.png".
std::string SmartFilledIcon::ResolveIconFile(const std::string& name, std::string& why)
{
    std::error_code error;
    // Both sides are made canonical, since the comparison below works on path components and would
    // mismatch if only one had its links resolved.
    const fs::path images = fs::weakly_canonical(fs::path(Resources::Instance().GetResourcesFolder()) / "images", error);
    if (error || name.empty())
    {
        why = error ? "no images folder" : "empty name";
        return {};
    }
    const fs::path given(name);
    const fs::path path = fs::weakly_canonical(given.is_absolute() ? given : images / given, error);
    if (error)
    {
        why = error.message();
        return {};
    }
    // Below the images folder, links resolved: "..", absolute paths and devices stay out.
    const auto [end, inside] = std::mismatch(images.begin(), images.end(), path.begin(), path.end());
    // The whole of images must be a prefix of path. With images at /res/images, "../x.png" becomes
    // /res/x.png and stops at "images"; a sibling /res/images2/x.png stops there too, which a
    // plain string prefix test would let through. The folder itself is refused as well.
    if (end != images.end() || path == images)
    {
        why = "outside the images folder";
        return {};
    }
    if (!fs::is_regular_file(path, error))
    {
        why = "not a regular file";
        return {};
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > kMaxImageBytes)
    {
        why = "larger than " + FormatNumber(static_cast<double>(kMaxImageBytes), NumberFormat::kFixed, 0) + " bytes";
        return {};
    }
    // As the GUI XML names images: relative to the resources.
    return (fs::path("images") / path.lexically_relative(images)).generic_string();
}

void SmartFilledIcon::DecorateItem(FilterItem& item, const std::string& name, bool, bool)
{
    // The decoration remembers the last name handled, so repeated updates skip the file system. A
    // name without a usable image is remembered too and is not tried again until the button gets
    // another name.
    if (item.GetDecoration() == name)
        return;
    item.SetDecoration(name);
    std::string why;
    const std::string file = ResolveIconFile(name, why);
    // The image stands for the name.
    item.SetTextShown(file.empty());
    if (!file.empty() && item.AddImage(kBgImageKey, file, false))
        return;
    // Pooled buttons change names, so the image of an earlier name has to go.
    item.RemoveBackgroundImage();
    // Once per name: panes update their items often.
    static std::set<std::string> logged;
    // The insert comes last in the condition, so empty names and the add text never enter the set.
    // The set is static and therefore shared by all icon panes.
    if (!name.empty() && name != GetAddItemText() && logged.insert(name).second)
        VLOG(LogChannel::kGui, CLog::kWarning, "No icon for \"", name, "\": ", why.empty() ? "unreadable" : why);
}

// ------------------------------------------------------------------------------------- bank pane

SmartFilledBank::SmartFilledBank(const std::string& name, SmartFilledAttributes attributes)
    : SmartFilledComponent(name, std::move(attributes))
    , mDeleteIcon(MakeIcon(kDeleteGlyph))
    , mExportIcon(MakeIcon(kExportGlyph))
{
    RegisterSignal<void(const std::string&)>("ExportPack", &mExportPackSignal);
}

SmartFilledBank* SmartFilledBank::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    return new SmartFilledBank(name, GetSmartFilledAttributes(node, name, context));
}

// "Factory" gets an empty menu. Export is offered only if the controller is a PacksController that
// reports a user pack; without a controller the cast gives null and only Delete remains. The menu
// takes copies of the icons, as it owns its drawables and the pane reuses its own for the next
// menu.
juce::PopupMenu SmartFilledBank::BuildBankMenu(const std::string& bank) const
{
    juce::PopupMenu menu;
    if (bank == "Factory")
        return menu;
    menu.addItem(kDeleteBank, "Delete bank " + bank, true, false, mDeleteIcon->createCopy());
    const auto* packs = dynamic_cast<const PacksController*>(mController);
    if (packs && packs->IsUserPack(bank))
        menu.addItem(kExportBank, "Export bank " + bank, true, false, mExportIcon->createCopy());
    return menu;
}

void SmartFilledBank::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
    {
        SmartFilledComponent::onSmartComponentClicked(component, event);
        return;
    }
    Guarded("bank menu", [&] {
        auto* item = dynamic_cast<FilterItem*>(component);
        if (!item)
            return;
        // Copied before the menu opens: the button is pooled and may show another name by the time
        // the answer comes.
        const std::string bank = item->GetFullText();
        // A right click selects nothing: the item takes its state back.
        for (std::int32_t i = 0; i < GetItemCount(); ++i)
            if (GetItem(static_cast<std::size_t>(i)) == item)
                UpdateItem(i);
        if (bank == "Factory")
            return;
        auto request = std::make_unique<MenuRequest>();
        request->menu = BuildBankMenu(bank);
        request->targetArea = item->getScreenBounds();
        // The item shows the open menu until the answer.
        item->SetToggleState(true, false);
        // Has to follow the UpdateItem loop above, which would otherwise take the highlight back.
        const std::string buttonName = item->getName().toStdString();
        juce::Component::SafePointer<FilterItem> opener(item);
        AsyncPopups::ShowMenu(*this, std::move(request), [this, bank, buttonName, opener](int id) {
            // The button may be gone by now, hence the safe pointer. The search covers the whole
            // pool rather than the item count, because the content may have shrunk and left this
            // button beyond the shown ones.
            if (opener)
                for (std::int32_t i = 0; i < static_cast<std::int32_t>(GetPoolSize()); ++i)
                    if (GetItem(static_cast<std::size_t>(i)) == opener.getComponent())
                        UpdateItem(i);
            HandleMenuAnswer(id, bank, buttonName);
        });
    });
}

// Acts on the menu's choice; other ids, such as the 0 of a dismissed menu, do nothing. Export
// emits its signal at once, whereas Delete only prepares the popup, whose Ok button calls
// DeleteCurrentBank.
void SmartFilledBank::HandleMenuAnswer(int id, const std::string& bank, const std::string& buttonName)
{
    Guarded("bank menu answer", [&] {
        if (id != kDeleteBank && id != kExportBank)
            return;
        // The catalogue may have changed while the menu was open.
        const std::vector<std::string> banks = mController ? mController->mValues : GetButtonTexts();
        if (std::find(banks.begin(), banks.end(), bank) == banks.end())
        {
            VLOG(LogChannel::kGui, CLog::kWarning, "Bank menu answer for \"", bank, "\" ignored: no longer listed");
            return;
        }
        if (id == kExportBank)
        {
            // Asked again although the menu already did: the bank may have stopped being a user
            // pack in the meantime.
            const auto* packs = dynamic_cast<const PacksController*>(mController);
            if (!packs || !packs->IsUserPack(bank))
                return;
            VLOG(LogChannel::kGui, CLog::kInfo, "Right-Click - Export ", buttonName);
            mExportPackSignal(bank);
            return;
        }
        VLOG(LogChannel::kGui, CLog::kInfo, "Right-Click - Delete ", buttonName);
        MessagePopup* popup = GetMessagePopup();
        if (!popup)
            return;
        // DeleteCurrentBank reads the name from here, so it must be set before the popup shows.
        mBankToDelete = bank;
        // The popup keeps the callback and may outlive the pane; Ok then does nothing but return
        // true, as Cancel does.
        juce::Component::SafePointer<SmartFilledBank> self(this);
        popup->Reset();
        popup->SetTitle("Delete");
        popup->SetMessage("Are you sure you want to delete bank " + bank +
                          " ? This will delete any presets it contains. This process cannot be undone.");
        popup->SetButton(0, "Ok", [self] { return self ? self->DeleteCurrentBank() : true; }, true);
        popup->SetButton(1, "Cancel", [] { return true; }, true);
        popup->Show(std::string());
    });
}

// Returns false only without a PacksController. A deletion that throws is logged and still returns
// true, so the exception doesn't reach the popup.
bool SmartFilledBank::DeleteCurrentBank()
{
    auto* packs = dynamic_cast<PacksController*>(mController);
    if (!packs)
        return false;
    try
    {
        packs->DeletePack(mBankToDelete);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Deleting bank \"", mBankToDelete, "\" failed: ", e.what());
    }
    return true;
}

} // namespace Velquin::JuceVelquinLib::BrowserViews

/*
 * Runs a profile menu for a velocity curve: it lists profile files, loads one, deletes user files
 * and saves the curve under a new name. A click on the list button rescans the folders and builds
 * a fresh menu whose ids are list positions plus one. The answer arrives later by callback and
 * leads to a load, a delete or the save dialog. A load reads into local points first, so the curve
 * changes only after a complete read. UpdateAfterChildrenLoading has to run before any of this,
 * since it finds the curve editor and the button.
 */
#include "jucevelquinlib/src/widgets/tavik1/BrowsableVelocityEditor.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IUndoSystem.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/dialogs/OkCancelDialog.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedVelocityCurveEditor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace {

constexpr char kProfilesFolder[] = "vel_profiles";
constexpr char kNameField[] = "velcurve";
constexpr char kTransactionName[] = "Velocity curve profile";
constexpr int kReferenceItemHeight = 52;
// Fraction of an entry's width beyond which a press counts as on the delete mark: in an entry 200
// wide, x from 187 on.
constexpr float kDeleteMarkStart = 0.93f;

// The error_code overload keeps a missing or unreadable folder from throwing; both read as false,
// as does an empty path.
bool IsFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// Closes the undo step opened for a load however the load ends.
class UndoStep
{
public:
    // mUndo is set only when this object opened the transaction, and the destructor goes by it.
    // Without a preset manager or an undo system the object does nothing.
    explicit UndoStep(IPresetManager* presets)
    {
        IUndoSystem* undo = presets != nullptr ? presets->GetUndoSystem() : nullptr;
        // Inside another open transaction (a macro action) the load is part of that one.
        if (undo != nullptr && !undo->IsTransactionOpen())
        {
            mUndo = undo;
            mUndo->BeginTransaction(kTransactionName, false);
        }
    }
    ~UndoStep()
    {
        if (mUndo != nullptr)
            mUndo->EndTransaction(true);
    }
    // A copy would end the same transaction a second time.
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    IUndoSystem* mUndo = nullptr;
};

std::string UserProfilesFolder()
{
    // No separator is added after the data folder, so it has to bring its own: "/data/" gives
    // "/data/vel_profiles/User". An unknown data folder gives an empty path, which the load, save
    // and delete code tests for.
    const std::string data = Resources::Instance().GetUserDataFolder();
    return data.empty() ? std::string() : data + kProfilesFolder + std::string("/User");
}

} // namespace

// ---- Menu entry ----

VelocityCurvePopupItem::VelocityCurvePopupItem(const std::string& profileName, bool deletable, bool current,
                                               VelocityCurvePresetMenu& menu)
    : SmartComponent(profileName), mDeletable(deletable), mCurrent(current), mMenu(&menu)
{
    const VelocityCurvePresetMenu::Look& look = menu.GetLook();
    SetFont(look.font);
    SetHoverColour(look.hoverColour);
    ADrawable::SetForegroundColour(look.textColour);
    mHighlightTextColour = look.highlightTextColour;
    if (current)
    {
        // Moves a channel one sixth of the way to white: 135 becomes 155 and 255 stays 255. The
        // alpha is taken over unchanged below.
        const auto lighter = [](juce::uint8 c) {
            return static_cast<juce::uint8>(static_cast<int>(255.0 - (255.0 - c) * 0.8333333));
        };
        const juce::Colour hover = look.hoverColour;
        mBackgroundColour = (juce::Colour(lighter(hover.getRed()), lighter(hover.getGreen()), lighter(hover.getBlue()),
                                         hover.getAlpha()));
    }
}

VelocityCurvePopupItem::~VelocityCurvePopupItem() = default;

// A press on the mark only raises a flag on the menu, because the entry does not know its own id.
// The id comes with the menu's answer, and OnMenuAnswer joins the two.
void VelocityCurvePopupItem::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    // The click still chooses the entry: the menu's answer then deletes instead of loading.
    if (mDeletable && static_cast<float>(juce::roundToInt(e.position.x)) > static_cast<float>(getWidth()) * kDeleteMarkStart)
        mMenu->RequestDelete();
}

void VelocityCurvePopupItem::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    const int w = getWidth();
    const int h = getHeight();
    // JUCE wraps a custom item in a holder component, and the holder, not this entry, knows about
    // the highlight. Outside a menu the cast gives null and the entry draws as not highlighted.
    const auto* holder = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    const bool highlighted = holder != nullptr && holder->isItemHighlighted();
    const juce::Colour colour = highlighted || mCurrent ? mHighlightTextColour : GetTextColour();
    g.setColour(colour);
    g.setFont(GetEffectiveFont().withHeight(static_cast<float>(h) * 0.55f));
    g.drawText(getName(), static_cast<int>(w * 0.09), 0, static_cast<int>(w * 0.9), h,
               juce::Justification::centredLeft, true);
    if (!mDeletable)
        return;
    // The delete mark: a cross centred in the last tenth.
    const juce::Rectangle<float> box(static_cast<float>(static_cast<int>(w * 0.9)), 0.0f,
                                     static_cast<float>(static_cast<int>(w * 0.1)), static_cast<float>(h));
    // Half of the box width or of 70 percent of the height, whichever is smaller. An entry of 200
    // by 52 has a box 20 wide, so the side is 10 and the cross runs from x 185 to 195.
    const float side = std::min(box.getWidth(), static_cast<float>(h) * 0.7f) * 0.5f;
    const juce::Rectangle<float> mark = box.withSizeKeepingCentre(side, side);
    g.drawLine(juce::Line<float>(mark.getTopLeft(), mark.getBottomRight()), 1.5f);
    g.drawLine(juce::Line<float>(mark.getBottomLeft(), mark.getTopRight()), 1.5f);
}

// ---- Menu ----

VelocityCurvePresetMenu::VelocityCurvePresetMenu(std::string userFolder, Look look)
    : mUserFolder(std::move(userFolder)), mLook(std::move(look))
{
}

// Puts the entry in slot id - 1. Ids have to be added in ascending order: resize makes the list
// exactly id long, so a lower id after a higher one would drop the entries above it. Skipped ids
// stay as null slots, which BuildRequest and DeleteUserProfile check for.
void VelocityCurvePresetMenu::AddProfileItem(int id, const std::string& profileName, bool deletable, bool current)
{
    if (id < 1)
        return;
    mItems.resize(static_cast<std::size_t>(id));
    auto item = std::make_unique<VelocityCurvePopupItem>(profileName, deletable, current, *this);
    mItems[static_cast<std::size_t>(id) - 1] = std::move(item);
}

std::unique_ptr<MenuRequest> VelocityCurvePresetMenu::BuildRequest(juce::Rectangle<int> target) const
{
    auto request = std::make_unique<MenuRequest>();
    request->targetArea = target;
    request->menu.addSectionHeader(BrowsableVelocityEditor::kHeader);
    // A null slot is left out of the menu but keeps its number, so an answered id still leads back
    // to its slot.
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] != nullptr)
            request->menu.addCustomItem(static_cast<int>(i) + 1, *mItems[i], std::max(1, mItems[i]->getWidth()),
                                        mLook.itemHeight, true, nullptr, mItems[i]->getName());
    request->menu.addSeparator();
    // The id is one past the last slot: with three profiles they answer 1 to 3 and this item
    // answers 4.
    request->menu.addItem(GetSaveAsId(), "Save As", true, false);
    return request;
}

bool VelocityCurvePresetMenu::DeleteUserProfile(int id)
{
    if (id < 1 || static_cast<std::size_t>(id) > mItems.size())
        return false;
    const VelocityCurvePopupItem* item = mItems[static_cast<std::size_t>(id) - 1].get();
    const std::string name = item != nullptr ? item->getName().toStdString() : std::string();
    // The name is about to be joined to the user folder, so it must be a plain path part. With an
    // empty user folder the path would be relative to the working directory.
    if (item == nullptr || !item->IsDeletable() || !IsSafePathPart(name) || mUserFolder.empty())
        return false;
    const fs::path file = fs::path(mUserFolder) / (name + "." + BrowsableVelocityEditor::kExtension);
    std::error_code error;
    // The entry stays in this menu object when its file has already gone, but the caller opens a
    // new menu from a fresh listing anyway.
    if (!fs::is_regular_file(file, error))
    {
        VLOG(LogChannel::kMidi, CLog::kWarning, " No velocity curve file " + file.string());
        return false;
    }
    if (!fs::remove(file, error) || error)
        VLOG(LogChannel::kMidi, CLog::kError, " Could not remove " + file.string() + " : " + error.message());
    // Later entries move down one slot and GetSaveAsId drops by one, so the ids the user saw no
    // longer fit this object after a delete.
    mItems.erase(mItems.begin() + (id - 1));
    return true;
}

// ---- Widget ----

BrowsableVelocityEditor* BrowsableVelocityEditor::Create(XmlNode* node, const std::string& name,
                                                         XmlBuildContext& context, IPresetManager* presetManager)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                        context.mPredefinedStyles, context.mStringConstants);
    std::string resources = context.mResourcesFolder;
    // A build context without a resources folder falls back to the global one; the factory folder
    // is derived from this path.
    if (resources.empty())
        resources = Resources::Instance().GetResourcesFolder();
    // Held by a unique_ptr while the colours are read, so an exception there frees the widget.
    // release() then hands ownership to the caller.
    std::unique_ptr<BrowsableVelocityEditor> editor(new BrowsableVelocityEditor(name, resources, presetManager));
    if (const XmlAttribute* text = UIBuilderUtils::GetAttribute("browser-text-color", node, style))
        editor->mHighlightTextColour = AColour::GetColourFromAttribute(text, context);
    if (const XmlAttribute* hover = UIBuilderUtils::GetAttribute("browser-hover-color", node, style))
        editor->mHoverColour =
            AColour::ResolveColour(context, std::string(hover->value(), hover->value_size()));
    return editor.release();
}

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& name, std::string resourcesFolder,
                                                 IPresetManager* presetManager)
    : SmartComponent(name), mWidgetName(name), mResourcesFolder(std::move(resourcesFolder)),
      mUserFolder(UserProfilesFolder()), mPresetManager(presetManager)
{
}

BrowsableVelocityEditor::~BrowsableVelocityEditor()
{
    // The dialog's OK callback captures this widget, so the dialog goes first, while the members
    // that callback uses still exist.
    mSaveDialog.reset();
    // Otherwise the button would keep a pointer to a destroyed listener.
    if (mListButton != nullptr)
        mListButton->RemoveListener(this);
}

std::string BrowsableVelocityEditor::GetFactoryFolder() const
{
    return GetFolderPath(mResourcesFolder) + "/resources/" + kProfilesFolder + "/Factory";
}


void BrowsableVelocityEditor::UpdateAfterChildrenLoading()
{
    // A repeated call may find another button, so the listener leaves the old one before the
    // pointer is replaced.
    if (mListButton != nullptr)
        mListButton->RemoveListener(this);
    mCurveEditor = dynamic_cast<DeprecatedVelocityCurveEditor*>(GetChildByName(mWidgetName + " Editor", false));
    mListButton = dynamic_cast<Button*>(GetChildByName(mWidgetName + " List Button", false));
    // A missing child is logged but not fatal: ShowProfileMenu returns early when either pointer
    // is null.
    if (mCurveEditor == nullptr || mListButton == nullptr)
        VLOG(LogChannel::kGui, CLog::kError, mWidgetName, ": needs an older velocity curve editor \"", mWidgetName,
             " Editor\" and a button \"", mWidgetName, " List Button\"; the profiles stay closed");
    if (mListButton != nullptr)
        mListButton->AddListener(this);
    RefreshProfiles();
    ClearCurrentProfile();
    // Keeps menu entries in proportion to the widget. A height of 104 at loading gives 0.5, so
    // entries are 52 high then and 104 high once the widget has grown to 208.
    mItemHeightFactor = getHeight() > 0 ? static_cast<float>(kReferenceItemHeight) / static_cast<float>(getHeight()) : 1.0f;
}

void BrowsableVelocityEditor::ClearCurrentProfile()
{
    // The index -1 equals no list position, so ShowProfileMenu marks no entry as current.
    mCurrentProfileName.clear();
    mCurrentProfileIndex = -1;
}

// Appends to the lists, so the order of the calls decides the menu order. Within one folder names
// sort by character code, which puts "Zebra" before "apple".
void BrowsableVelocityEditor::ListProfiles(const std::string& folder, bool isUser)
{
    std::vector<std::string> names;
    std::error_code error;
    const std::string extension = std::string(".") + kExtension;
    // A failed step reports through error and ends the loop; the names found until then are still
    // listed.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // A separate code, so that an entry whose status cannot be read is skipped without ending
        // the whole listing.
        std::error_code status;
        if (!it->is_regular_file(status))
            continue;
        const fs::path& path = it->path();
        // The match is exact, so on "Soft.VEL" it fails. stem() drops only the last extension:
        // "Soft.v2.vel" is listed as "Soft.v2".
        if (path.extension().string() == extension)
            names.push_back(path.stem().string());
    }
    if (error)
        VLOG(LogChannel::kMidi, CLog::kError, " Could not list the velocity curves of " + folder + " : " + error.message());
    // The listing's own order differs between file systems.
    std::sort(names.begin(), names.end());
    // Both vectors grow in step, because one index is used to read a name and its origin.
    for (std::string& name : names)
    {
        mProfileNames.push_back(std::move(name));
        mProfileIsUser.push_back(isUser);
    }
}

void BrowsableVelocityEditor::RefreshProfiles()
{
    mProfileNames.clear();
    mProfileIsUser.clear();
    const std::string factory = GetFactoryFolder();
    // Without a factory folder the list stays empty and the user folder is not read.
    if (!IsFolder(factory))
        return;
    ListProfiles(factory, false);
    const std::string user = GetUserFolder();
    if (IsFolder(user))
        ListProfiles(user, true);
}

void BrowsableVelocityEditor::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr || component != mListButton)
        return;
    // Listing files and building the menu can throw; the exception is logged here and does not
    // reach JUCE's mouse dispatch.
    try
    {
        ShowProfileMenu();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, mWidgetName, ": profile menu not shown: ", e.what());
    }
}

void BrowsableVelocityEditor::ShowProfileMenu()
{
    if (mCurveEditor == nullptr || mListButton == nullptr)
        return;
    // Rescanned at each opening, so a profile saved or removed since the last menu is accounted
    // for.
    RefreshProfiles();
    VelocityCurvePresetMenu::Look look;
    look.font = mListButton->GetEffectiveFont();
    look.hoverColour = mHoverColour;
    look.textColour = mListButton->GetTextColour();
    look.highlightTextColour = mHighlightTextColour;
    look.itemHeight = std::max(1, static_cast<int>(static_cast<float>(getHeight()) * mItemHeightFactor));
    auto menu = std::make_shared<VelocityCurvePresetMenu>(GetUserFolder(), look);
    // Index 0 gets id 1, as a JUCE menu answers 0 when dismissed. An entry counts as current only
    // while the curve is unchanged since its load.
    for (std::size_t i = 0; i < mProfileNames.size(); ++i)
        menu->AddProfileItem(static_cast<int>(i) + 1, mProfileNames[i], mProfileIsUser[i],
                             !mCurveEditor->IsCurveChanged() && static_cast<int>(i) == mCurrentProfileIndex);
    // The answer holds the menu and its entries until it comes; the async layer drops it once we went.
    AsyncPopups::ShowMenu(*this, menu->BuildRequest(mListButton->getScreenBounds()),
                          [this, menu](int result) { OnMenuAnswer(menu, result); });
}

void BrowsableVelocityEditor::OnMenuAnswer(const std::shared_ptr<VelocityCurvePresetMenu>& menu, int result)
{
    if (menu == nullptr)
        return;
    // The flag alone is not enough: a dismissed menu answers 0 and "Save As" has its own id, and
    // neither names a profile to delete.
    if (menu->IsDeleteRequested() && result > 0 && result < menu->GetSaveAsId())
    {
        menu->DeleteUserProfile(result);
        // The menu comes back with what is left, renumbered.
        ShowProfileMenu();
        return;
    }
    // Taken from the answered menu, since the new listing may have another length. With three
    // entries, 2 loads index 1, 4 opens the dialog, and 0 matches neither branch.
    const int saveAs = menu->GetSaveAsId();
    RefreshProfiles();
    if (result > 0 && result < saveAs)
    {
        const auto index = static_cast<std::size_t>(result - 1);
        // Files may have gone while the menu was open; a position past the end of the new list
        // loads nothing.
        if (index < mProfileNames.size())
            LoadProfile(mProfileNames[index], mProfileIsUser[index], result - 1);
    }
    else if (result == saveAs)
        ShowSaveAsDialog();
}

void BrowsableVelocityEditor::LoadProfile(const std::string& profileName, bool isUserProfile, int index)
{
    if (mCurveEditor == nullptr || !IsSafePathPart(profileName))
        return;
    const std::string folder = isUserProfile ? GetUserFolder() : GetFactoryFolder();
    if (!IsFolder(folder))
        return;
    // Only the profile's own file: another file of that stem is no profile.
    const std::string path = (fs::path(folder) / (profileName + "." + kExtension)).string();
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return;
    try
    {
        XmlDocument document;
        std::string text;
        VelocityProfilePoints points;
        // A file that cannot be read is treated like one without a root: logged, with the curve
        // left alone.
        const VelocityProfileRead read =
            ReadXmlFile(path, document, text, false) ? ReadVelocityProfile(document, points) : VelocityProfileRead::kNoRoot;
        if (read == VelocityProfileRead::kNoRoot)
        {
            VLOG(LogChannel::kMidi, CLog::kError, " Error on opening XML file : filename_plug_prefmidi = " + path);
            return;
        }
        // An incomplete profile is dropped without a log entry. Its points went into the local
        // variable only, so the curve is unaffected.
        if (read == VelocityProfileRead::kIncomplete)
            return;
        // The curve takes the points before WritePointsToParameters runs, since that call gets no
        // points of its own.
        mCurveEditor->SetPoints(points);
        {
            // The sound follows the curve shown: one undo step, one edit per parameter.
            const UndoStep step(mPresetManager);
            mCurveEditor->WritePointsToParameters();
        }
        // Cleared after the points and parameters are in place, so the next menu can mark this
        // profile as current.
        mCurveEditor->SetCurveChanged(false);
        mCurrentProfileName = profileName;
        mCurrentProfileIndex = index;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kDescription, CLog::kError, "[XML] Error on parse midi config file " + path + " : " + e.what());
        // The exception may have come after the points were set, so no profile is claimed as
        // current any more.
        ClearCurrentProfile();
    }
    catch (...)
    {
        VLOG(LogChannel::kDescription, CLog::kError, "[XML] Error on parse midi config file " + path);
        ClearCurrentProfile();
    }
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(VelquinDialog* dialog)
{
    if (dialog == nullptr || mCurveEditor == nullptr)
        return false;
    const std::string name = dialog->GetAttributeValue(kNameField);
    // The name becomes a file name in the user folder and nothing else.
    if (!IsSafePathPart(name))
    {
        VLOG(LogChannel::kMidi, CLog::kError, " Refused velocity curve name " + name);
        if (auto* asking = dynamic_cast<OkCancelDialog*>(dialog))
            asking->SetDescriptionBold("Please choose a name that is not a path", false);
        return false;
    }
    const std::string folder = GetUserFolder();
    const std::string path = folder.empty() ? std::string() : (fs::path(folder) / (name + "." + kExtension)).string();
    try
    {
        std::error_code error;
        // create_directories also returns false when the folder already exists, hence the
        // is_directory test before it.
        if (folder.empty() || (!fs::is_directory(folder, error) && !fs::create_directories(folder, error)))
        {
            VLOG(LogChannel::kMidi, CLog::kError, " Failed to save midi config pref on file " + path);
            return false;
        }
        // Formatted before the file is opened: if this throws, an existing profile of that name
        // has not been truncated yet.
        const std::string text = FormatVelocityProfile(mCurveEditor->GetPoints());
        // Truncating replaces a profile of the same name. Binary mode keeps the line ends as they
        // were formatted.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file.is_open())
        {
            VLOG(LogChannel::kMidi, CLog::kError, " Failed to save midi config pref on file " + path);
            return false;
        }
        file << text;
        file.flush();
        file.close();
        // Output is buffered, so a full disk may show only at the flush or the close. The stream
        // state tested here covers the write and both of those.
        if (!file)
        {
            VLOG(LogChannel::kMidi, CLog::kError, " Failed to save midi config pref on file " + path);
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kDescription, CLog::kError, "[XML] Error on write midi config file " + path + " : " + e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kDescription, CLog::kError, "[XML] Error on write midi config file " + path);
    }
    return false;
}

void BrowsableVelocityEditor::ShowSaveAsDialog()
{
    const char* description = "Please choose a new name \nfor this velocity curve";
    // Destroys an earlier dialog before the next one is built, so two of them are never children
    // of this widget at once.
    mSaveDialog.reset();
    mSaveDialog = std::make_unique<OkCancelDialog>(
        "Save current velocity curve", juce::String(description),
        [this](VelquinDialog* dialog) { return SaveVelocityCurveFile(dialog); }, std::string(), std::string(), nullptr,
        [](VelquinDialog*) { return true; }, std::string());
    OkCancelDialog& dialog = *mSaveDialog;
    dialog.setSize(300, 130);
    dialog.SetDescription(juce::String(description), 50);
    dialog.UpdateChildrenBounds();
    // The field starts with the loaded profile's name, or empty if there is none.
    // SaveVelocityCurveFile reads it back under the same key.
    dialog.AddTextEditor(kNameField, std::string(), mCurrentProfileName, [](VelquinDialog*) { return true; });
    // Declared here, its backdrop covers this widget while it is open.
    addChildComponent(dialog);
    dialog.UpdateAfterChildrenLoading();
    dialog.ShowModal(nullptr);
}

} // namespace Velquin::JuceVelquinLib

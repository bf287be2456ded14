/*
 * Shows the details of the current preset, or of several selected ones, and hands edited fields
 * back to the browser controller. Refresh gathers the values into a PresetEditInfo kept by
 * Model(), ShowInfo puts them into the widgets, and UpdateEditState decides which of them can be
 * edited. ApplyEdit goes the other way: it reads the widgets, compares them with the info last
 * shown, refuses conflicts and then updates each shown key. Slots and user events do this work
 * inside Guarded, because Controller() throws while there is no open catalogue.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetInfoViewer.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledComponent.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ResultList.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace Velquin::JuceVelquinLib::BrowserViews {

using DeclarativeUI::SmartComponent;
// The class scope hides the widget's name.
using Box = JuceVelquinLib::TextBox;

namespace {

constexpr char kNoController[] = "The preset Browser Controller hasn't been created yet";
// Input limits of the text boxes and comboboxes. The name's limit grows by one while the modified
// marker is shown, see PresetModifiedChanged.
constexpr std::int32_t kCommentLength = 250;
constexpr std::int32_t kNameLength = 32;
constexpr std::int32_t kDesignerLength = 21;
constexpr std::int32_t kTypeLength = 16;
constexpr std::int32_t kPackLength = 22;
// Timer id and delay in milliseconds, given to the controller when the 'd' key steps to the next
// preset.
constexpr std::int32_t kLoadTimer = 1;
constexpr std::int32_t kLoadDelayMs = 1000;
// Products whose category the product table knows; others list every value.
constexpr std::int32_t kKnownProducts = 57;

// A whole decimal key or index; false for any other text.
bool ReadInteger(const std::string& text, std::int64_t& value)
{
    // The text is accepted only if the number uses all of it and has no fraction: "12" gives 12,
    // while "12a", "1.5" and an empty text give false and leave value untouched.
    const NumberPrefix<double> number = ParseNumberPrefix<double>(text);
    if (text.empty() || number.length != text.size() || number.outOfRange ||
        number.value != static_cast<double>(static_cast<std::int64_t>(number.value)))
        return false;
    value = static_cast<std::int64_t>(number.value);
    return true;
}

std::int32_t ReadInt(const std::string& text, std::int32_t fallback)
{
    // A whole number outside the 32-bit range is treated like unreadable text: "3000000000" gives
    // the fallback.
    std::int64_t value = 0;
    return ReadInteger(text, value) && value >= INT32_MIN && value <= INT32_MAX ? static_cast<std::int32_t>(value)
                                                                                 : fallback;
}

// A name that becomes a file or folder name, and one plain path part.
bool IsValidFileName(const std::string& name)
{
    return IsReservedFileName(name) && IsSafePathPart(name);
}

void SetEnabled(juce::Component* component, bool enabled)
{
    if (component)
        component->setEnabled(enabled);
}

} // namespace

PresetInfoViewer::PresetInfoViewer(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name)
    , ISmartComponentListener(name + "_Listener")
    , mPresetManager(presetManager)
{
    // Built with the editor; the browser's catalogue may open later.
    if (!CanReachBrowserController(presetManager))
        throw std::runtime_error(kNoController);
    // Registered after the check above, since the destructor that removes the listener does not
    // run when the constructor throws.
    mPresetManager->AddListener(this);
    RegisterSignalsAndSlots();
}

PresetInfoViewer::~PresetInfoViewer()
{
    mPresetManager->RemoveListener(this);
    // The children can outlive this destructor's body and must forget the listener now. A pointer
    // is null here if its child was not found, or if it is a button that onSmartComponentDestroyed
    // has cleared.
    for (SmartComponent* child : std::initializer_list<SmartComponent*>{
             mFavoriteButton, mEditButton, mDeleteButton, mNameBox, mDesignerBox, mCommentBox, mTypeSelector,
             mPackSelector})
        if (child)
            child->RemoveListener(this);
}

PresetInfoViewer* PresetInfoViewer::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::XmlBuildContext& context, IPresetManager* presetManager)
{
    // Held by a unique_ptr until the end, so a throw while the attributes are read frees the
    // viewer. The caller then owns the returned pointer. node is dereferenced and must not be
    // null.
    auto viewer = std::make_unique<PresetInfoViewer>(name, presetManager);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        node->first_attribute("predefined-style"), context.mPredefinedStyles, context.mStringConstants);
    viewer->mEditableCharacteristics = DeclarativeUI::UIBuilderUtils::GetBoolAttributeWithMax(
        "editable-characteristics", node, style, true, context);
    return viewer.release();
}

// Turns a std::exception into a log line, so that it does not leave a slot or an event handler.
// What the work had done before the throw stays done, and the caller is not told of the failure.
void PresetInfoViewer::Guarded(const char* what, const std::function<void()>& work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Preset info viewer ", what, " failed: ", e.what());
    }
}

PresetBrowserController& PresetInfoViewer::Controller() const
{
    // The viewer shows inside the browser, which opened the catalogue: it never opens it itself.
    if (PresetBrowserController* controller = PeekBrowserController(mPresetManager))
        return *controller;
    throw std::runtime_error(kNoController);
}

PresetInfoModel& PresetInfoViewer::Model()
{
    // Created on first use, because the model needs a controller that may not exist when the
    // viewer is built. If Controller() throws, mModel stays empty and the next call tries again.
    if (!mModel)
        mModel.emplace(Controller(), mPresetManager);
    return *mModel;
}

void PresetInfoViewer::RegisterSignalsAndSlots()
{
    RegisterSignal("SaveAs", &mSaveAs);
    RegisterSignal("Save", &mSave);
    RegisterSignal("DisableEdit", &mDisableEdit);
    RegisterSlot<void(const std::string&, int)>("AddOrRemoveCharacteristicsView", [this](const std::string& n, int s) {
        Guarded("slot", [&] { AddOrRemoveView(mCharacteristicsView, mCharacteristicsSet, n, s, false); });
    });
    RegisterSlot<void(const std::string&, int)>("AddOrRemoveCharacteristicsSet", [this](const std::string& n, int s) {
        Guarded("slot", [&] { AddOrRemoveSet(mCharacteristicsSet, mCharacteristicsView, n, s); });
    });
    RegisterSlot<void(const std::string&, int)>("AddOrRemoveTagsView", [this](const std::string& n, int s) {
        Guarded("slot", [&] { AddOrRemoveView(mTagsView, mTagsSet, n, s, true); });
    });
    RegisterSlot<void(const std::string&, int)>("AddOrRemoveTagsSet", [this](const std::string& n, int s) {
        Guarded("slot", [&] { AddOrRemoveSet(mTagsSet, mTagsView, n, s); });
    });
    RegisterSlot<void()>("UpdateInfo", [this] { Guarded("slot", [this] { Refresh(); }); });
    RegisterSlot<void(const std::string&, int)>("component-event", [this](const std::string&, int) {
        Guarded("slot", [this] { Refresh(); });
    });
    RegisterSlot<void(int)>("SavePreset", [this](int value) {
        Guarded("slot", [&] {
            // A value of 0 is ignored. In edit mode the Save signal goes out only after ApplyEdit
            // has succeeded, so a refused edit is not saved; outside edit mode it goes out
            // directly.
            if (value == 0 || (mEditMode && !ApplyEdit()))
                return;
            mSave();
        });
    });
    RegisterSlot<void(int)>("delete-preset", [this](int value) {
        Guarded("slot", [&] {
            if (value != 0)
                AskDeletePresets();
        });
    });
}

// The set has the last word: once the name is switched in the view, the names selected in the set
// become both the content and the selection of the view. clearPending is true for tags and false
// for characteristics, whose pending changes ApplyEdit reads later.
void PresetInfoViewer::AddOrRemoveView(SmartFilledComponent* view, SmartFilledComponent* set, const std::string& name,
                                       int state, bool clearPending)
{
    if (!view || !set)
        return;
    view->AddOrRemoveName(state > 0, name, false, false);
    const std::vector<std::string> names = set->GetSelectedNames();
    view->SetContent(names, IsMultipleSelection(), clearPending);
    view->SetSelectedNames(names, false);
}

void PresetInfoViewer::AddOrRemoveSet(SmartFilledComponent* set, SmartFilledComponent* view, const std::string& name,
                                      int state)
{
    if (!view || !set)
        return;
    // The opposite direction: the set keeps its own content and takes only the selection from the
    // view.
    set->AddOrRemoveName(state > 0, name, false, false);
    set->SetSelectedNames(view->GetSelectedNames(), false);
}

// ------------------------------------------------------------------------------------- binding

Box* PresetInfoViewer::BindTextBox(const std::string& name, int maxLength, bool comment)
{
    // The result is never null: a missing box, or a component of that name with another class,
    // ends the loading with a throw.
    auto* box = dynamic_cast<Box*>(GetChildByName(name, true));
    if (!box)
        throw std::runtime_error("Mandatory component " + name + " not found");
    // Name and designer accept only kNameCharacters; the comment also accepts the extra ones.
    box->SetInputRestrictions(maxLength, std::string(kNameCharacters) + (comment ? kCommentExtraCharacters : ""));
    box->SetEditable(true);
    box->AddListener(this);
    return box;
}

BrowserCombobox* PresetInfoViewer::BindCombobox(const std::string& name, int maxLength)
{
    auto* combobox = dynamic_cast<BrowserCombobox*>(GetChildByName(name, true));
    if (!combobox)
        throw std::runtime_error("Mandatory component " + name + " not found");
    combobox->AddListener(this);
    // Stays disabled until UpdateEditState has found out whether the preset can be edited.
    combobox->setEnabled(false);
    if (Box* box = combobox->GetTextBox())
        box->SetInputRestrictions(maxLength, kNameCharacters);
    return combobox;
}

void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    auto pane = [this](const std::string& name) { return dynamic_cast<SmartFilledComponent*>(GetChildByName(name, true)); };
    mCharacteristicsView = pane("preset_viewer_characteristics");
    if (!mCharacteristicsView)
        throw std::runtime_error("Mandatory component preset_viewer_characteristics for the characteristics not found");
    mCharacteristicsSet = pane("Characteristics Set");
    if (!mCharacteristicsSet)
        throw std::runtime_error("Mandatory component Characteristics Set for the characteristics not found");
    mTagsView = pane("preset_viewer_tags");
    if (!mTagsView)
        VLOG(LogChannel::kGui, CLog::kNotice, "Component preset_viewer_tags not found. Tags will not be displayed.");
    mTagsSet = pane("Tags Set");
    if (!mTagsSet)
        VLOG(LogChannel::kGui, CLog::kNotice, "Component Tags Set not found. Tags will not be displayed.");
    mCommentBox = BindTextBox("Preset Comments Editor", kCommentLength, true);
    mNameBox = BindTextBox("Preset Name Editor", kNameLength, false);
    mDesignerBox = BindTextBox("Preset Sound Designer Editor", kDesignerLength, false);
    mTypeSelector = BindCombobox("Preset Type Selector", kTypeLength);
    mPackSelector = BindCombobox("Preset Pack Selector", kPackLength);
    mFavoriteButton = dynamic_cast<Button*>(GetChildByName("Preset Favorite Selector", true));
    if (!mFavoriteButton)
        throw std::runtime_error("Mandatory component Preset Favorite Selector for the favorite button not found");
    mFavoriteButton->setEnabled(true);
    mFavoriteButton->AddListener(this);
    // Looked up after the panes, boxes, selectors and the favourite button, each of which throws
    // if missing. An mEditButton that is set therefore means that those were found too, and
    // Refresh tests just this pointer.
    mEditButton = dynamic_cast<Button*>(GetChildByName("edit save preset view button", true));
    if (!mEditButton)
        throw std::runtime_error("Mandatory component edit save preset view button not found");
    mDeleteButton = dynamic_cast<Button*>(GetChildByName("delete cancel preset button", true));
    mCharacteristicsSet->SetEditRestrictions();
    if (mTagsSet)
        mTagsSet->SetEditRestrictions();
    mPlaylistTitle = GetChildByName("Preset Playlist Title", true);
}

void PresetInfoViewer::InitAfterAllGUILoaded(juce::Component* root)
{
    // A root that is not a SmartComponent ends in the same exception as a missing popup.
    auto* rootComponent = dynamic_cast<SmartComponent*>(root);
    mMessagePopup = rootComponent ? dynamic_cast<MessagePopup*>(rootComponent->GetChildByName("MessagePopup", true))
                                  : nullptr;
    if (!mMessagePopup)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
}

void PresetInfoViewer::InitAsynchronouslyAtTheEnd()
{
    // The browser opens its catalogue later, when it first shows: the viewer refreshes then.
    if (!PeekBrowserController(mPresetManager))
        return;
    Guarded("start", [this] {
        // Refresh returns early when no browser is bound to the controller; UpdateEditState then
        // still sets the fields and buttons.
        Refresh();
        UpdateEditState();
    });
}

void PresetInfoViewer::CurrentPresetChanged()
{
    // A preset loaded while the panel is open: its details, not the last one's.
    if (!DeclarativeUI::IsShowingInWindow(*this))
        return;
    Guarded("update", [this] { Refresh(); });
}

void PresetInfoViewer::onSmartComponentDestroyed(SmartComponent* component)
{
    // Refresh and UpdateButtons test these pointers, and the destructor skips the null ones, so
    // clearing them here keeps a destroyed button from being used.
    if (component == mFavoriteButton)
        mFavoriteButton = nullptr;
    if (component == mEditButton)
        mEditButton = nullptr;
    if (component == mDeleteButton)
        mDeleteButton = nullptr;
}

// ------------------------------------------------------------------------------------- what is shown

bool PresetInfoViewer::IsPlaylistCopy() const
{
    return mPresetManager->GetCurrentPreset().mId.mPlaylistPreset != 0;
}

bool PresetInfoViewer::IsConvertedToMulti() const
{
    return mPresetManager->GetCurrentPreset().mId.mMultiFromSingle;
}

bool PresetInfoViewer::CanEdit()
{
    // The keys and the factory mark come from the info stored last, so this is meaningful only
    // after the model has been filled. Several presets marked as factory are refused outside sound
    // design mode, whatever the current preset is.
    const PresetEditInfo& info = Model().GetEditInfo();
    const bool soundDesign = mPresetManager->IsSoundDesignModeOn();
    if (info.mPresetKeys.size() > 1 && info.mFactory && !soundDesign)
        return false;
    const PresetDataId current = mPresetManager->GetCurrentPreset().mId;
    // Sound design mode allows the edit; without it the current preset must be a user preset or a
    // playlist's copy. A factory preset can thus be edited as a copy in a playlist but not in its
    // own place.
    return soundDesign || !current.mIsFactory || current.mPlaylistPreset != 0;
}

bool PresetInfoViewer::IsMultipleSelection()
{
    // A missing controller, browser or list counts as no multiple selection, so callers need no
    // tests of their own.
    PresetBrowserController* controller = PeekBrowserController(mPresetManager);
    PresetBrowser* browser = controller ? controller->GetPresetBrowser() : nullptr;
    auto* list = browser ? dynamic_cast<ResultList*>(browser->GetResultList()) : nullptr;
    return list && list->GetSelection().size() > 1;
}

std::int32_t PresetInfoViewer::ShownCategory()
{
    // An unreadable instrument key falls back to the current product. Products 0 to 56 get their
    // category from the product table; any other index gives 0.
    const std::int32_t product = ReadInt(Model().GetEditInfo().mInstrumentKey, GetCurrentProductIndex());
    return product >= 0 && product < kKnownProducts ? GetProductCategory(product) : 0;
}

void PresetInfoViewer::Refresh()
{
    if (!mEditButton || !PeekBrowserController(mPresetManager))
        return;
    PresetBrowserController& controller = Controller();
    PresetBrowser* browser = controller.GetPresetBrowser();
    if (!browser)
        return;
    // Only the button is reset here; mEditMode itself is settled near the end, from CanEdit.
    if (mEditMode)
        mEditButton->SetToggleState(false, false);
    bool shown = false;
    if (IsMultipleSelection())
    {
        // The cast cannot give null here, as IsMultipleSelection has just made the same one
        // successfully.
        const std::vector<int>& selection = dynamic_cast<ResultList*>(browser->GetResultList())->GetSelection();
        Model().LoadSelection(std::vector<std::int32_t>(selection.begin(), selection.end()));
        shown = ShowInfo(Model().GetEditInfo());
    }
    else
    {
        // A local copy, so the id reference below stays valid while the panes and the model are
        // being filled.
        const PresetData current = mPresetManager->GetCurrentPreset();
        const PresetDataId& id = current.mId;
        PresetEditInfo info;
        info.mName = id.mName;
        std::int32_t product = id.mInstrument;
        // Instrument 1 without the multi mark is replaced by the first child's instrument if there
        // are at least two children, and by 0 otherwise. Other instruments pass unchanged and
        // become the key's text, which ShownCategory reads back.
        if (product == 1 && id.mMulti == 0)
            product = current.mChildren.size() >= 2 ? current.mChildren.front().mInstrument : 0;
        info.mInstrumentKey = FormatNumber(product, NumberFormat::kFixed, 0);
        auto* playlists = dynamic_cast<PlaylistController*>(&controller.GetPlaylistController());
        // Without playlists the entry is empty, and so is its path, which means that playlists is
        // valid inside the branch below.
        const PlaylistEntry entry = playlists ? playlists->GetCurrentEntry() : PlaylistEntry();
        // The path is taken over only if the chosen playlist entry bears the current preset's
        // name. AskDeletePresets compares this path later to tell a removal from the playlists
        // from a real deletion.
        if (!entry.mFilePath.empty() && entry.mName == id.mName)
        {
            info.mFilePath = entry.mFilePath;
            if (mPlaylistTitle)
            {
                const auto [playlist, preset] = playlists->GetCurrentPlaylistAndPresetNames();
                mPlaylistTitle->SetText(playlist + ": " + preset);
                mPlaylistTitle->repaint();
            }
        }
        const bool soundDesign = mPresetManager->IsSoundDesignModeOn();
        info.mComment = id.mComment;
        info.mTypeName = id.mType;
        info.mTypeKey = Model().GetTypeKeyId(id.mType);
        info.mPackName = id.mPack;
        info.mPackKey = Model().GetPackKeyId(id.mPack, soundDesign);
        info.mFavorite = id.mIsFavorite ? "1" : "0";
        info.mSoundDesigner = id.mDesigner;
        info.mFactory = id.mIsFactory;
        info.mHidden = id.mPlaylistPreset != 0;
        info.mCharacteristicNames = id.mCharacteristics;
        // Stored before ShowInfo and CanEdit, since both read the model and would otherwise work
        // with the previous preset.
        Model().SetEditInfo(info);
        shown = ShowInfo(info);
    }
    if (shown)
    {
        // Edit mode follows from CanEdit as soon as something is shown, with no separate step by
        // the user. If ShowInfo found its widgets missing, the mode stays as it was.
        const bool editable = CanEdit();
        if (editable != mEditMode)
            mEditMode = editable;
    }
    // Called directly and not through SetEditMode, which returns when the mode is unchanged, while
    // the fields still have to follow the new preset.
    UpdateEditState();
}

bool PresetInfoViewer::ShowInfo(const PresetEditInfo& info)
{
    if (!mNameBox || !mFavoriteButton)
        return false;
    // With two or more keys the empty fields show the multiple-selection hint; with fewer the hint
    // is cleared.
    const std::string hint = info.mPresetKeys.size() >= 2 ? kMultipleSelection : "";
    for (Box* box : {mNameBox, mDesignerBox, mCommentBox, mTypeSelector->GetTextBox(), mPackSelector->GetTextBox()})
        if (box)
            box->SetEmptyText(hint);
    mNameBox->SetTextAndResetCaret(info.mName);
    mNameBox->resized();
    mNameBox->repaint();
    mDesignerBox->SetText(info.mSoundDesigner);
    mDesignerBox->repaint();
    mCommentBox->SetText(info.mComment);
    // Drawn as not editable for now. Refresh and AskDeletePresets call UpdateEditState afterwards,
    // which draws it again with the real state.
    RefreshCharacteristicsView(false);
    const std::int32_t category = ShownCategory();
    mTypeSelector->SetCategory(category);
    mPackSelector->SetCategory(category);
    // A value that differs across the selection is shown as empty. ApplyEdit later takes such an
    // empty field to mean that each preset keeps its own value.
    mTypeSelector->SetEditedText(info.HasSeveralValues(PresetEditInfo::kTypeKey) ? "" : info.mTypeName);
    mPackSelector->SetEditedText(info.HasSeveralValues(PresetEditInfo::kPackKey) ? "" : info.mPackName);
    mFavoriteButton->SetToggleState(info.mFavorite == "1", false);
    return true;
}

void PresetInfoViewer::RefreshNamesView(SmartFilledComponent* view, bool editable, bool tags)
{
    if (!view)
        return;
    std::vector<std::string> names;
    if (tags)
        Model().GetTagNames(names, -1);
    else
        Model().GetCharacteristicNames(names, -1);
    // The last element (the way to the full list of names) is offered only while the preset can be edited.
    view->SetLastElement(editable);
    // The view lists just the names that the preset has, so content and selection are the same
    // vector.
    view->SetContent(names, IsMultipleSelection(), true);
    view->SetSelectedNames(names, false);
}

void PresetInfoViewer::RefreshNamesSet(SmartFilledComponent* set, SmartFilledComponent* view,
                                       const std::vector<std::string>& all, bool withAddItem)
{
    if (!set)
        return;
    // A copy, because the add item is appended to it and the caller's list must not change.
    std::vector<std::string> names = all;
    if (withAddItem)
        names.push_back(set->GetAddItemText());
    set->SetContent(names, IsMultipleSelection(), true);
    if (view)
        set->SetSelectedNames(view->GetSelectedNames(), false);
}

void PresetInfoViewer::RefreshCharacteristicsView(bool editable)
{
    RefreshNamesView(mCharacteristicsView, editable, false);
}

void PresetInfoViewer::RefreshTagsView(bool editable)
{
    RefreshNamesView(mTagsView, editable, true);
}

void PresetInfoViewer::RefreshCharacteristicsSet()
{
    // Characteristics get the add item only if mEditableCharacteristics is set; the tags' set
    // below gets it without a condition.
    RefreshNamesSet(mCharacteristicsSet, mCharacteristicsView, Controller().GetCharacteristicNames(ShownCategory()),
                    mEditableCharacteristics);
}

void PresetInfoViewer::RefreshTagsSet()
{
    if (mTagsSet)
        RefreshNamesSet(mTagsSet, mTagsView, Controller().GetTagNames(ShownCategory()), true);
}

void PresetInfoViewer::UpdateEditState()
{
    if (!mNameBox)
        return;
    // A preset converted to a multi is read-only here even when CanEdit allows the edit.
    // UpdateButtons repeats this condition, and the two must stay alike, or the buttons would not
    // match the fields.
    const bool editable = CanEdit() && !IsConvertedToMulti();
    if (editable)
    {
        // Brings back the normal limits after PresetModifiedChanged has widened them for the
        // marker.
        mNameBox->SetInputRestrictions(kNameLength, kNameCharacters);
        // A name belongs to one preset, so the box is enabled for exactly one key, not for none or
        // several.
        mNameBox->setEnabled(Model().GetEditInfo().mPresetKeys.size() == 1);
    }
    else
        mNameBox->setEnabled(false);
    // The pack selector is enabled here along with the others and switched off again at the end
    // for a playlist's copy, so this loop has to come before that step. An absent tags view is
    // skipped by SetEnabled.
    for (juce::Component* field : std::initializer_list<juce::Component*>{
             mCommentBox, mTypeSelector, mPackSelector, mCharacteristicsView, mTagsView, mDesignerBox})
        SetEnabled(field, editable);
    // Each view is refreshed before its set, because the set copies its selection from the view.
    RefreshCharacteristicsView(editable);
    RefreshCharacteristicsSet();
    RefreshTagsView(editable);
    RefreshTagsSet();
    // Emitted on each update of a preset that cannot be edited, not just when the state changes.
    if (!editable)
        mDisableEdit();
    UpdateButtons();
    // A playlist's copy never changes bank.
    if (IsPlaylistCopy())
        mPackSelector->setEnabled(false);
}

void PresetInfoViewer::UpdateButtons()
{
    if (!mEditButton || !mFavoriteButton)
        return;
    if (mDeleteButton)
    {
        mDeleteButton->SetText("Delete");
        mDeleteButton->repaint();
    }
    mEditButton->SetText("Save");
    mEditButton->repaint();
    const bool editable = CanEdit() && !IsConvertedToMulti();
    mEditButton->setEnabled(editable);
    mEditButton->setVisible(editable);
    if (mDeleteButton)
    {
        mDeleteButton->setEnabled(editable);
        mDeleteButton->setVisible(editable);
    }
    mFavoriteButton->setVisible(!IsConvertedToMulti());
    // The comment's parent is hidden only if the comment is empty and cannot be edited, so an
    // existing comment stays readable.
    if (juce::Component* parent = mCommentBox->getParentComponent())
        parent->setVisible(editable || !mPresetManager->GetCurrentPreset().mId.mComment.empty());
}

void PresetInfoViewer::SetEditMode(bool editable)
{
    if (editable == mEditMode)
        return;
    mEditMode = editable;
    UpdateEditState();
}

void PresetInfoViewer::PresetModifiedChanged(const PresetDataId&, std::int32_t, std::int32_t)
{
    Guarded("update", [this] {
        if (!mNameBox || IsMultipleSelection())
            return;
        // The box must take the marker as well: a name of 32 characters with a one-character
        // marker needs 33, and '*' is not left to kNameCharacters. ApplyEdit strips a trailing '*'
        // again.
        mNameBox->SetInputRestrictions(kNameLength + 1, std::string(kNameCharacters) + "*");
        mNameBox->SetText(mPresetManager->GetCurrentPreset().mId.mName + mPresetManager->GetModifiedMarker());
        mNameBox->repaint();
    });
}

// ------------------------------------------------------------------------------------- events

void PresetInfoViewer::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The second test matters when both pointers are null, since the first would then find them
    // equal.
    if (component != mFavoriteButton || !mFavoriteButton)
        return;
    Guarded("favourite", [this] {
        const bool favorite = mFavoriteButton->GetToggleState();
        std::vector<std::int64_t> keys;
        for (const std::string& key : Model().GetEditInfo().mPresetKeys)
        {
            std::int64_t value = 0;
            if (ReadInteger(key, value))
                keys.push_back(value);
        }
        Controller().SetFavorites(keys, favorite);
        // For a single preset the manager's own copy is changed too and its listeners are told,
        // which refreshes this panel as well while it is showing. With several selected, only the
        // controller gets the change.
        if (!IsMultipleSelection())
        {
            mPresetManager->SetCurrentPresetFavorite(favorite);
            mPresetManager->NotifyCurrentPresetChanged();
        }
    });
}

void PresetInfoViewer::onSmartComponentEditFinished(SmartComponent*, bool validated)
{
    Guarded("edit", [&] {
        // An abandoned edit writes nothing and only gives the focus back. A validated one goes
        // through ApplyEdit, which returns the focus itself when it succeeds.
        if (!validated)
        {
            ReturnFocusToResultList();
            return;
        }
        ApplyEdit();
        if (IsPlaylistCopy())
            mPresetManager->MarkPresetModified(0, -1);
    });
}

bool PresetInfoViewer::keyPressed(const juce::KeyPress& key)
{
    // The shortcuts exist only in sound design mode. Returning false lets JUCE offer the key to
    // the parent components.
    if (!mPresetManager->IsSoundDesignModeOn() || !isVisible())
        return false;
    const juce::juce_wchar character = key.getTextCharacter();
    // Starts as true, so a key whose work throws inside Guarded still counts as used; only an
    // unknown key sets it to false.
    bool handled = true;
    Guarded("key", [&] {
        if (character == 'q')
        {
            SetEditMode(CanEdit());
            if (Box* box = mPackSelector->GetTextBox())
                box->SetEditMode(false);
        }
        else if (character == 'z')
        {
            ApplyEdit();
            if (mEditMode || CanEdit())
            {
                // Set directly, because SetEditMode(false) would return at once if the mode was
                // already off, while the fields still need their update.
                mEditMode = false;
                UpdateEditState();
            }
        }
        else if (character == 'd')
        {
            Controller().StepPreset(1);
            // Starting a JUCE timer that is already running restarts it, so several quick steps
            // lead to one timeout, 1000 ms after the last of them.
            Controller().startTimer(kLoadTimer, kLoadDelayMs);
        }
        else
            handled = false;
    });
    return handled;
}

void PresetInfoViewer::ReturnFocusToResultList()
{
    PresetBrowser* browser = Controller().GetPresetBrowser();
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // The focus moves only if it is on this viewer or one of its children. A focus elsewhere in
    // the interface, or none at all, is left as it is.
    if (!browser || !focused || (focused != this && !isParentOf(focused)))
        return;
    if (PresetBrowserResultList* list = browser->GetResultList())
        list->TakeKeyboardFocus();
}

// ------------------------------------------------------------------------------------- applying an edit

void PresetInfoViewer::ShowMessage(const std::string& title, const std::string& text)
{
    if (!mMessagePopup)
        return;
    // The same popup also asks the delete question with its two buttons, so it is reset before it
    // is filled anew.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(text);
    mMessagePopup->Show(std::string());
}

bool PresetInfoViewer::Refuse(const std::string& title, const std::string& text)
{
    ShowMessage(title, text);
    // Puts the last shown values back into the widgets, which discards what was typed. The false
    // lets ApplyEdit end with a plain return of this call.
    ShowInfo(Model().GetEditInfo());
    return false;
}

// Works in phases: commit open editors, collect the widgets into edited, check names and
// conflicts, and only then update the presets. All refusals come before the first updatePreset, so
// a new check belongs before that point as well.
bool PresetInfoViewer::ApplyEdit()
{
    PresetBrowserController& controller = Controller();
    // A copy and not a reference, since the model can change while the edit is applied and this is
    // the state that the edit is compared with.
    const PresetEditInfo shown = Model().GetEditInfo();
    if (!controller.IsBrowserAttached() || shown.mPresetKeys.empty())
        return false;
    // The box with the keyboard focus may hold typed text that is not committed yet, so this has
    // to happen before GetText is read below.
    for (Box* box : {mNameBox, mDesignerBox, mCommentBox})
        if (box->GetEditor().hasKeyboardFocus(true))
        {
            box->CommitEditorText();
            box->SetEditMode(false);
        }
    mTypeSelector->CommitPendingEdit();
    mPackSelector->CommitPendingEdit();
    // The names go to the model before their key ids are looked up below, so that a name typed
    // just now can be found there.
    Model().AddPackOrType(mPackSelector->GetPort(), "Packs");
    Model().AddPackOrType(mTypeSelector->GetPort(), "Types");

    const bool soundDesign = mPresetManager->IsSoundDesignModeOn();
    const bool multiple = IsMultipleSelection();
    PresetEditInfo edited;
    edited.mName = mNameBox->GetText();
    // Removes the marker that PresetModifiedChanged may have put there: "Bass*" becomes "Bass".
    if (!edited.mName.empty() && edited.mName.back() == '*')
        edited.mName.pop_back();
    edited.mComment = mCommentBox->GetText();
    edited.mTypeName = mTypeSelector->GetEditedText();
    edited.mTypeKey = Model().GetTypeKeyId(edited.mTypeName);
    edited.mPackName = mPackSelector->GetEditedText();
    edited.mPackKey = Model().GetPackKeyId(edited.mPackName, soundDesign);
    edited.mFavorite = mFavoriteButton->GetToggleState() ? "1" : "0";
    edited.mSoundDesigner = mDesignerBox->GetText();
    // These values have no widget in this panel and are carried over from the info that was shown.
    edited.mInstrumentKey = shown.mInstrumentKey;
    edited.mFactory = shown.mFactory;
    edited.mHidden = shown.mHidden;
    edited.mFilePath = shown.mFilePath;
    // A field that differed across the selection and was left empty keeps each preset's own value.
    const std::pair<int, const std::string*> fields[] = {
        {PresetEditInfo::kName, &edited.mName},         {PresetEditInfo::kTypeKey, &edited.mTypeKey},
        {PresetEditInfo::kTypeName, &edited.mTypeName}, {PresetEditInfo::kPackKey, &edited.mPackKey},
        {PresetEditInfo::kPackName, &edited.mPackName}, {PresetEditInfo::kSoundDesigner, &edited.mSoundDesigner},
        {PresetEditInfo::kComment, &edited.mComment}};
    // The enum value is the bit's position, so an emptied comment that differed across the
    // selection sets 1u << kComment. A field that was the same in all selected presets is not
    // marked, and empty then counts as its new value.
    for (const auto& [bit, value] : fields)
        if (shown.HasSeveralValues(bit) && value->empty())
            edited.mSeveralValues |= 1u << bit;

    // Describes the preset as it would be after the edit and serves to look for another one
    // already in that place. In sound design mode that search is for a factory preset.
    PresetDataId identity(edited.mPackName, edited.mName, edited.mTypeName, edited.mSoundDesigner);
    identity.mInstrument = ReadInt(shown.mInstrumentKey, GetCurrentProductIndex());
    identity.mIsFactory = soundDesign;
    const PresetDataId current = mPresetManager->GetCurrentPreset().mId;
    // Checked for a single preset only, because with several selected the name and bank fields may
    // be left empty on purpose.
    if (!multiple)
    {
        if (!IsValidFileName(edited.mPackName) || (!soundDesign && edited.mPackName == "Factory"))
            return Refuse("Action canceled", "This bank name is not allowed.");
        if (!IsValidFileName(edited.mName))
            return Refuse("Action canceled", "This preset name is not allowed.");
    }
    // The multiple-selection text in the field does not count as a new bank name.
    const bool packChanged = edited.mPackName != kMultipleSelection && edited.mPackName != shown.mPackName;
    if (multiple && packChanged)
    {
        // Each selected preset is looked up as it would be in the new bank. A single clash, known
        // to the controller or found as a file, refuses the whole move before any preset is
        // written.
        bool conflict = false;
        for (const std::string& key : shown.mPresetKeys)
        {
            std::string path;
            controller.GetModel().GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {key},
                                                        path);
            PresetDataId moved = controller.GetPresetInfoByPath(path);
            moved.mPack = edited.mPackName;
            moved.mIsFactory = soundDesign;
            // After the first clash the two lookups in this statement are skipped.
            conflict = conflict || !controller.FindPresetPath(moved, true).empty() ||
                       mPresetManager->PresetFileExists(moved);
        }
        if (conflict)
            return Refuse("Overwriting", "You are trying to move a multiple selection, but one of the preset is "
                                         "already existing.\nOperation not permitted.");
    }
    else
    {
        const bool known = !controller.FindPresetPath(identity, true).empty();
        // A file that exists although the lookup does not know it can come from a spelling that
        // differs only in case: where the file system ignores case, "Bass" also finds "bass".
        if (!edited.mName.empty() && !edited.mPackName.empty() && mPresetManager->PresetFileExists(identity) &&
            !known && edited.mPackName != current.mPack)
            return Refuse("Overwriting (Case-Sensitive)",
                          "You are trying to update to an existing preset.\nOperation not permitted.");
        // identity is marked as factory in this mode, so a hit means that the edited user preset
        // would land on a factory preset of the same name and bank.
        if (soundDesign && !shown.mFactory && known)
            return Refuse("Overwriting (SD Mode)",
                          "You are trying to save a modified USER preset under a FACTORY preset with the SAME "
                          "PRESET and BANK name.\nOperation not permitted.");
        // The lookup also finds the edited preset itself, so a hit is a conflict only if the name
        // or bank has changed. Editing just the comment of a preset passes.
        if (known && (edited.mName != current.mName || edited.mPackName != current.mPack))
            return Refuse("Overwriting", "You are trying to update to an existing preset.\nOperation not permitted.");
    }

    bool characteristicsApplied = false;
    // A single preset gets its characteristics applied in any case, several only if the pane has
    // pending changes, so names the user did not touch stay as they are in each preset.
    // updatePreset is told through the flag.
    if (!multiple || !mCharacteristicsView->mPendingChanges.empty())
    {
        if (Model().ApplyCharacteristics(mCharacteristicsView->GetSelectedNames(), mCharacteristicsView->mPendingChanges))
        {
            RefreshCharacteristicsView(true);
            RefreshCharacteristicsSet();
        }
        characteristicsApplied = true;
    }
    bool tagsApplied = false;
    // Same rule as for the characteristics, but both tag panes are optional and must exist.
    if (mTagsView && mTagsSet && (!multiple || !mTagsView->mPendingChanges.empty()))
    {
        if (Model().ApplyTags(mTagsView->GetSelectedNames(), mTagsView->mPendingChanges))
        {
            RefreshTagsView(true);
            RefreshTagsSet();
        }
        tagsApplied = true;
    }
    auto* playlists = dynamic_cast<PlaylistController*>(&controller.GetPlaylistController());
    if (!multiple && current.mPlaylistPreset != 0 && playlists && playlists->HasCurrentEntry() &&
        mNameBox->GetText() != current.mName)
    {
        const std::int32_t entry = playlists->GetCurrentEntryIndex();
        const auto& entries = playlists->GetEntries();
        // The item index is used only for an entry within range that is not a header; otherwise -1
        // is passed.
        const bool preset = entry >= 0 && static_cast<std::size_t>(entry) < entries.size() &&
                            !entries[static_cast<std::size_t>(entry)].mIsHeader;
        playlists->RenamePresetInPlaylists(playlists->GetEntryPlaylistIndex(entry),
                                           preset ? entries[static_cast<std::size_t>(entry)].mItemIdx : -1,
                                           mNameBox->GetText());
    }
    const bool one = shown.mPresetKeys.size() == 1;
    // A single preset may have its comment emptied. For several, an empty comment passes false, so
    // it is not taken as a wish to erase them all.
    for (const std::string& key : shown.mPresetKeys)
        controller.updatePreset(edited, key, one || !edited.mComment.empty(), characteristicsApplied, tagsApplied);
    // The panes' values (names without presets are not among them; they go below); the list is read once,
    // by the refilter below.
    if (one)
        controller.UpdateSmartFilledControllers(false);
    if (playlists)
        playlists->SaveToFile();
    // Follows the last updatePreset, because only then is it known which names have lost their
    // last preset.
    controller.RemoveOrphanEntries(true);
    // The list's first screen at once, the rest when read.
    if (edited.HasSeveralValues(PresetEditInfo::kName))
        controller.ListAfterEdit(!multiple);
    else
    {
        // The editing mark covers just the rebuilding of the list. It is taken back before the
        // listeners are notified, so they react as to an ordinary change of preset.
        mPresetManager->SetPresetInfoEditing(true);
        controller.ListAfterEdit(true);
        mPresetManager->SetPresetInfoEditing(false);
        mPresetManager->NotifyCurrentPresetChanged();
    }
    ReturnFocusToResultList();
    return true;
}

// ------------------------------------------------------------------------------------- deleting

void PresetInfoViewer::AskDeletePresets()
{
    PresetBrowserController& controller = Controller();
    if (!controller.IsBrowserAttached() || !mMessagePopup)
        return;
    // Edit mode is left first and the stored values are shown again, so the question is about the
    // preset as it is stored and not about half-typed text.
    if (mEditMode)
    {
        ShowInfo(Model().GetEditInfo());
        mEditMode = false;
        UpdateEditState();
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Presets");
    if (!CanEdit())
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected presets");
        mMessagePopup->Show(std::string());
        return;
    }
    const PresetEditInfo& info = Model().GetEditInfo();
    const std::size_t count = info.mPresetKeys.size();
    if (count == 0)
        return;
    // The presets named now are the ones the answer acts on. Only the playlist entry's own preset, shown
    // alone, leaves the playlists instead of being deleted.
    Deletion deletion{info.mPresetKeys, {}};
    auto* playlists = dynamic_cast<PlaylistController*>(&controller.GetPlaylistController());
    if (playlists && playlists->HasCurrentEntry() && count == 1 && !IsMultipleSelection())
    {
        const PlaylistEntry entry = playlists->GetCurrentEntry();
        // Refresh stored the entry's path in the info only when the names matched, so equal paths
        // mean that the preset shown is the chosen playlist entry.
        if (!entry.mFilePath.empty() && entry.mFilePath == info.mFilePath)
            deletion.playlistPath = entry.mFilePath;
    }
    mMessagePopup->SetMessage("Are you sure you want to delete " + FormatNumber(static_cast<double>(count), NumberFormat::kFixed, 0) +
                              (count == 1 ? " preset ?" : " presets ?"));
    // The answer may come after this method has returned, so the lambda copies deletion and holds
    // a SafePointer. If the viewer is gone by then, the button does nothing and returns true.
    juce::Component::SafePointer<PresetInfoViewer> self(this);
    mMessagePopup->SetButton(0, "Ok", [self, deletion] { return !self || self->DeletePresets(deletion); }, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true);
    mMessagePopup->Show(std::string());
}

bool PresetInfoViewer::DeletePresets(const Deletion& deletion)
{
    // Guarded only logs a failure, so the method returns true whether or not the deletion
    // succeeded.
    Guarded("deletion", [&] {
        PresetBrowserController& controller = Controller();
        // A playlist path means a removal from the playlists only: the return below comes before
        // DeletePreset is reached.
        if (!deletion.playlistPath.empty())
        {
            if (auto* playlists = dynamic_cast<PlaylistController*>(&controller.GetPlaylistController()))
                playlists->RemovePresetFromPlaylists({deletion.playlistPath});
            controller.RemoveOrphanEntries(true);
            return;
        }
        for (const std::string& key : deletion.keys)
        {
            std::int64_t value = 0;
            // Declared inside the loop, so a query that finds nothing leaves it empty and does not
            // reuse the path of the previous key. Such a key is skipped and the others are still
            // deleted.
            std::string path;
            if (!ReadInteger(key, value))
                continue;
            controller.GetModel().GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {value},
                                                        path);
            if (!path.empty())
                controller.DeletePreset(value, path);
        }
        // The order counts: names left without presets go after the last deletion, the panes and
        // the list are then read again, and row 0 is loaded from the new list.
        controller.RemoveOrphanEntries(true);
        controller.UpdateSmartFilledControllers(false);
        controller.ListAfterEdit(true);
        controller.LoadPresetAtRow(0);
    });
    return true;
}

} // namespace Velquin::JuceVelquinLib::BrowserViews

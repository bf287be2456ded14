/*
 * Drives the build of one editor view from a GUI XML file and keeps the services that the view
 * shares. BuildUI parses the file, passes its sections in a fixed order to the section readers,
 * attaches the message area, runs the final hooks and then releases the XML documents. The
 * sections communicate through mContext: constants feed the resolution expressions, and components
 * are registered by name for later lookups. Errors inside the sections are thrown and turned into
 * a false result and mLastError by BuildUI. Tooltip services and the MIDI dialog are owned here,
 * while mContext holds only plain pointers to them, so both sides must be changed together.
 */
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderInternal.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/filesystem.hpp>

#include <chrono>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

using namespace UIBuilderInternal;


namespace {

// The size of the controller table on the host side: 16 MIDI channels of 130 controllers.
constexpr std::int32_t kHostMidiChannels = 16;
constexpr std::int32_t kHostControllersPerChannel = 130;

constexpr const char* kRelativeConstants[] = {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"};

// Two spellings of one file must compare equal in EnterFile: "/gui/a/../main.xml" and
// "/gui/main.xml" give the same text. When the path cannot be resolved, it is returned unchanged,
// so the comparison then works on the spelling alone.
std::string CanonicalPath(const std::string& path)
{
    boost::system::error_code error;
    const boost::filesystem::path canonical = boost::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// Removes the first match only, and returns at once because the removal shifts the indexes and the
// count that the loop runs on.
void RemoveOwnedChildNamed(SmartComponent& parent, const std::string& name)
{
    for (std::size_t i = 0; i < parent.GetOwnedChildCount(); ++i)
        if (parent.GetOwnedChild(i)->getName().toStdString() == name)
        {
            parent.RemoveOwnedChild(parent.GetOwnedChild(i));
            return;
        }
}

// A "text_tooltip" after a "messagemanager": the text tooltips go to the bubble, the parameter tooltips and
// the messages stay with the message area.
class MixedTooltipArrangement final : public ITooltipArrangement
{
public:
    // Both arguments must be non-null: the getters dereference them without a check.
    MixedTooltipArrangement(std::unique_ptr<ITooltipArrangement> messages, std::unique_ptr<ITooltipArrangement> bubble)
        : mMessages(std::move(messages)), mBubble(std::move(bubble))
    {
    }
    ITextTooltipRegistry* GetTextTooltips() override { return mBubble->GetTextTooltips(); }
    IParamTooltipRegistry* GetParamTooltips() override { return mMessages->GetParamTooltips(); }
    IMessageArea* GetMessageArea() override { return mMessages->GetMessageArea(); }
    void RemoveTemporaryWindows() override
    {
        mMessages->RemoveTemporaryWindows();
        mBubble->RemoveTemporaryWindows();
    }
    // A further "text_tooltip" replaces the bubble; the message area stays.
    std::unique_ptr<ITooltipArrangement> TakeMessages() { return std::move(mMessages); }

private:
    // Null after TakeMessages. From then on only GetTextTooltips may still be called, so the
    // caller has to discard the arrangement straight away.
    std::unique_ptr<ITooltipArrangement> mMessages;
    std::unique_ptr<ITooltipArrangement> mBubble;
};

} // namespace

// The list holds the tags that are looked up in the widget registry. "debugtoolbar" and the
// predefined style tags are missing because BuildSharedComponentsNode handles them without a
// registered maker. The static vector lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string_view>& GetSharedComponentTags()
{
    static const std::vector<std::string_view> tags = {"text_tooltip", "messagemanager", "dialog_midi_assign",
                                                       "color_selector"};
    return tags;
}

UIBuilder::UIBuilder(IPresetManager* presetManager, IMidiAssignmentManager* midiAssignmentManager,
                     SmartComponent* root, std::uint32_t slotIndex)
    : mRootComponent(root), mPresetManager(presetManager), mMidiAssignmentManager(midiAssignmentManager)
{
    InitRelativeConstants();
    mContext.mRootComponent = root;
    mContext.mSlotIndex = slotIndex;
    mContext.mResourcesFolder = Resources::Instance().GetResourcesFolder();
    mContext.mBuilder = this;
    // The resolver captures this, which works because the builder can be neither copied nor moved.
    // The call is virtual, so once construction is over it reaches the override of a derived
    // builder.
    mContext.mParameterResolver = [this](const std::string& text, const std::string& parameterName,
                                         bool& internal) {
        return FindParameterForComponent(text, parameterName, internal);
    };
    // mDebugOptions is still 0 here, so strict parameters start switched off until
    // SetGuiDebugFlags is called.
    mContext.mStrictParameters = (mDebugOptions & kDebugStrictParameters) != 0;
    mContext.mStandalone = juce::JUCEApplicationBase::isStandaloneApp();
    // A null manager means a view without MIDI learn and skips the check. The check comes before
    // SetViewComponent, so a throw leaves the root unregistered.
    if (mMidiAssignmentManager != nullptr
        && !mMidiAssignmentManager->CheckControllerTableSize(kHostMidiChannels, kHostControllersPerChannel))
        throw CException("MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side",
                         "Velquin::JuceVelquinLib::DeclarativeUI::UIBuilder::UIBuilder", __LINE__);
    mContext.mComponents.clear();
    SetViewComponent(root);
}

UIBuilder::~UIBuilder()
{
    // The builder owns the actions; the components belong to the tree.
    for (auto& entry : mContext.mActions)
        entry.second = nullptr;
    // The entries of mContext.mActions were set to null first, so whatever looks up an action by
    // name while these are destroyed finds null and not a dead object.
    mOwnedActions.clear();
    mIncludedDocuments.clear();
    mGuiSizeController.reset();
    // Called here and not left to the member destructors, because it still needs mContext to take
    // the message area's entry out of the component map before the area goes.
    ResetTooltipArrangement();
}

void UIBuilder::SetGuiDebugFlags(std::uint32_t flags)
{
    // The flags replace the former ones and are not added to them: 6 (2 + 4) switches strict
    // parameters and name recording on, and a later call with 4 switches strict parameters off
    // again.
    mDebugOptions = flags;
    mContext.mStrictParameters = (flags & kDebugStrictParameters) != 0;
    mContext.mRecordUsedNames = (flags & kDebugRecordUsedNames) != 0;
    mRootComponent->SetDebugFlags(flags);
    for (auto& [name, component] : mContext.mComponents)
        if (component != nullptr)
            component->SetDebugFlags(flags);
}

// Receives the tags that BuildSharedComponentsNode does not know. Returning true accepts the
// element, so this version lets unknown tags pass silently; an override that returns false makes
// the build throw "Node not existing".
bool UIBuilder::CreateProductSharedComponent(XmlNode*)
{
    return true;
}

SmartComponent* UIBuilder::CreateFallbackComponent(XmlNode*, const std::string&)
{
    return nullptr;
}

// std::stoi reads leading digits and ignores the rest: "12" and "12abc" both give 12. "gain"
// throws std::invalid_argument and a number too large for an int throws std::out_of_range; raised
// during BuildUI's sections, either ends the build with an error. The internal flag is left as the
// caller set it.
std::int32_t UIBuilder::FindParameterForComponent(const std::string&, const std::string& parameterName, bool&)
{
    return std::stoi(parameterName);
}

// Gives the relative names an entry of 0.0 in the number constants and overwrites any value they
// had.
void UIBuilder::InitRelativeConstants()
{
    for (const char* name : kRelativeConstants)
        mContext.mNumberConstants[name] = 0.0;
}

// Searches the whole stack, not just its top, so indirect cycles are found too: with A and B open,
// entering A again throws with the chain "A -> B -> A". A file may still be included twice in
// succession, because LeaveFile has removed it by then.
void UIBuilder::EnterFile(const std::string& path)
{
    const std::string canonical = CanonicalPath(path);
    for (const std::string& open : mFilesBeingRead)
    {
        if (open != canonical)
            continue;
        std::string chain;
        for (const std::string& file : mFilesBeingRead)
            chain += file + " -> ";
        VTHROW("GUI XML file includes itself: " + chain + canonical);
    }
    // Pushed only after the search. If the search throws, the FileReadGuard constructor fails, its
    // destructor does not run, and so there must be nothing to pop.
    mFilesBeingRead.push_back(canonical);
}

void UIBuilder::LeaveFile()
{
    mFilesBeingRead.pop_back();
}

// The holders are allocated one by one, so a returned reference stays valid when the vector grows.
// It ends when BuildUI clears the vector.
UIBuilder::IncludedDocument& UIBuilder::NewIncludedDocument()
{
    mIncludedDocuments.push_back(std::make_unique<IncludedDocument>());
    return *mIncludedDocuments.back();
}

// The returned node lives inside the holder, which must therefore outlive each use of the node. A
// file that cannot be read and a file without a root node end in the same exception.
XmlNode* UIBuilder::ReadIncludedRoot(const std::string& path, IncludedDocument& file)
{
    XmlNode* root = ReadXmlFile(path, file.document, file.text, false) ? file.document.first_node(kXmlRootNodeName)
                                                                       : nullptr;
    if (root == nullptr)
        VTHROW("Node (rootnode in file " + path + ") required not defined ");
    return root;
}

bool UIBuilder::BuildUI(const std::string& path, const std::string& productName, bool addResourceFolders)
{
    mGuiFilePath = path;
    mProductName = productName;
    bool result = false;
    std::unique_ptr<IncludedDocument> main;

    // A missing file is not thrown but logged, and it still passes through the cleanup at the end
    // of the method.
    if (!juce::File(juce::String(path)).existsAsFile())
    {
        mLastError = "[XML] File not existing " + path;
        VLOG(LogChannel::kGui, CLog::kError, mLastError);
    }
    else
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "[XML] Parse file " + path);
        if (addResourceFolders)
        {
            if (!productName.empty())
            {
                // Going up three levels starts with the file name itself: "/a/b/c/gui.xml" becomes
                // "/a/b/c", then "/a/b", then "/a".
                std::string up3 = path;
                for (int i = 0; i < 3; ++i)
                    up3 = FolderOf(up3);
                const std::string second = up3 + "/" + productName + "/resources";
                std::string productFolder;
                // The condition is evaluated first, so productFolder has been handed to
                // GetProductFolder before the other branch reads it. When the call returns true,
                // both paths are the same.
                const std::string first = GetProductFolder(up3, productFolder)
                                              ? second
                                              : FolderOf(productFolder) + "/" + productName + "/resources";
                VLOG(LogChannel::kInit, CLog::kNotice,
                     "[BuildUI Slot] Pelmira : instrument_resources_path : " + first);
                Resources::Instance().AddNewResourcesPath(first);
                Resources::Instance().AddNewResourcesPath(second);
            }
            else
                Resources::Instance().AddNewResourcesPath(FolderOf(path));
        }

        try
        {
            // Takes the file off the stack when the try block is left, also by an exception, so a
            // failed build does not make the next one look like a self-inclusion.
            const FileReadGuard guard(*this, path);
            // The holder is declared outside the try block because predefined styles point into
            // its document until they are cleared at the end.
            main = std::make_unique<IncludedDocument>();
            const bool read = ReadXmlFile(path, main->document, main->text, false);
            XmlNode* root = read ? main->document.first_node(kXmlRootNodeName) : nullptr;
            if (root == nullptr)
            {
                VLOG(LogChannel::kGui, CLog::kError, " Error on opening XML document " + path);
                VTHROW(std::string("Node (") + kXmlRootNodeName + ") required not defined ");
            }
            result = true;
            // The look and feel is a single shared instance, so only the view of slot 0 sets it
            // up. This happens before the constants of this file are read.
            if (mContext.mSlotIndex == 0)
                result = ALookAndFeel::Instance().InitFromXML(root->first_node("lookandfeel"), mContext) && result;
            // The call stands left of && on purpose: a section that returns false does not keep
            // the following ones from being read. Written the other way round, result == false
            // would skip the call. Only an exception stops the sequence.
            result = BuildConstantsAndMacrosNode(root->first_node("constants"), true) && result;
            result = BuildResolutionsNode(root->first_node("resolutions")) && result;
            result = BuildPredefinedStylesNode(root->first_node("predefined-styles")) && result;
            result = BuildSharedComponentsNode(root->first_node("sharedcomponents")) && result;
            // The one section that must exist. The readers of resolutions and shared components
            // accept null and report success, and a missing actions section is skipped.
            XmlNode* components = root->first_node("components");
            if (components == nullptr)
                VTHROW("Node (components) required not defined ");
            result = BuildComponentsSection(components) && result;
            if (XmlNode* actions = root->first_node("actions"))
                result = BuildActionsNode(actions) && result;
            // Has to follow the components, because the parent of the message area is found by
            // name among them, and precedes the hooks so that they run on the finished tree.
            AttachMessageArea();
            RunFinalHooks();
            LogTimings();
        }
        catch (const std::exception& e)
        {
            // Nothing is undone here: components and context entries made before the error stay,
            // while the remaining sections and the final hooks are skipped.
            mLastError = "[XML] Error on parse file " + path + " : " + e.what();
            VLOG(LogChannel::kGui, CLog::kError, mLastError);
            result = false;
        }
        catch (...)
        {
            mLastError = "[XML] Error on parse file " + path;
            VLOG(LogChannel::kGui, CLog::kError, mLastError);
            result = false;
        }
    }
    // Also runs after a failed build, and then lists the names recorded up to the error.
    if (mContext.mRecordUsedNames)
        WriteUsedNames();
    // Styles are elements of the documents released here: none may be looked up after the build.
    mContext.mPredefinedStyles.clear();
    main.reset();
    mIncludedDocuments.clear();
    return result;
}

// Writes next to the GUI file: "/a/main.xml" gives "/a/usedcomponents_main.csv", with a comma
// after each name including the last. A write error is logged and does not alter the result of the
// build.
void UIBuilder::WriteUsedNames() const
{
    const juce::File gui{juce::String(mGuiFilePath)};
    const std::string path =
        FolderOf(mGuiFilePath) + "/usedcomponents_" + gui.getFileNameWithoutExtension().toStdString() + ".csv";
    VLOG(LogChannel::kDescription, CLog::kNotice, "Record all used components on file " + path);
    std::string text;
    for (const std::string& name : mContext.mUsedNames)
        text += name + ",";
    if (!juce::File(juce::String(path)).replaceWithText(juce::String(text)))
        VLOG(LogChannel::kGui, CLog::kError, "Cannot write " + path);
}

// Three separate passes, so that the order of names does not matter: actions start after all
// registered components have had their first hook, and the asynchronous step starts after the
// actions. Merging the loops would let a hook meet objects that are not initialised yet. Null
// entries are skipped.
void UIBuilder::RunFinalHooks()
{
    for (auto& [name, component] : mContext.mComponents)
        if (component != nullptr)
            component->InitAfterAllGUILoaded(mRootComponent);
    for (auto& [name, action] : mContext.mActions)
        if (action != nullptr)
            action->InitAfterAllGUILoaded();
    for (auto& [name, component] : mContext.mComponents)
        if (component != nullptr)
            component->InitAsynchronouslyAtTheEnd();
}

// The sum is kept in microseconds and divided once, so it can exceed the sum of the logged lines:
// 1500 and 1700 are logged as 1 ms each, the total of 3200 as 3 ms. The constants' time is logged
// separately and is not part of the total.
void UIBuilder::LogTimings() const
{
    std::int64_t sum = 0;
    for (const auto* times : {&mComponentBuildTimes, &mActionBuildTimes})
        for (const auto& [tag, micros] : *times)
        {
            VLOG(LogChannel::kTiming, CLog::kInfo,
                 "[" + tag + "] BuildUI Loading time : " + std::to_string(micros / 1000) + " ms.");
            sum += micros;
        }
    VLOG(LogChannel::kTiming, CLog::kInfo,
         "[CONSTANTS] BuildUI Loading time : " + std::to_string(mConstantsBuildTime / 1000) + " ms.");
    VLOG(LogChannel::kTiming, CLog::kInfo,
         "[COMPONENTS+ACTIONS] BuildUI Loading time : " + std::to_string(sum / 1000) + " ms.");
    VLOG(LogChannel::kGui, CLog::kNotice,
         "[XML] Parse file OK. (" + std::to_string(mContext.mComponents.size()) + " Components)");
}

// Fills the resolution list and, when a size parameter exists, insists that both agree. The list
// is cleared before the null check, so a file without this section ends with an empty list and no
// comparison.
bool UIBuilder::BuildResolutionsNode(XmlNode* section)
{
    mContext.mResolutions.clear();
    if (section == nullptr)
        return true;
    for (XmlNode* child = FirstElement(section); child != nullptr; child = FollowingElement(child))
    {
        if (NameOf(child) == "xmlfile")
        {
            ReadConstantsFile(child);
            // The include ends the loop: elements after it in this section are not read.
            break;
        }
        const std::string name = RequiredOwnAttribute(child, "name");
        const XmlAttribute* path = child->first_attribute("path");
        ResolutionEntry entry;
        entry.name = name;
        // Without a "path" the name serves as the path too, so an entry named "90%" also gets the
        // path "90%".
        entry.path = path != nullptr ? ValueOf(path) : name;
        // An expression may give anything ("3/0"): sizes outside an int are refused, not cast.
        entry.width = UIBuilderUtils::CheckedInt32(
            ArithmeticExpression::evaluate(RequiredOwnAttribute(child, "w"), mContext.mNumberConstants), "w",
            name + ": ");
        entry.height = UIBuilderUtils::CheckedInt32(
            ArithmeticExpression::evaluate(RequiredOwnAttribute(child, "h"), mContext.mNumberConstants), "h",
            name + ": ");
        mContext.mResolutions.push_back(entry);
    }

    if (mContext.mGuiSizeParameter == -1)
        return true;
    // Without a controller the item list is empty, so the size check below throws unless the
    // resolution list is empty as well.
    IParameterController* size = GetGuiSizeController();
    const std::vector<std::string> items = size != nullptr ? size->GetItemList() : std::vector<std::string>();
    // The last entry of the list decides the initial image size. It is set before the comparison,
    // so it stays set even if that throws.
    if (!mContext.mResolutions.empty())
        VelquinImageManager::Instance().SetSize(mContext.mResolutions.back().path);
    if (items.size() != mContext.mResolutions.size())
        VTHROW("The resolutions node doesn't match the size parameter: The number of resolutions is not the same.");
    // Names are compared position by position, since order counts too: items "80%", "100%" against
    // nodes "100%", "80%" throw at index 0 although both lists hold the same names.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] != mContext.mResolutions[i].name)
            VTHROW("The resolutions node doesn't match the size parameter: Got \"" + items[i] + "\" in param, \""
                   + mContext.mResolutions[i].name + "\" in resolution node.");
    return true;
}

// Creates the controller at first need and keeps it, so later calls return the same object. The
// result is null while there is no size parameter, and the builder keeps ownership.
IParameterController* UIBuilder::GetGuiSizeController()
{
    if (mGuiSizeController == nullptr && mContext.mGuiSizeParameter != -1)
        mGuiSizeController.reset(CreateParameterController(mContext.mGuiSizeParameter, nullptr, nullptr));
    return mGuiSizeController.get();
}

bool UIBuilder::BuildSharedComponentsNode(XmlNode* section)
{
    // Comes before the null check, so that building again from a file without this section does
    // not keep the old arrangement.
    ResetTooltipArrangement();
    if (section == nullptr)
        return true;
    for (XmlNode* child = FirstElement(section); child != nullptr; child = FollowingElement(child))
    {
        const std::string tag = NameOf(child);
        if (mContext.mRecordUsedNames)
            mContext.mUsedNames.insert(tag);
        if (tag == "debugtoolbar")
            mContext.mDebugToolbar = true;
        else if (tag == "predef-xml-file")
            ReadPredefinedStylesFile(child);
        else if (tag == "predefined-style")
            AddPredefinedStyle(child);
        else if (tag == "dialog_midi_assign")
            CreateMidiAssignDialog();
        else if (tag == "text_tooltip" || tag == "messagemanager")
            CreateTooltipArrangement(child, tag);
        else if (tag == "color_selector")
        {
            // A designer's window; the root keeps its holder (hidden, outside JUCE's child list), and a
            // new one replaces the window of an earlier build. The holder is the source a <connect> names.
            if (const auto known = mContext.mComponents.find(tag);
                known != mContext.mComponents.end() && known->second != nullptr
                && known->second->getParentComponent() == nullptr)
                mContext.mComponents.erase(known);
            // The map entry is erased before the holder is removed, because the test above still
            // reads the holder through it. Without a creator nothing would overwrite that entry
            // later. The test for a missing JUCE parent spares a component of the visible tree
            // that bears the same name.
            RemoveOwnedChildNamed(*mRootComponent, tag);
            const WidgetRegistry::SharedComponentCreator* creator =
                WidgetRegistry::Instance().FindSharedComponent(TagHash(tag));
            if (creator == nullptr)
                LogUnavailableOnce("shared component", tag);
            else
            {
                // release() hands the holder to the root's owned children; the component map only
                // refers to it.
                SmartComponent* holder = (*creator)(*this).release();
                mRootComponent->AddOwnedChild(holder);
                mContext.mComponents[tag] = holder;
            }
        }
        else if (!CreateProductSharedComponent(child))
            VTHROW("sharedcomponent - Node not existing " + tag);
    }
    return true;
}

void UIBuilder::CreateMidiAssignDialog()
{
    // The former dialog goes first, so the two early returns leave null and not a dialog from an
    // earlier build.
    mMidiAssignDialog.reset();
    if (mMidiAssignmentManager == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "[XML] shared component dialog_midi_assign without MIDI learn, skipped");
        return;
    }
    const WidgetRegistry::SharedComponentCreator* creator =
        WidgetRegistry::Instance().FindSharedComponent(TagHash("dialog_midi_assign"));
    if (creator == nullptr)
    {
        LogUnavailableOnce("shared component", "dialog_midi_assign");
        return;
    }
    mMidiAssignDialog = (*creator)(*this);
    // addChildComponent does not change visibility, so the dialog stays hidden until someone shows
    // it. The root is only its JUCE parent; mMidiAssignDialog owns it.
    mMidiAssignDialog->setVisible(false);
    mRootComponent->addChildComponent(*mMidiAssignDialog);
    mMidiAssignDialog->SetRenderContext(mRootComponent->GetRenderContext());
}

void UIBuilder::ResetTooltipArrangement()
{
    // The area is reached through the arrangement, so its map entry must go before the arrangement
    // is destroyed. The pointers are compared so that another component registered under the same
    // name keeps its entry.
    if (mContext.mMessageManager != nullptr)
    {
        const auto found = mContext.mComponents.find(kMessageManagerName);
        if (found != mContext.mComponents.end() && found->second == &mContext.mMessageManager->GetMessageComponent())
            mContext.mComponents.erase(found);
    }
    mContext.mMessageManager = nullptr;
    mContext.mParamTooltipManager = nullptr;
    mContext.mTextTooltipManager = nullptr;
    mMessageManagerParent.clear();
    mTooltipArrangementTag.clear();
    // Destroyed last, when the context no longer points to any of its managers.
    mTooltipArrangement.reset();
}

// The order of the elements matters. "messagemanager" followed by "text_tooltip" gives the mixed
// form, and a further "text_tooltip" exchanges only its bubble. Two "text_tooltip" elements leave
// the second one. A "messagemanager" after any arrangement throws.
void UIBuilder::CreateTooltipArrangement(XmlNode* element, const std::string& tag)
{
    constexpr const char* kMixed = "messagemanager+text_tooltip";
    // The message area brings text tooltips of its own: after any earlier arrangement it would have two.
    if (tag == "messagemanager" && mTooltipArrangement != nullptr)
        VTHROW("Can't have both \"text_tooltip\" and \"messagemanager\".");
    const WidgetRegistry::TooltipArrangementCreator* creator =
        WidgetRegistry::Instance().FindTooltipArrangement(TagHash(tag));
    // An unavailable maker leaves an earlier arrangement as it is.
    if (creator == nullptr)
    {
        LogUnavailableOnce("shared component", tag);
        return;
    }
    if (tag == "text_tooltip" && mTooltipArrangement != nullptr && mTooltipArrangementTag != tag)
    {
        // The tag tells the real type: kMixed is set only together with a MixedTooltipArrangement,
        // and the static_cast relies on that. Code that sets one must set the other.
        std::unique_ptr<ITooltipArrangement> messages = mTooltipArrangementTag == kMixed
            ? static_cast<MixedTooltipArrangement&>(*mTooltipArrangement).TakeMessages()
            : std::move(mTooltipArrangement);
        // Destroys the emptied mixed object with its old bubble before the new bubble is made.
        mTooltipArrangement.reset();
        std::unique_ptr<ITooltipArrangement> bubble = (*creator)(element, *this);
        mTooltipArrangement = std::make_unique<MixedTooltipArrangement>(std::move(messages), std::move(bubble));
        mTooltipArrangementTag = kMixed;
        // Only the text registry changes. The message part was moved by pointer and keeps its
        // address, so the context's other two pointers still refer to it.
        mContext.mTextTooltipManager = mTooltipArrangement->GetTextTooltips();
        return;
    }
    // Reached only with no arrangement or with a plain "text_tooltip" to be replaced, since the
    // other combinations have thrown or returned above.
    ResetTooltipArrangement();
    mTooltipArrangement = (*creator)(element, *this);
    mTooltipArrangementTag = tag;
    mContext.mTextTooltipManager = mTooltipArrangement->GetTextTooltips();
    mContext.mParamTooltipManager = mTooltipArrangement->GetParamTooltips();
    mContext.mMessageManager = mTooltipArrangement->GetMessageArea();
    if (mContext.mMessageManager == nullptr)
        return;
    SmartComponent& area = mContext.mMessageManager->GetMessageComponent();
    area.SetRenderContext(mRootComponent->GetRenderContext());
    // emplace keeps an existing entry of that name, which is why ResetTooltipArrangement checks
    // whose entry it erases.
    mContext.mComponents.emplace(kMessageManagerName, &area);
    // Only the name is stored, as the components section is read later and the parent may not
    // exist yet. AttachMessageArea looks it up.
    if (const XmlAttribute* parent = element->first_attribute("parent"))
        mMessageManagerParent = ValueOf(parent);
    else
    {
        area.setVisible(true);
        mRootComponent->addAndMakeVisible(area);
    }
}

// With a parent name, moves the area into that component; without one the area already sits in the
// root. AttachToParent is called in both cases, and only after the parent is settled. An unknown
// parent name throws and so fails the build.
void UIBuilder::AttachMessageArea()
{
    if (mContext.mMessageManager == nullptr)
        return;
    SmartComponent& area = mContext.mMessageManager->GetMessageComponent();
    if (!mMessageManagerParent.empty())
    {
        SmartComponent* parent = mContext.FindComponent(mMessageManagerParent);
        if (parent == nullptr)
            VTHROW("Couldn't find component " + mMessageManagerParent + " (parent of messagemanager)");
        area.setVisible(true);
        parent->addAndMakeVisible(area);
    }
    mContext.mMessageManager->AttachToParent();
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

// The components section of a GUI XML file: component elements, their children, included component
// files, and the component factory.
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderInternal.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <algorithm>
#include <array>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

using namespace UIBuilderInternal;

namespace {

// Passed to CException where it is thrown directly. These are plain strings, so renaming a method
// means changing its string by hand; __func__ would give the name without its class and
// namespaces.
constexpr char kBuildComponentNodeFunction[] = "Velquin::JuceVelquinLib::DeclarativeUI::UIBuilder::BuildComponentNode";
constexpr char kXmlFileComponentFunction[] =
    "Velquin::JuceVelquinLib::DeclarativeUI::UIBuilder::BuildXMLFileComponentNode";

// Tags that CreateComponent handles itself; others are tried as sliders and then as fallback
// components. A tag listed here always yields a component, at worst a placeholder, so a new tag
// needs its entry here and a higher count in the type.
constexpr std::array<std::string_view, 147> kComponentTags = {
    "aboutpanel", "adsrenvelope", "basiccurveeditor", "blurable-component", "browsablevelocityeditor",
    "browser_toolbar_preset", "browsercombobox", "button", "buttoncontrolled", "cableinput", "cablemanager",
    "cableoutput", "circular-bands-view", "circularbutton", "circularstatusbar", "combobox", "combobox-custom",
    "confirmationbutton", "copyicon", "cpumeter", "curve-editor", "curve-small-view", "data_message_textbox",
    "dialog", "distortion-screen", "double_fader", "double_knob", "dropcomponentmousegroup", "droppresetcomponent",
    "dynalist", "editablebutton", "editablesmartfilledcomponent", "effect-pedals", "eight-positions-keyboard",
    "envelopeeditor", "envelopemixer", "fader", "feedbacktracer", "file_navigator", "filedroptarget", "filteritem",
    "glower", "graduation", "highlight_overlay", "highlightcontainer", "highlightmenu", "histogram",
    "hoverable_knob", "icon-button", "icon-buttoncontrolled", "imagevumeter", "joystick", "keyboard",
    "keyboardselector", "knob", "label", "led", "liveclock", "liveplaylistpanel", "localpresetcombobrowser",
    "localpresetcombobrowser_controlled", "logger_output", "loopablemultisegment", "matrixhighlight", "matrixline",
    "message-popup", "modbutton", "modulation-curve", "modulemanager", "msegpresetbrowser", "multibandeq",
    "multisegment", "notecurveeditor", "okcanceldialog", "ondrel-wavedrawer", "opengl-smartcomponent",
    "opengl_knob", "opengl_oscilloscope", "oscilloscope", "param-eq", "param-label", "paramtext",
    "partialselector", "pianoroll", "playlist-workflow-enhancer", "playlistcomponent", "preset-save-popup",
    "preset-viewer", "presetbrowser", "presetbrowserresultlist", "presetbrowserresultlistheader", "presetloader",
    "presetmultiloader", "progressbar", "project-draganddrop", "project-list", "project-panel",
    "project-save-popup", "rangeselector", "resizablecornercomponent", "reverb-screen", "ribbon",
    "sample-missing-popup", "sampleloader", "samplemarker", "samplewaveformviewer", "sclist",
    "search-result-dialog", "shadower", "simple_browser_toolbar_preset", "smartcomponent",
    "smartcomponentmousegroup", "smartcomponentover", "smartfilledbank", "smartfilledcomponent", "smartfilledicon",
    "smartsearchbar", "smartsearchbarpresetbrowser", "soft-keyboard", "softvumeter", "spinner",
    "stackable_cableinput", "stackable_cableoutput", "statusbar", "step-sequencer", "stomp-cable", "stomps",
    "streamfeedbacktracer", "syncedtimeruler", "textbox", "timeruler", "toolbar_midiconfig", "toplevel",
    "tuto_focus_component", "undosystemdisplay", "undosystemdisplaylist", "velocitycurveeditor", "vocalfilter",
    "voicemodulator", "vumeter", "vumeterclip", "vumeterpeak", "waveformdisplay", "webbrowser", "window",
    "xyparameterpin", "zoomablecomponent",
};

// Tags whose components read their own children.
constexpr std::array<std::string_view, 10> kOwnChildrenTags = {
    "knob", "fader", "hoverable_knob", "double_knob", "double_fader", "opengl_knob", "softvumeter", "multibandeq",
    "modulation-curve", "envelopeeditor"};

// Tags that a secondary view replaces by a placeholder without children.
constexpr std::array<std::string_view, 4> kMainViewOnlyTags = {"presetbrowser", "preset-viewer", "aboutpanel",
                                                               "toolbar_midiconfig"};

// Used when no slider factory claims the tag. The names are compared as text by NameIn, not by
// hash as the component tags are.
constexpr std::array<std::string_view, 8> kSliderTags = {"slider",      "softbar",     "softknob",   "softimageknob",
                                                         "slidingknob", "imageslider", "textslider", "imagetextslider"};

// The included GUI files whose actions a secondary view does not build.
constexpr std::array<std::string_view, 11> kBuiltInGuiFiles = {
    "gui_xml/gui-preset-info-generated.xml",
    "gui_xml/gui-about-generated.xml",
    "gui_xml/gui-preset-browser-generated.xml",
    "gui_xml/gui-preset-browser-common-generated.xml",
    "gui_xml/gui-preset-browser-with-info-generated.xml",
    "gui_xml/gui-toolbar-generated.xml",
    "gui_xml/gui-bottom-toolbar-generated.xml",
    "gui_xml/gui-preset-browser-common-overriden.xml",
    "gui_xml/gui-preset-browser-with-info-overriden.xml",
    "gui_xml/gui-preset-info-overriden.xml",
    "gui_xml/ZN8-tutorial-generated.xml"};

// Linear search that hashes each entry again on the way. Two different tags with one hash would
// count as the same, and an empty entry would match the hash of an empty tag, so CreateComponent
// rules that tag out first.
template <std::size_t N>
constexpr bool HashIn(const std::array<std::string_view, N>& tags, std::uint64_t hash)
{
    for (const std::string_view tag : tags)
        if (TagHash(tag) == hash)
            return true;
    return false;
}

template <std::size_t N>
bool NameIn(const std::array<std::string_view, N>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

const std::vector<std::string_view>& GetComponentFactoryTags()
{
    static const std::vector<std::string_view> tags(kComponentTags.begin(), kComponentTags.end());
    return tags;
}

const std::vector<std::string_view>& GetSliderFactoryTags()
{
    static const std::vector<std::string_view> tags(kSliderTags.begin(), kSliderTags.end());
    return tags;
}

// The key joins kind and tag, for example "component knob", so a component and an action with the
// same tag are each logged once. The list belongs to the builder, so another builder logs its own
// lines.
void UIBuilder::LogUnavailableOnce(const std::string& kind, const std::string& tag)
{
    const std::string key = kind + " " + tag;
    if (std::find(mLoggedPlaceholderTags.begin(), mLoggedPlaceholderTags.end(), key) != mLoggedPlaceholderTags.end())
        return;
    mLoggedPlaceholderTags.push_back(key);
    VLOG(LogChannel::kGui, CLog::kNotice, "[XML] " + key + " not available yet: built without its behaviour");
}

// Stands in for a widget whose class is not there: it still has a name, attributes and a place in
// the tree, so connections and includes that refer to it can find it. The caller takes the raw
// pointer over.
SmartComponent* UIBuilder::CreatePlaceholder(const std::string& tag, const std::string& name)
{
    LogUnavailableOnce("component", tag);
    return new SmartComponent(name);
}

// Chooses the class for an element and returns an object that nobody owns yet; AttachComponent
// takes it over. buildChildren comes in true and is only ever set to false here. Null can come
// only from CreateFallbackComponent and makes BuildComponentNode throw.
SmartComponent* UIBuilder::CreateComponent(XmlNode* node, const std::string& tag, const std::string& name,
                                           bool& buildChildren)
{
    const std::uint64_t hash = TagHash(tag);
    if (!tag.empty() && HashIn(kComponentTags, hash))
    {
        // These classes are made directly, without asking the registry, so a creator registered
        // for one of these tags has no effect.
        switch (hash)
        {
        case TagHash("label"):
        case TagHash("smartcomponent"):
            return new SmartComponent(name);
        case TagHash("smartcomponentover"):
            return new SmartComponentOver(name);
        case TagHash("smartcomponentmousegroup"):
            return new SmartComponentMouseGroup(name);
        case TagHash("dropcomponentmousegroup"):
            return new DropComponentMouseGroup(name);
        default:
            break;
        }
        // Set before the registry is asked, so it also holds for a placeholder: the children of a
        // knob are not built as components even when no knob class is registered.
        if (HashIn(kOwnChildrenTags, hash))
            buildChildren = false;
        // The widget libraries' classes; a creator that makes nothing here leaves the placeholder rules.
        if (const WidgetRegistry::ComponentCreator* creator = WidgetRegistry::Instance().FindComponent(hash))
            if (SmartComponent* made = (*creator)(node, name, *this))
                return made;
        // Reached only when no registered creator made the widget. In view 1, for example,
        // presetbrowser becomes a bare component with no children and no log line, while
        // browser_toolbar_preset also loses its children but goes on to the logged placeholder.
        if (mContext.mSlotIndex != 0)
        {
            const bool placeholder = HashIn(kMainViewOnlyTags, hash)
                                     || (hash == TagHash("preset-save-popup") && mProductName == "Tavik");
            if (placeholder || hash == TagHash("browser_toolbar_preset"))
                buildChildren = false;
            if (placeholder)
                return new SmartComponent(name);
        }
        return CreatePlaceholder(tag, name);
    }
    // The tag is not in the component table. Sliders read their own element, hence no children;
    // what is left goes to the fallback, which decides whether the tag exists at all.
    SmartComponent* slider = nullptr;
    if (CreateSliderComponent(slider, node, tag, name))
    {
        buildChildren = false;
        return slider;
    }
    return CreateFallbackComponent(node, name);
}

// True means that the tag is a slider's, and then result is never null, because a factory or
// creator that makes nothing is replaced by a placeholder. False leaves result untouched so that
// the caller can try the fallback.
bool UIBuilder::CreateSliderComponent(SmartComponent*& result, XmlNode* node, const std::string& tag,
                                      const std::string& name)
{
    // The slider library's factory takes its tags; without it the slider names are placeholders.
    if (const WidgetRegistry::SliderFactory* factory = WidgetRegistry::Instance().FindSliderFactory(tag))
    {
        SmartComponent* made = (*factory)(node, tag, name, *this);
        result = made != nullptr ? made : CreatePlaceholder(tag, name);
        return true;
    }
    if (!NameIn(kSliderTags, tag))
        return false;
    const WidgetRegistry::ComponentCreator* creator = WidgetRegistry::Instance().FindComponent(TagHash(tag));
    SmartComponent* made = creator != nullptr ? (*creator)(node, name, *this) : nullptr;
    result = made != nullptr ? made : CreatePlaceholder(tag, name);
    return true;
}

// Entry point for the components section: reads the root's own attributes, then builds the tree
// below it at depth 0.
bool UIBuilder::BuildComponentsSection(XmlNode* section)
{
    SmartComponent* root = mRootComponent;
    // Only a root without a parent sets PW and PH, for example to 800 and 600. They are set before
    // the attributes are read with the same context. A size of 0 leaves the earlier constant as it
    // was.
    if (root->getParentComponent() == nullptr)
    {
        if (root->getWidth() != 0)
            mContext.mNumberConstants["PW"] = root->getWidth();
        if (root->getHeight() != 0)
            mContext.mNumberConstants["PH"] = root->getHeight();
    }
    SmartComponent::GetSmartComponentAttribute(section, root, mContext);
    return BuildChildren(section, root, 0);
}

// Calls BuildComponentNode for each child, which calls back here for the next level. Problems are
// reported by exceptions, so the return value is true whenever the method returns.
bool UIBuilder::BuildChildren(XmlNode* element, SmartComponent* parent, int depth)
{
    UIBuilderUtils::ForEachChild(
        element, mContext,
        [&](XmlNode* child) {
            const std::string tag = NameOf(child);
            // A nested components element adds no level: its children get the same parent and the
            // same depth. A params element is not a widget and is passed over.
            if (tag == "components")
                BuildChildren(child, parent, depth);
            else if (tag != "params")
                BuildComponentNode(child, parent, depth);
        },
        UIBuilderUtils::kBindNumbers | UIBuilderUtils::kTimeLoops);
    return true;
}

// Builds one widget and everything below it: create, attach to the parent, build the children,
// then the final update. The parent must not be null, since it owns the new widget and its title
// goes into the error text.
void UIBuilder::BuildComponentNode(XmlNode* element, SmartComponent* parent, int depth)
{
    const std::string tag = NameOf(element);
    // Recorded before the tags below are sorted out, so names that make no component are collected
    // as well.
    if (mContext.mRecordUsedNames)
        mContext.mUsedNames.insert(tag);
    // These elements describe something other than a child widget. Without this test they would
    // fail for lack of a title or as unknown tags.
    if (tag == "graphics" || tag == "multiple_params" || tag == "input-submenu" || tag == "output-submenu"
        || tag == "submenu" || tag == "signals")
        return;
    if (tag == "xmlfile_component")
    {
        BuildXMLFileComponentNode(parent, depth, element);
        return;
    }
    const std::int64_t t0 = NowMicroseconds();
    const XmlAttribute* title = element->first_attribute("title");
    if (title == nullptr)
        VTHROW(tag + ": Attribute (title) required not defined. Parent: " + parent->GetTitle());
    const std::string name = ApplyStringAliases(ValueOf(title), mContext.mStringConstants);
    bool buildChildren = true;
    SmartComponent* component = CreateComponent(element, tag, name, buildChildren);
    if (component == nullptr)
    {
        // Four spaces per level: at depth 2 the message is indented by eight.
        std::string indent;
        for (int i = 0; i < depth; ++i)
            indent += "    ";
        throw CException("[XML] " + indent + "(" + std::to_string(depth) + ") Node not existing " + tag
                             + " title = " + name,
                         kBuildComponentNodeFunction, __LINE__);
    }
    // Attached before its children are built, so that they find it complete with name, attributes
    // and parent.
    AttachComponent(parent, component, element);
    // The time is taken in two parts, around the children instead of across them, so each tag
    // counts only its own work and nested widgets are not counted twice.
    mComponentBuildTimes[tag] += static_cast<std::int32_t>(NowMicroseconds() - t0);
    if (buildChildren && !BuildChildren(element, component, depth + 1))
        throw CException("[XML] Error to build children of node " + tag + " title = " + name,
                         kBuildComponentNodeFunction, __LINE__);
    const std::int64_t t1 = NowMicroseconds();
    // Runs after the recursion, so the children have had their own update before the parent gets
    // its call. It is called even for widgets whose children are not built here.
    component->UpdateAfterChildrenLoading();
    mComponentBuildTimes[tag] += static_cast<std::int32_t>(NowMicroseconds() - t1);
}

// Takes over an unowned component: links it to the parent, reads its attributes, passes ownership
// on and registers the name. The component must be in the tree before its attributes are read.
void UIBuilder::AttachComponent(SmartComponent* parent, SmartComponent* component, XmlNode* element)
{
    // Until its parent owns it, a component that fails its attributes is destroyed again.
    std::unique_ptr<SmartComponent> pending(component);
    parent->addAndMakeVisible(component);
    component->AttachOpenGLContext();
    InitRelativeConstants();
    SmartComponent::GetSmartComponentAttribute(element, component, mContext);
    // Read from the component after its attributes, so the name it bears at that point is the one
    // registered.
    const std::string name = component->getName().toStdString();
    // From here on the parent owns the component. A duplicate name found below still throws, but
    // the component then lives until its parent goes.
    parent->AddOwnedChild(pending.release());
    // What is registered is what the parent finds under the name among its direct children. This
    // can be null, and users of mComponents test for that.
    SmartComponent* registered = parent->GetChildByName(name, false);
    if (mContext.mComponents.count(name) != 0)
        VTHROW("Component " + name + " already found.");
    mContext.mComponents[name] = registered;
    if (mContext.mTextTooltipManager != nullptr && registered != nullptr && !registered->GetTooltipText().empty())
        mContext.mTextTooltipManager->RegisterTooltip(registered, registered);
}

// Builds an included GUI file in place of the element. The order matters: constants and styles
// come first because the components use them, and the actions come last because they look widgets
// up by name.
void UIBuilder::BuildXMLFileComponentNode(SmartComponent* parent, int depth, XmlNode* element)
{
    const std::string title =
        ApplyStringAliases(RequiredOwnAttribute(element, "title"), mContext.mStringConstants);
    // The content comes from the file alone; children in the element would otherwise be ignored
    // without notice.
    if (HasChildElement(element))
        throw CException("XML File component " + title + " Should not have children", kXmlFileComponentFunction,
                         __LINE__);
    // A missing filename becomes an empty name, which skips the search and ends in the same
    // exception as a file that is not found.
    const XmlAttribute* fileAttribute = element->first_attribute("filename");
    const std::string fileName =
        fileAttribute != nullptr ? ApplyStringAliases(ValueOf(fileAttribute), mContext.mStringConstants) : "";
    std::string folder;
    const bool found = !fileName.empty() && Resources::Instance().FindFile(fileName, folder, false);
    const std::string path = found ? folder + fileName : std::string();
    VLOG(LogChannel::kGui, CLog::kInfo, "Read xmlfilecomponent " + path);
    if (!found)
        throw CException("File not found " + path, kXmlFileComponentFunction, __LINE__);
    // A checking build also checks the case of included GUI files, as it does the images'.
    if (VelquinImageManager::Instance().mCheckCase)
        VelquinImageManager::Instance().CheckPathCase(path);

    // Lives until the method returns or throws, so it covers the components and actions of the
    // file and not just the reading.
    const FileReadGuard guard(*this, path);
    IncludedDocument file;
    XmlNode* root = ReadIncludedRoot(path, file);
    XmlNode* components = root->first_node("components");
    // The components node is the one part that a file must have; constants and actions may be
    // missing.
    if (components == nullptr)
        VTHROW("Node (components in file " + path + ") required not defined ");
    if (XmlNode* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, false);

    // Every style registered while the file's styles are read (inheriting ones and those of the files
    // it reads in turn included) goes again once its components are built, so that the file can be
    // included once more.
    XmlNode* styles = root->first_node("predefined-styles");
    std::vector<std::string> fileStyles;
    // Includes can nest, so the recorder of the file around this one is kept and put back, also
    // when a style throws. Otherwise mStyleRecorder would point at a local vector that no longer
    // exists.
    std::vector<std::string>* outerRecorder = mStyleRecorder;
    mStyleRecorder = &fileStyles;
    try
    {
        BuildPredefinedStylesNode(styles);
    }
    catch (...)
    {
        mStyleRecorder = outerRecorder;
        throw;
    }
    mStyleRecorder = outerRecorder;

    // A single attribute on the node is enough to get a group: a component named after the title
    // takes the attributes and holds the file's widgets. Without attributes the widgets go
    // straight into the parent and the title is not registered as a component.
    if (components->first_attribute() != nullptr)
    {
        auto* group = new SmartComponent(title);
        // The title must be unused, because attaching the group registers it. Including a file
        // twice with one title would throw here when its components node has attributes.
        AttachComponent(parent, group, components);
        BuildChildren(components, group, depth);
        group->UpdateAfterChildrenLoading();
    }
    else
        BuildChildren(components, parent, depth);

    // Done only after the components are built, since they look the styles up while reading their
    // attributes. Constants get no such removal here.
    for (const std::string& name : fileStyles)
        mContext.mPredefinedStyles.erase(name);

    if (XmlNode* actions = root->first_node("actions"))
    {
        // The comparison uses the name as given in the XML, folder part included, not the path
        // that was found. The component made instead of the actions belongs to the parent but is
        // not entered in mComponents, so lookups by name do not find it.
        if (mContext.mSlotIndex != 0 && NameIn(kBuiltInGuiFiles, fileName))
            parent->AddOwnedChild(new SmartComponent(title));
        else
            BuildActionsNode(actions);
    }
}

// The required flag concerns only the attribute: if it is missing, the result is null or a throw.
// A name that is given but unknown throws in both cases, so null never means a misspelt widget.
// Only components are searched, not actions, and they must have been built before the call.
SmartComponent* UIBuilder::GetComponentFromAttribute(const XmlAttribute* attribute, const std::string& attributeName,
                                                     const std::string& description, bool required)
{
    if (attribute == nullptr)
    {
        if (required)
            VTHROW("Attribute (" + attributeName + ") required not defined");
        return nullptr;
    }
    const std::string name = ApplyStringAliases(ValueOf(attribute), mContext.mStringConstants);
    SmartComponent* component = mContext.FindComponent(name);
    if (component == nullptr)
        VTHROW("Widget (" + name + ") not found on node " + description);
    return component;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

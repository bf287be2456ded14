// The constants and predefined-styles sections of a GUI XML file, and the files they include.
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderInternal.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <chrono>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

using namespace UIBuilderInternal;


namespace {

// String constants may not overlap this name: the string branch of BuildConstantsAndMacrosNode
// rejects "BLOCK_IDX2" as well as "BLOCK", since either one contains the other.
constexpr char kBlockIndexMacro[] = "BLOCK_IDX";

// The test works in both directions and is also true for equal names. "WIDTH" against "MAX_WIDTH"
// is a conflict whichever of the two was defined first.
bool Contains(const std::string& a, const std::string& b)
{
    return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// The first name of the map (in ascending order) that contains the new name or is contained in it.
template <typename Map>
const std::string* FindConflict(const Map& map, const std::string& name)
{
    // An equal name counts as a conflict too, so redefining a constant throws unless the caller
    // has already skipped it through ignore-if-exists.
    for (const auto& entry : map)
        if (Contains(entry.first, name))
            return &entry.first;
    return nullptr;
}

// Only the exact text "1" switches this on. A missing attribute or any other text, such as "true",
// leaves a repeated name an error.
bool IgnoreIfExists(const XmlNode* node)
{
    const XmlAttribute* attribute = node->first_attribute("ignore-if-exists");
    return attribute != nullptr && ValueOf(attribute) == "1";
}

// The steady clock never runs backwards, so the difference of two readings stays valid when the
// system time is changed.
std::int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Where the file that the element's required "filename" names lies in the resource folders; "" when it
// is not found (a file that is not there is skipped).
std::string FindIncludedFile(const XmlNode* element)
{
    const std::string fileName = RequiredOwnAttribute(element, "filename");
    std::string folder;
    // No separator is put between the two parts, so the folder that FindFile fills in has to end
    // with its own.
    const std::string path =
        Resources::Instance().FindFile(fileName, folder, false) ? folder + fileName : std::string();
    VLOG(LogChannel::kGui, CLog::kInfo, "Read xmlfilecomponent " + path);
    return path;
}

} // namespace

// Entries are handled in document order, and each value is worked out from the constants known at
// that moment, so a constant must come after those it uses. A null element is allowed and leaves
// only the built-ins. An unknown tag returns false at once and keeps what was already stored,
// while a bad name or a conflict throws.
bool UIBuilder::BuildConstantsAndMacrosNode(XmlNode* element, bool builtIns)
{
    const std::int64_t t0 = NowNanoseconds();
    if (builtIns)
    {
        InitRelativeConstants();
        // emplace does not overwrite, so a value already stored under this name stays.
        mContext.mNumberConstants.emplace("__HOSTED__", mContext.mHosted ? 1.0 : 0.0);
        // Without a preset manager the mode counts as off and the constant becomes 0.
        const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignModeOn();
        mContext.mNumberConstants.emplace("SOUND_DESIGN_MODE", soundDesign ? 1.0 : 0.0);
    }
    if (element != nullptr)
    {
        for (XmlNode* child = FirstElement(element); child != nullptr; child = FollowingElement(child))
        {
            const std::string tag = NameOf(child);
            // This is tested before the name is read, because an include carries a "filename" and
            // no constant name. The included entries are added at this point, so later siblings
            // can use them.
            if (tag == "xmlfile")
            {
                ReadConstantsFile(child);
                continue;
            }
            const std::string name = RequiredOwnAttribute(child, "name");
            // A name such as "2X" or "-A" could not be told from a number inside an expression.
            // The rule applies to colours and strings as well, and it also refuses an empty name.
            if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
                VTHROW("Constants can't begin with a '-' or a number: " + name);
            if (tag == "double")
            {
                // This has to come before FindConflict, which would report the equal name as a
                // conflict. It excuses the exact name only: with "WIDTH" defined, "MAX_WIDTH"
                // still throws even when ignore-if-exists is "1".
                if (mContext.mNumberConstants.count(name) != 0 && IgnoreIfExists(child))
                    continue;
                // A "param" attribute takes precedence over "value". The constant itself is not in
                // the map yet, so its expression can't refer to it.
                const double value =
                    child->first_attribute("param") != nullptr
                        ? ConstantValueFromParam(child, name)
                        : ArithmeticExpression::evaluate(RequiredOwnAttribute(child, "value"),
                                                         mContext.mNumberConstants);
                // Only the map of the same kind is searched, so a number and a string constant may
                // share a name.
                if (const std::string* other = FindConflict(mContext.mNumberConstants, name))
                    VTHROW("Conflict in constant names (one is a substring of the other): " + name + " vs " + *other
                           + " ");
                mContext.mNumberConstants.emplace(name, value);
            }
            else if (tag == "color")
            {
                if (mContext.mNamedColours.count(name) != 0 && IgnoreIfExists(child))
                    continue;
                if (const std::string* other = FindConflict(mContext.mNamedColours, name))
                    VTHROW("Conflict in color constant names (one is a substring of the other): " + name + " vs "
                           + *other + " ");
                const juce::Colour colour = AColour::ResolveColour(mContext, RequiredOwnAttribute(child, "value"));
                mContext.mNamedColours.emplace(name, colour);
            }
            else if (tag == "string")
            {
                if (mContext.mStringConstants.count(name) != 0 && IgnoreIfExists(child))
                    continue;
                if (const std::string* other = FindConflict(mContext.mStringConstants, name))
                    VTHROW("Conflict in constant names (one is a substring of the other): " + name + " vs " + *other
                           + " ");
                // The reserved macro is not an entry of the map, so FindConflict can't see it and
                // it needs its own test.
                if (Contains(name, kBlockIndexMacro))
                    VTHROW("Constant " + name + " conflicts with macro " + kBlockIndexMacro
                           + " reserved by ParamBlockSelector.");
                // The two special names below set state of the context and are not stored as
                // string constants. A second __SKIN__ element therefore finds no earlier entry and
                // simply sets the skin again.
                if (name == "__SKIN__")
                {
                    std::string skin;
                    // The presence of the attribute decides, so an empty "value" still wins over
                    // the parameter. The text is used as written, without replacing aliases.
                    if (const XmlAttribute* value = child->first_attribute("value"))
                        skin = ValueOf(value);
                    else
                    {
                        std::int32_t id = -1;
                        const auto controller = MakeParamController(child, name, id);
                        // When no controller could be made, the skin becomes the empty text.
                        skin = controller != nullptr ? controller->GetValueText() : std::string();
                    }
                    mContext.mCurrentSkin = skin;
                    // The image manager is a single shared instance, so the change reaches beyond
                    // this builder.
                    VelquinImageManager::Instance().SetSkin(skin);
                    VLOG(LogChannel::kGui, CLog::kNotice, "[XML] Set Current skin to " + skin);
                }
                else if (name == "__SIZE__")
                {
                    mContext.mGuiSizeParameter = ParametersAttributes(child, name, mContext).id;
                    // The controller held so far may belong to the previous parameter id, so it is
                    // dropped after the new id is stored and before GetGuiSizeController() is
                    // called. If that returns null, mGuiSizeText keeps its former text.
                    mGuiSizeController.reset();
                    if (IParameterController* size = GetGuiSizeController())
                        mContext.mGuiSizeText = size->GetValueText();
                }
                else
                {
                    const std::string text = child->first_attribute("param") != nullptr
                                                 ? ConstantTextFromParam(child, name)
                                                 : RequiredOwnAttribute(child, "value");
                    // The text is expanded once, here. Constants defined later don't change what
                    // is stored.
                    mContext.mStringConstants.emplace(name, ApplyStringAliases(text, mContext.mStringConstants));
                }
            }
            else
            {
                VLOG(LogChannel::kGui, CLog::kError, "[XML] Constants Node not existing " + tag + " title = " + name);
                return false;
            }
        }
    }
    // The time is added up over all calls in whole microseconds, so 1999 ns counts as 1. A call
    // that returns false or throws adds nothing.
    mConstantsBuildTime += (NowNanoseconds() - t0) / 1000;
    return true;
}

// The caller owns the controller and has to allow for null. paramId is set in either case, before
// the controller is created.
std::unique_ptr<IParameterController> UIBuilder::MakeParamController(XmlNode* element, const std::string& name,
                                                                     std::int32_t& paramId)
{
    paramId = ParametersAttributes(element, name, mContext).id;
    return std::unique_ptr<IParameterController>(CreateParameterController(paramId, nullptr, nullptr));
}

namespace {

// The "val" child at the parameter's current discrete index, after checking the children against the
// parameter's number of discrete values.
const XmlAttribute* ValueForParam(XmlNode* element, const std::string& name, const IParameterController* controller)
{
    // A null controller gives count 0 and index -1. Any child then fails the count check and an
    // empty list fails the check after it, so the function either returns an attribute or throws.
    const std::int32_t count = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    const std::int32_t index = controller != nullptr ? controller->GetDiscreteIndex() : -1;
    const XmlAttribute* chosen = nullptr;
    std::int32_t children = 0;
    // All children are walked even after the match, because each needs a "val" and the total is
    // compared below. With three discrete values and index 1, the second child's "val" is chosen
    // and 3 matches 3.
    for (XmlNode* child = FirstElement(element); child != nullptr; child = FollowingElement(child))
    {
        const XmlAttribute* value = child->first_attribute("val");
        if (value == nullptr)
            VTHROW("Attribute (val) required not defined");
        if (children == index)
            chosen = value;
        ++children;
    }
    if (children != count)
        VTHROW("Number of values node of constant " + name + " doesn't match with nb of discrete values of param "
               + (controller != nullptr ? controller->GetName() : std::string()) + " : " + std::to_string(children)
               + " vs " + std::to_string(count) + " ");
    // The counts can agree and still leave nothing chosen, for example with three children and an
    // index of 3, or with no children and no controller.
    if (chosen == nullptr)
        VTHROW("Number of values node of constant " + name + ": no value for the parameter's current index "
               + std::to_string(index));
    return chosen;
}

} // namespace

// The controller lives only for this call, so the constant is a snapshot of the parameter at build
// time and doesn't follow later changes. The chosen text may itself be an expression over the
// number constants defined so far.
double UIBuilder::ConstantValueFromParam(XmlNode* element, const std::string& name)
{
    std::int32_t id = -1;
    const auto controller = MakeParamController(element, name, id);
    return ArithmeticExpression::evaluate(ValueOf(ValueForParam(element, name, controller.get())),
                                          mContext.mNumberConstants);
}

std::string UIBuilder::ConstantTextFromParam(XmlNode* element, const std::string& name)
{
    std::int32_t id = -1;
    const auto controller = MakeParamController(element, name, id);
    // The text is returned raw. BuildConstantsAndMacrosNode replaces the aliases when it stores
    // it.
    return ValueOf(ValueForParam(element, name, controller.get()));
}

void UIBuilder::ReadConstantsFile(XmlNode* element)
{
    const std::string path = FindIncludedFile(element);
    if (path.empty())
        return;
    const FileReadGuard guard(*this, path);
    // A local document is enough for the constants, which are kept as numbers, colours and strings
    // and not as nodes. ReadPredefinedStylesFile needs one that lives longer.
    IncludedDocument file;
    XmlNode* root = ReadIncludedRoot(path, file);
    // The built-ins are not added again for an included file. The constants are read before the
    // resolutions, and either section may be absent.
    if (XmlNode* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, false);
    if (XmlNode* resolutions = root->first_node("resolutions"))
        BuildResolutionsNode(resolutions);
}

// Sections are read in order, so a style has to be registered before another inherits from it,
// also across included files. A null section counts as empty, whereas an unknown tag throws.
bool UIBuilder::BuildPredefinedStylesNode(XmlNode* section)
{
    if (section == nullptr)
        return true;
    for (XmlNode* child = FirstElement(section); child != nullptr; child = FollowingElement(child))
    {
        const std::string tag = NameOf(child);
        if (tag == "predef-xml-file")
            ReadPredefinedStylesFile(child);
        else if (tag == "predefined-style")
            AddPredefinedStyle(child);
        else if (tag == "array")
            AddPredefinedStyleArray(child);
        else if (tag == "for")
        {
            std::vector<ForLoopVariable> variables = UIBuilderUtils::ReadForNode(child, mContext);
            for (;;)
            {
                bool more = !variables.empty();
                // Next() stands on the left of && so that it runs for each variable even after one
                // has ended. This keeps them in step and lets each remove its own constant at the
                // end.
                for (ForLoopVariable& variable : variables)
                    more = variable.Next(mContext.mStringConstants, &mContext.mNumberConstants) && more;
                if (!more)
                    break;
                const StringAliasMap aliases = mContext.mStringConstants;
                // Registered styles are kept as node pointers, so each pass needs nodes of its own
                // with that pass's values written in. The copy keeps the tag "for" but is handed
                // over as a section, so only its children are read.
                XmlNode* copy = XmlAppendNodeCopy(*child->document(), tag, nullptr, child, aliases);
                BuildPredefinedStylesNode(copy);
            }
        }
        else
            VTHROW("predefined-styles    - Node not existing    " + tag);
    }
    return true;
}

// A title is either "Name" or "Name:Parent". A plain style is registered as the node it is. A
// derived one becomes a copy of the parent overlaid with its own attributes: for parent w=10 h=20
// and style w=30, the result has w=30 h=20.
void UIBuilder::AddPredefinedStyle(XmlNode* style)
{
    const std::string title = ApplyStringAliases(RequiredOwnAttribute(style, "title"), mContext.mStringConstants);
    std::string name = title;
    XmlNode* registered = style;
    // The first colon splits the title, so "Big:Button" gives the name "Big" and the parent
    // "Button". Registered names therefore never contain a colon, and a title such as "A:B:C"
    // fails because no style is called "B:C".
    const std::size_t colon = title.find(':');
    if (colon != std::string::npos)
    {
        name = title.substr(0, colon);
        const std::string parentName = title.substr(colon + 1);
        const auto parent = mContext.mPredefinedStyles.find(parentName);
        if (parent == mContext.mPredefinedStyles.end())
            VTHROW("Style    " + parentName + " not found in predefined styles so " + name + " can't inherits from");
        XmlNode* source = parent->second;
        XmlDocument* sourceDocument = source->document();
        IncludedDocument& holder = NewIncludedDocument();
        // The parent is copied so that overlaying attributes leaves it and its other heirs
        // unchanged.
        XmlNode* merged = XmlAppendNodeCopy(sourceDocument != nullptr ? *sourceDocument : holder.document,
                                            NameOf(source), nullptr, source, mContext.mStringConstants);
        // Attaching the copy gives it an owning document, which document() finds when this style
        // later serves as a parent itself.
        holder.document.append_node(merged);
        // Attributes are moved, not copied: rapidxml allows an attribute only one owner, and
        // removing the first one each time is also what ends the loop. Their memory still belongs
        // to the style's document, which must outlive the merged node. The style's child elements
        // are not moved.
        while (XmlAttribute* attribute = style->first_attribute())
        {
            style->remove_attribute(attribute);
            if (XmlAttribute* old = merged->first_attribute(attribute->name(), attribute->name_size()))
                merged->remove_attribute(old);
            merged->prepend_attribute(attribute);
        }
        // The title that arrived with the moved attributes still has the "Name:Parent" form, so it
        // is dropped. The map key holds the name from here on.
        if (XmlAttribute* ownTitle = merged->first_attribute("title"))
            merged->remove_attribute(ownTitle);
        registered = merged;
    }
    if (mContext.mPredefinedStyles.count(name) != 0)
        VTHROW("Style    " + name + " already found    in predefined styles");
    // The map stores a pointer, so the document holding the node must live as long as the entry.
    mContext.mPredefinedStyles[name] = registered;
    if (mStyleRecorder != nullptr)
        mStyleRecorder->push_back(name);
}

// Each alias set from the array overwrites string constants that must already exist, and then the
// inner section is copied and read with those values. The constants keep the values of the last
// copy afterwards.
void UIBuilder::AddPredefinedStyleArray(XmlNode* array)
{
    for (const AliasCopy& copy : ReplaceNodeGetListOfAliasMap(array, mContext))
    {
        UIBuilderUtils::OverrideConstants(copy.mAliases, mContext.mStringConstants);
        // The source is either the array itself or one of its groups, and each one that is used
        // needs this child.
        XmlNode* styles = copy.mSource->first_node("predefined-styles");
        if (styles == nullptr)
            VTHROW("Node (predefined-styles) required not defined ");
        const StringAliasMap aliases = mContext.mStringConstants;
        BuildPredefinedStylesNode(
            XmlAppendNodeCopy(*styles->document(), "predefined-styles", nullptr, styles, aliases));
    }
}

void UIBuilder::ReadPredefinedStylesFile(XmlNode* element)
{
    const std::string path = FindIncludedFile(element);
    if (path.empty())
        return;
    const FileReadGuard guard(*this, path);
    // The registered styles point into this document, so it is held by the builder and not by this
    // function.
    IncludedDocument& file = NewIncludedDocument();
    XmlNode* root = ReadIncludedRoot(path, file);
    BuildPredefinedStylesNode(root->first_node("predefined-styles"));
}

void UIBuilder::RemovePredefinedStyle(XmlNode* style)
{
    // AddPredefinedStyle takes all attributes from a derived style, so such a node no longer has a
    // title to look up.
    if (style->first_attribute() == nullptr)
        return;
    // The title is expanded again, so the string constants must have the values they had at
    // registration for the key to match. An unknown key is ignored by erase.
    std::string key = ApplyStringAliases(RequiredOwnAttribute(style, "title"), mContext.mStringConstants);
    const std::size_t colon = key.find(':');
    if (colon != std::string::npos)
        key.resize(colon);
    mContext.mPredefinedStyles.erase(key);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

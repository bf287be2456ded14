// Reading the tutorial list of the "tuto_action" element and the tutorial files it names.
#include "jucevelquinlib/src/actions/TutorialAction.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::XmlBuildContext;

namespace {

// A word's position here is the event type that GetTutorialEventType returns and ReadScreen stores
// in step.condition, then compares with kTutoSignal. Reordering the words or inserting one before
// the end changes the meaning of the later ones: "signal" is 6 and "next" is 7.
constexpr std::array<const char*, 9> kEventWords = {"mouseClick", "mouseDown", "mouseUp",
                                                     "mouseDragged", "mouseDrag", "paramChangedOnly",
                                                     "signal", "next", ""};

std::string NameOf(const XmlNode* node)
{
    // The length is passed explicitly because rapidxml does not promise zero-terminated names
    // under every parse setting.
    return std::string(node->name(), node->name_size());
}

// Reads a required attribute and replaces string aliases from the build context in its value. The
// label only adds context to the check.
std::string Aliased(const XmlNode* node, const char* name, const XmlBuildContext& context,
                    const std::string& label = std::string())
{
    const XmlAttribute* attribute = ActionXml::Find(node, name);
    // Must stay ahead of the next line, which dereferences the attribute.
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, name, label);
    return ApplyStringAliases(std::string(attribute->value(), attribute->value_size()), context.mStringConstants);
}

// Evaluates an integer attribute that may be an arithmetic expression using the context's number
// constants. A missing attribute yields the fallback unchanged, which lets ReadScreen chain one
// attribute's result into the next.
std::int32_t Expression(const XmlNode* node, const char* name, std::int32_t fallback, const XmlBuildContext& context)
{
    const XmlAttribute* attribute = ActionXml::Find(node, name);
    if (attribute == nullptr)
        return fallback;
    // The fraction is cut toward zero before the range test, so 12.9 gives 12 and -3.7 gives -3.
    const double value = std::trunc(ArithmeticExpression::evaluate(
        std::string(attribute->value(), attribute->value_size()), context.mNumberConstants));
    // Converting an out-of-range double to an integer is undefined, so the test comes before the
    // cast. The negated form also rejects NaN, for which both comparisons are false. The lowest
    // accepted value is -2147483647.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        VTHROW(std::string("Tutorials : ") + name + " out of range: " + ActionXml::Text(node, name));
    return static_cast<std::int32_t>(value);
}

bool Skipped(const XmlNode* node, const XmlBuildContext& context)
{
  return GetOptionalBoolAttributeWithConstants(ActionXml::Find(node, "skip"),
                                               NameOf(node),
                                               context.mNumberConstants, false);
}

// "multiple_params" children, inside "params" groups at any depth.
void ReadParams(XmlNode* node, XmlBuildContext& context, TutorialStepInfo& step, std::vector<std::int32_t>& ids)
{
    DeclarativeUI::UIBuilderUtils::ForEachChild(
        node, context,
        [&](XmlNode* child) {
            const std::string tag = NameOf(child);
            if (tag == "params")
            {
                // A group passes the same step and ids down, so nesting has no effect on where its
                // settings end up.
                ReadParams(child, context, step, ids);
                return;
            }
            if (tag != "multiple_params")
                return;
            const XmlAttribute* param = ActionXml::Find(child, "param");
            CheckRequiredAttribute(param, __FILE__, __LINE__, "param");
            const std::int32_t id = DeclarativeUI::ParametersAttributes(child, "tutorial", param, context).id;
            // The id is recorded before the title is examined, so an element whose title holds no
            // colon still adds its parameter to ids. Nothing here removes duplicates.
            ids.push_back(id);
            // Its own multi-parameter attributes bind their parameters too; they name, and set nothing.
            for (const std::int32_t bound : DeclarativeUI::ParametersAttributes(child, "tutorial", context).ids)
                ids.push_back(bound);
            const std::string title = ActionXml::Text(child, "title");
            const std::size_t colon = title.find(':');
            // Without a colon the element only names a parameter; no setting is added to the step.
            if (colon == std::string::npos)
                return;
            TutorialParamSetting setting;
            setting.paramId = static_cast<std::uint32_t>(id);
            // The title carries both mode and value, split at the first colon. "SetToMapped:0.25"
            // gives value 0.25 with mapped true; any other word before the colon, such as "Set:3",
            // gives value 3 with mapped false. The comparison is exact, so a blank before the
            // colon also makes mapped false.
            setting.value = static_cast<float>(ParseLeadingDouble(title.substr(colon + 1)));
            setting.mapped = title.substr(0, colon) == "SetToMapped";
            step.params.push_back(setting);
        },
        0);
}

// Fills the display half of a step from a "screen" element. It leaves presetPath, params and
// signals alone, because GetTutosAndParams carries those over from the "set" elements that came
// before.
void ReadScreen(XmlNode* node, XmlBuildContext& context, const TutorialInfo& tutorial, int boxWidth, int boxHeight,
                TutorialStepInfo& step, std::vector<std::int32_t>& ids)
{
    step.title = ActionXml::Text(node, "title", tutorial.name);
    step.text = ActionXml::Required(node, "text");
    if (const XmlAttribute* cond = ActionXml::Find(node, "cond"))
    {
        const std::string word(cond->value(), cond->value_size());
        step.condition = GetTutorialEventType(word);
        // An absent "cond" keeps the step's default condition, but a word that is not in
        // kEventWords stops the reading.
        if (step.condition < 0)
            VTHROW("Tutorials : unknown cond " + word + " in " + tutorial.name);
    }
    step.alignTextToTop = GetOptionalBoolAttributeWithConstants(
        ActionXml::Find(node, "align-text-to-top"), NameOf(node),
        context.mNumberConstants, false);
    step.appendText = GetOptionalBoolAttributeWithConstants(
        ActionXml::Find(node, "append-text"), NameOf(node),
        context.mNumberConstants, false);
    // Presence alone counts here: the attribute's value is not read, so even force-to-next="0"
    // turns it on.
    step.forceToNext = ActionXml::Find(node, "force-to-next") != nullptr;
    step.waitingTime = ActionXml::LeadingInt(ActionXml::Text(node, "waiting-time"));
    if (ActionXml::Find(node, "focus") != nullptr)
    {
        step.focusName = ActionXml::Text(node, "focus");
        VLOG(LogChannel::kGui, CLog::kNotice, "[Tutorials] use of deprecated focus attribute on ", tutorial.name);
    }
    step.highlightName = ActionXml::Text(node, "highlight");
    step.listenerNames = ActionXml::Text(node, "listeners");
    step.zoneNames = ActionXml::Text(node, "components");
    step.splitZones = GetOptionalBoolAttributeWithConstants(
        ActionXml::Find(node, "split-zones"), NameOf(node),
        context.mNumberConstants, false);
    if (const XmlAttribute* param = ActionXml::Find(node, "param"))
    {
        step.paramId = DeclarativeUI::ParametersAttributes(node, step.title, param, context).id;
        // The parameter goes into the step and also into the shared ids list, where the caller
        // finds it with those from ReadParams.
        ids.push_back(step.paramId);
    }
    // The centre is converted to a left edge with the box size: center-x 400 and a width of 300
    // give x = 250. Halving is integer division, so a width of 301 also subtracts 150. A width of
    // 0 leaves x at the centre itself.
    if (ActionXml::Find(node, "center-x") != nullptr)
        step.x = Expression(node, "center-x", -1, context) - boxWidth / 2;
    if (ActionXml::Find(node, "center-y") != nullptr)
        step.y = Expression(node, "center-y", -1, context) - boxHeight / 2;
    // Read after the centre attributes with their result as fallback, so an explicit "x" or "y"
    // wins when both are given.
    step.x = Expression(node, "x", step.x, context);
    step.y = Expression(node, "y", step.y, context);
    step.extendTop = Expression(node, "extend-top", 0, context);
    step.extendBottom = Expression(node, "extend-bottom", 0, context);
    step.extendLeft = Expression(node, "extend-left", 0, context);
    step.extendRight = Expression(node, "extend-right", 0, context);
    // Source and signal are required only for this condition, so step.condition has to be set
    // before this point.
    if (step.condition == kTutoSignal)
    {
        step.source = Aliased(node, "src", context, step.title);
        step.signal = Aliased(node, "signal", context, step.title);
    }
    step.forceFocusVisible = ActionXml::Bool(node, "forcefocuscompvisible", NameOf(node), false);
}

// The text box's size for "center-x" and "center-y"; 0 (logged) without the overlay or its box.
std::pair<int, int> TextBoxSize(XmlBuildContext& context, const std::string& path)
{
    // The cast gives null both when no component is found and when it has another type, so both
    // cases take the same branch.
    auto* overlay = dynamic_cast<TutoFocusComp*>(context.FindComponent("tuto"));
    if (overlay == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Can't find the tuto component ", path);
        return {0, 0};
    }
    DeclarativeUI::SmartComponent* box = overlay->GetTextBox();
    if (box == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Can't find the tuto textbox inside the tuto component ", path);
        return {0, 0};
    }
    return {box->getWidth(), box->getHeight()};
}

} // namespace

// Matches the whole word, case included, and returns its index in kEventWords, or -1 when there is
// none; ReadScreen turns that -1 into an exception.
std::int32_t GetTutorialEventType(const std::string& word)
{
    for (std::size_t i = 0; i < kEventWords.size(); ++i)
        if (word == kEventWords[i])
            return static_cast<std::int32_t>(i);
    return -1;
}

// Returns name and file path pairs in document order, the form GetTutosAndParams takes. Only
// direct "tuto" children count, and repeated names are kept.
std::vector<std::pair<std::string, std::string>> TutorialAction::ReadTutorialList(XmlNode* node,
                                                                                 XmlBuildContext& context)
{
    std::vector<std::pair<std::string, std::string>> list;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element || NameOf(child) != "tuto")
            continue;
        const std::string name = Aliased(child, "name", context);
        const std::string path = Aliased(child, "path", context);
        std::string folder = Resources::Instance().GetResourcesFolder();
        // Adds the separator only if it is needed: "/res" and "/res/" both turn "a.xml" into
        // "/res/a.xml". An empty folder leaves the path as written instead of making it absolute.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        list.emplace_back(name, folder + path);
    }
    return list;
}

// Reads what a "set" or "set_on_close" element applies. Parameters and signals are appended, so
// several elements read into the same step add up, while a later "loadpreset" replaces the earlier
// path.
void TutorialAction::ReadStepSettings(XmlNode* node, XmlBuildContext& context, TutorialStepInfo& step,
                                      std::vector<std::int32_t>& ids)
{
    ReadParams(node, context, step, ids);
    // A second pass over the direct children: unlike "multiple_params", a "signal" or "loadpreset"
    // inside a "params" group is not picked up.
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = NameOf(child);
        if (tag == "signal")
        {
            TutorialSignalSend send;
            send.dest = Aliased(child, "dest", context, "set");
            send.slot = Aliased(child, "slot", context, "set");
            send.value = ApplyStringAliases(ActionXml::Text(child, "value"), context.mStringConstants);
            step.signals.push_back(std::move(send));
        }
        else if (tag == "loadpreset")
            step.presetPath = Aliased(child, "path", context);
    }
}

// Reads each listed file into one TutorialInfo, in list order, and appends the parameter ids it
// meets to ids without clearing it. A file without a root node is logged and still yields an entry
// with no steps, so results stay aligned with the list.
std::vector<TutorialInfo> TutorialAction::GetTutosAndParams(
    const std::vector<std::pair<std::string, std::string>>& list, XmlBuildContext& context,
    std::vector<std::int32_t>& ids)
{
    std::vector<TutorialInfo> tutorials;
    for (const auto& [name, path] : list)
    {
        TutorialInfo tutorial;
        tutorial.name = name;
        tutorial.filePath = path;
        // The nodes belong to the document and rapidxml strings point into the parsed text, so
        // both locals have to outlive the walk below.
        XmlDocument document;
        std::string text;
        XmlNode* root = ReadXmlRootNode(path, document, text, false);
        if (root == nullptr)
            VLOG(LogChannel::kGui, CLog::kError, "[Tutorials] no rootnode in ", path);
        // Measured once per file, and only when there is something to read, so an unreadable file
        // does not also log a missing overlay.
        const auto [boxWidth, boxHeight] = root != nullptr ? TextBoxSize(context, path) : std::pair<int, int>();
        std::size_t k = 0;
        for (XmlNode* child = root != nullptr ? root->first_node() : nullptr; child != nullptr;
             child = child->next_sibling())
        {
            // A skipped "screen" does not advance k, so settings read before it stay on the
            // pending step and go to the next screen that is kept.
            if (child->type() != rapidxml::node_element || Skipped(child, context))
                continue;
            const std::string tag = NameOf(child);
            if (tag == "set_on_close")
            {
                // Handled before the resize below, so closing settings never create a step.
                ReadStepSettings(child, context, tutorial.onClose, ids);
                continue;
            }
            // Every other element makes the list hold exactly k + 1 steps.
            tutorial.steps.resize(k + 1);
            // Taken anew on each pass because the resize may move the steps in memory.
            TutorialStepInfo& step = tutorial.steps[k];
            if (tag == "loadpreset")
                tutorial.presetPath = ActionXml::Required(child, "path");
            else if (tag == "set")
                ReadStepSettings(child, context, step, ids);
            else if (tag == "screen")
            {
                TutorialStepInfo display;
                // The screen is read into a fresh step, then the settings gathered so far are
                // moved in and the whole replaces the pending step. Assigning display without
                // these moves would drop what earlier "set" elements collected.
                ReadScreen(child, context, tutorial, boxWidth, boxHeight, display, ids);
                display.presetPath = std::move(step.presetPath);
                display.params = std::move(step.params);
                display.signals = std::move(step.signals);
                step = std::move(display);
                // Only a screen completes a step. The sequence set, screen, set, screen gives two
                // steps, each with its own settings; a "set" after the last screen leaves a final
                // step that has settings but no screen data.
                ++k;
            }
        }
        tutorials.push_back(std::move(tutorial));
    }
    return tutorials;
}

} // namespace Velquin::JuceVelquinLib

/*
 * Shows the selected component's current parameter, keeps display names typed for parameters in
 * memory and writes them into the XML description on request. RefreshFromComponent picks the
 * parameter and remembers its name; the two text editor callbacks then file the typed text under
 * that name, so a refresh has to come before a name can be stored. SaveDisplayNames patches the
 * vst and internal trees of the description and empties the collected names once the file is
 * written.
 */
#include "jucevelquinlib/src/widgets/SmartComponentParamEditor.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"

#include <exception>
#include <sys/stat.h>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IViewControlled;

namespace {

constexpr char kDisplayNameField[] = "display_name";

// Sets "display_name" of every "param" whose key (block names and its own, joined by "_") has a name.
void ApplyDisplayNames(XmlDocument& document, XmlNode* element, const std::string& prefix,
                       const std::map<std::string, std::string>& names)
{
    // The key grows with the names on the way down: param "rate" in block "lfo" in block "osc"
    // gives "osc_lfo_rate". An element without a name is skipped with everything under it, and so
    // is one that is neither block nor param.
    for (XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        const XmlAttribute* name = child->first_attribute("name");
        if (name == nullptr)
            continue;
        const std::string key = (prefix.empty() ? std::string() : prefix + "_") + name->value();
        const std::string tag = child->name();
        if (tag == "block")
            ApplyDisplayNames(document, child, key, names);
        else if (tag == "param")
        {
            const auto found = names.find(key);
            if (found == names.end())
                continue;
            // The document's nodes hold pointers, not copies, so the text goes into the document's
            // own pool to stay valid until the file is written.
            if (XmlAttribute* existing = child->first_attribute(kDisplayNameField))
                existing->value(document.allocate_string(found->second.c_str(), found->second.size()),
                                found->second.size());
            else
                XmlAppendAttribute(document, child, kDisplayNameField, found->second);
        }
    }
}

} // namespace

SmartComponentParamEditor::SmartComponentParamEditor(const std::string& name) : DebugToolbarComponent(name)
{
    AddAttributeEditor("param", 215, 150, false);
    AddAttributeEditor("val", kMinEditorWidth, 0, false);
    AddAttributeEditor(kDisplayNameField, 365, 315, true);
}

void SmartComponentParamEditor::RefreshFromComponent()
{
    std::string name;
    std::string value;
    std::string displayName;
    auto* view = dynamic_cast<IViewControlled*>(mSelected);
    if (view != nullptr && !view->GetEntries().empty())
    {
        // The current index may be out of range: with 3 entries, -1 or 3 falls back to entry 0,
        // which exists because the list was found not empty.
        const std::int32_t current = view->GetCurrentIndex();
        const auto& entries = view->GetEntries();
        const auto& entry = entries[current >= 0 && static_cast<std::size_t>(current) < entries.size()
                                        ? static_cast<std::size_t>(current)
                                        : 0u];
        name = view->GetParamName(entry.paramId);
        // A name typed but not yet saved wins over the one the parameter reports.
        const auto typed = mDisplayNames.find(name);
        displayName = typed != mDisplayNames.end() ? typed->second : view->GetParamDisplayName(entry.paramId);
        if (entry.controller != nullptr)
            value = FormatNumber(entry.controller->GetValue(), NumberFormat::kFixed, 4);
        mCurrentParamName = name;
    }
    SetFieldText("param", name);
    SetFieldText("val", value);
    SetFieldText(kDisplayNameField, displayName);
}

void SmartComponentParamEditor::StoreDisplayName(const std::string& text)
{
    // Return and the loss of focus can both deliver the same text; emplace leaves the entry
    // already there, so the second call changes nothing.
    if (mSelected != nullptr && !mCurrentParamName.empty())
        mDisplayNames.emplace(mCurrentParamName, text);
}

void SmartComponentParamEditor::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    StoreDisplayName(editor.getText().toStdString());
}

void SmartComponentParamEditor::textEditorFocusLost(juce::TextEditor& editor)
{
    StoreDisplayName(editor.getText().toStdString());
}

bool SmartComponentParamEditor::SaveDisplayNames()
{
    if (GetCurrentProductIndex() == kNoProduct)
        return false;
    // An unset source counts as no path, since calling an empty std::function would throw.
    const std::string path = mDescriptionPath ? mDescriptionPath() : std::string();
    if (path.empty())
        return false;
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        VLOG(LogChannel::kGui, CLog::kError, "Could not save the display names: no description file " + path);
        return false;
    }
    if (!IsWritableFile(path))
    {
        // A read-only bundle keeps its description.
        VLOG(LogChannel::kGui, CLog::kError,
             "Could not save the display names: the description file " + path + " is read-only");
        return false;
    }
    try
    {
        XmlDocument document;
        // Declared beside the document because parsed nodes can point into this buffer; both must
        // live until WriteXmlFile has returned.
        std::string text;
        XmlNode* root = ReadXmlFile(path, document, text, true) ? document.first_node("rootnode") : nullptr;
        XmlNode* vst = root != nullptr ? root->first_node("vst") : nullptr;
        XmlNode* internal = root != nullptr ? root->first_node("internal") : nullptr;
        if (vst == nullptr || internal == nullptr)
        {
            VLOG(LogChannel::kGui, CLog::kError,
                 "Could not save the display names: " + path + " has no rootnode with vst and internal");
            return false;
        }
        // Both trees start with an empty prefix, so the section's own name is not part of a key,
        // and a key present in both gets the name in both.
        ApplyDisplayNames(document, vst, std::string(), mDisplayNames);
        ApplyDisplayNames(document, internal, std::string(), mDisplayNames);
        // Names that did not reach the file stay typed for the next save.
        if (!WriteXmlFile(path, &document))
            return false;
        mDisplayNames.clear();
        return true;
    }
    catch (const std::exception& e)
    {
        // A throw lands here before the names are cleared, so they can be saved again.
        VLOG(LogChannel::kGui, CLog::kError, std::string("Could not save the display names: ") + e.what());
        return false;
    }
}

} // namespace Velquin::JuceVelquinLib

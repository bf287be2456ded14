// The designer's position save: a component moved in the running editor is written back into the GUI
// XML file that declares it.
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderInternal.h"


namespace Velquin::JuceVelquinLib::DeclarativeUI {

using namespace UIBuilderInternal;

namespace {

// The scale of the display that shows the component; 1 without a display.
float DisplayScale(const juce::Component& component)
{
    const juce::Component* top = component.getTopLevelComponent();
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect(top->getScreenBounds(), false);
    return display != nullptr && display->scale > 0.0 ? static_cast<float>(display->scale) : 1.0f;
}

// The owned child just before the component in its nearest smart ancestor's owned children.
const SmartComponent* PrecedingSibling(const SmartComponent& component)
{
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (const auto* owner = dynamic_cast<const SmartComponent*>(parent))
        {
            for (std::size_t i = 1; i < owner->GetOwnedChildCount(); ++i)
                if (owner->GetOwnedChild(i) == &component)
                    return owner->GetOwnedChild(i - 1);
            return nullptr;
        }
    return nullptr;
}

void SetValue(XmlDocument& document, XmlAttribute* attribute, int value)
{
    const std::string text = std::to_string(value);
    attribute->value(document.allocate_string(text.c_str(), text.size()), text.size());
}

// Rewrites the first position attribute of one axis that the element carries.
void RewriteAxis(XmlDocument& document, XmlNode* element, const char* const names[3], float position, float size,
                 float previousEdge, float factor)
{
    if (XmlAttribute* plain = element->first_attribute(names[0]))
        SetValue(document, plain, static_cast<int>(position * factor));
    else if (XmlAttribute* offset = element->first_attribute(names[1]))
        SetValue(document, offset, static_cast<int>((position - previousEdge) * factor));
    else if (XmlAttribute* centre = element->first_attribute(names[2]))
        SetValue(document, centre, static_cast<int>(size * factor * 0.5f + position * factor));
}

} // namespace

XmlNode* UIBuilder::FindNodeByTitle(XmlNode* element, const SmartComponent* component)
{
    const std::string name = component->getName().toStdString();
    for (XmlNode* child = FirstElement(element); child != nullptr; child = FollowingElement(child))
    {
        const XmlAttribute* title = child->first_attribute("title");
        if (title != nullptr && ValueOf(title) == name)
            return child;
        if (XmlNode* found = FindNodeByTitle(child, component))
            return found;
    }
    return nullptr;
}

void UIBuilder::CollectXmlFileComponentFiles(XmlNode* element, std::vector<std::string>& paths)
{
    for (XmlNode* child = FirstElement(element); child != nullptr; child = FollowingElement(child))
    {
        if (NameOf(child) != "xmlfile_component")
        {
            CollectXmlFileComponentFiles(child, paths);
            continue;
        }
        const std::string fileName = RequiredOwnAttribute(child, "filename");
        std::string folder;
        if (Resources::Instance().FindFile(fileName, folder, false))
            paths.push_back(folder + fileName);
        else
            VLOG(LogChannel::kGui, CLog::kError, "Could not get xml file: " + fileName);
    }
}

bool UIBuilder::SaveComponentBoundsInFile(const SmartComponent* component, const std::string& path)
{
    const FileReadGuard guard(*this, path);
    IncludedDocument file;
    XmlNode* root =
        ReadXmlFile(path, file.document, file.text, true) ? file.document.first_node(kXmlRootNodeName) : nullptr;
    if (root == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kError, " Error on opening XML document " + path);
        VTHROW("Node (rootnode) required not defined ");
    }
    XmlNode* components = root->first_node("components");
    if (components == nullptr)
        VTHROW("Node (components) required not defined ");

    if (XmlNode* element = FindNodeByTitle(components, component))
    {
        if (!IsWritableFile(path))
        {
            VLOG(LogChannel::kGui, CLog::kError,
                 "Cannot save the position of " + component->getName().toStdString() + ": " + path
                     + " is read-only");
            return false;
        }
        const float factor = DisplayScale(*component) / (mContext.mScale > 0.0f ? mContext.mScale : 1.0f);
        const SmartComponent* previous = PrecedingSibling(*component);
        const juce::Rectangle<int> bounds = component->getBounds();
        static const char* const kHorizontal[3] = {"x", "offset-x", "center-x"};
        static const char* const kVertical[3] = {"y", "offset-y", "center-y"};
        RewriteAxis(file.document, element, kHorizontal, static_cast<float>(bounds.getX()),
                    static_cast<float>(bounds.getWidth()), previous != nullptr ? previous->getRight() : 0.0f, factor);
        RewriteAxis(file.document, element, kVertical, static_cast<float>(bounds.getY()),
                    static_cast<float>(bounds.getHeight()), previous != nullptr ? previous->getBottom() : 0.0f,
                    factor);
        return WriteXmlFile(path, &file.document);
    }

    std::vector<std::string> included;
    CollectXmlFileComponentFiles(components, included);
    for (const std::string& other : included)
        if (SaveComponentBoundsInFile(component, other))
            return true;
    return false;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

#pragma once
// Small element readers shared by the units of the UI builder.
// Thread: message.
#include "basictools/CException.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/XmlTools.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI::UIBuilderInternal {

inline std::string NameOf(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

inline std::string ValueOf(const XmlAttribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

// The raw text of the element's own attribute, or CException "Attribute (<name>) required not defined".
inline std::string RequiredOwnAttribute(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    if (attribute == nullptr)
        VTHROW(std::string("Attribute (") + name + ") required not defined");
    return ValueOf(attribute);
}

// Element children only: text, comments and declarations are skipped.
inline XmlNode* NextElement(XmlNode* node)
{
    while (node != nullptr && node->type() != rapidxml::node_element)
        node = node->next_sibling();
    return node;
}

inline XmlNode* FirstElement(const XmlNode* parent)
{
    return NextElement(parent->first_node());
}

inline XmlNode* FollowingElement(const XmlNode* node)
{
    return NextElement(node->next_sibling());
}

inline bool HasChildElement(const XmlNode* node)
{
    return FirstElement(node) != nullptr;
}

inline std::int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline std::string FolderOf(const std::string& path)
{
    return GetFolderPath(path);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI::UIBuilderInternal

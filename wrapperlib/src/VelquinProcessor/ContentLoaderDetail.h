#pragma once
// Small reading helpers shared by the description reader's source files (not for other callers).
// Thread: any.
#include "basictools/CException.h"
#include "basictools/math/mapping/Mapping.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "basictools/xml_tools/XmlTools.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Velquin::WrapperLib::ContentDetail {

// The host's parameter flags (VST3 parameter info), stored unchanged in ParamDescriptor::mVstFlags.
inline constexpr std::int32_t kVstFlagCanAutomate = 1;
inline constexpr std::int32_t kVstFlagReadOnly = 2;
inline constexpr std::int32_t kVstFlagHidden = 0x10;
inline constexpr std::int32_t kVstFlagProgramChange = 0x8000;

inline const XmlAttribute* Attr(const XmlNode* node, const char* name)
{
    return node->first_attribute(name);
}

inline std::string Value(const XmlAttribute* attribute)
{
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

inline std::string NodeName(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

// The value of a required attribute; a missing one throws the required-attribute error at the
// caller's position, with "<context>: " before it when a context is given.
inline std::string RequiredValue(const XmlNode* node, const char* name, const char* file, int line,
                                 const std::string& context = std::string())
{
    const XmlAttribute* attribute = Attr(node, name);
    CheckRequiredAttribute(attribute, file, line, name, context);
    return Value(attribute);
}
#define CONTENT_REQUIRED(node, name) ::Velquin::WrapperLib::ContentDetail::RequiredValue((node), (name), __FILE__, __LINE__)
#define CONTENT_REQUIRED_IN(node, name, context) \
    ::Velquin::WrapperLib::ContentDetail::RequiredValue((node), (name), __FILE__, __LINE__, (context))

// Element children only, in document order.
inline const XmlNode* FirstElement(const XmlNode* parent, const char* name = nullptr)
{
    for (const XmlNode* child = parent->first_node(name); child; child = child->next_sibling(name))
        if (child->type() == rapidxml::node_element)
            return child;
    return nullptr;
}
inline const XmlNode* NextElement(const XmlNode* node, const char* name = nullptr)
{
    for (const XmlNode* child = node->next_sibling(name); child; child = child->next_sibling(name))
        if (child->type() == rapidxml::node_element)
            return child;
    return nullptr;
}

// A decimal float attribute of a parameter, read as atof reads it; a value beyond the float range is
// refused rather than narrowed.
float ParseFloatValue(const std::string& text, const std::string& paramName, const std::string& attributeName);
inline float FloatAttribute(const XmlAttribute* attribute, const std::string& paramName)
{
    return ParseFloatValue(Value(attribute), paramName, std::string(attribute->name(), attribute->name_size()));
}

// Appends the other list's items; their processor values are shifted past this list's values. The
// items are counted against the description's limits first, on behalf of `ownerName`.
void AppendItemList(ItemList& list, const ItemList& other, ContentLoader::ParseContext& context,
                    const std::string& ownerName);

// The bytes of a list's item names.
std::int64_t NameBytes(const ItemList& list);

// Includes being expanded; an include of one of them again would never end.
class IncludeGuard
{
public:
    IncludeGuard(ContentLoader::ParseContext& context, const std::string& key) : mStack(context.mIncludeStack)
    {
        if (std::find(mStack.begin(), mStack.end(), key) != mStack.end())
            VTHROW("xml file '" + key + "' includes itself.");
        mStack.push_back(key);
    }
    ~IncludeGuard() { mStack.pop_back(); }
    IncludeGuard(const IncludeGuard&) = delete;
    IncludeGuard& operator=(const IncludeGuard&) = delete;

private:
    std::vector<std::string>& mStack;
};

} // namespace Velquin::WrapperLib::ContentDetail

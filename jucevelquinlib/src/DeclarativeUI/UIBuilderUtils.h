#pragma once
// How every reader of GUI XML reads an attribute: on its element first, then on the element's predefined
// style; texts through the string constants (aliases); numbers as arithmetic expressions over the number
// constants, narrowed to the caller's type and checked against the caller's maximum. And the walk over an
// element's children, which unfolds the expansion elements ("for", "if", "with", "array", "replace",
// "group", "item") by visiting the same children again while the constants hold other values.
// Every failure is a CException; nothing is logged or caught here (except the array notices).
// Thread: message (the walk writes the build context's constants).
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

inline constexpr char kPredefinedStyleAttribute[] = "predefined-style";

struct NumberResult
{
    bool found = false;
    double value = 0.0;
};

namespace UIBuilderUtils {

// The first attribute named exactly `name` of the element, else of the style element, else null.
// A null element throws "Node null when accessing to attribute <name>".
XmlAttribute* GetAttribute(const std::string& name, const XmlNode* node, const XmlNode* style);

// The style named by the element's "predefined-style" attribute (raw, then through the aliases); null for
// no attribute; throws "Style <value> not existing" for an unknown style.
XmlNode* GetStyleNode(const XmlAttribute* styleAttribute, const std::map<std::string, XmlNode*>& styles,
                      const StringAliasMap& aliases);

// Replaces every occurrence of the (non-empty) key, searching on after each inserted value; true when at
// least one was replaced.
bool StringReplaceAll(std::string& text, const std::string& key, const std::string& value);

// The attribute's text through the aliases, or the default unchanged when absent.
std::string GetStringAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                               const std::string& defaultValue, const StringAliasMap& aliases);

// The attribute's raw text evaluated over the number constants; {false, 0} when absent.
NumberResult GetNumberAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                const XmlBuildContext& context);

// A number truncated toward zero to a 32-bit integer: NaN and values below the type throw a message naming
// the attribute, values above it the too-big message (`prefix` stands before it: "" or "<component>: ").
std::int32_t CheckedInt32(double value, const std::string& name, const std::string& prefix = std::string());

// Typed getters. The optional form answers its default (neither converted nor checked) when the attribute
// is absent; the required form throws the required-attribute message. A converted value above the maximum
// throws "attribute <name> too big: <value> (max <maximum>)", with "<component>: " before it in the
// required form; a value equal to the maximum passes.
double GetOptionalDoubleAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                  double defaultValue, const XmlBuildContext& context,
                                  double maximum = std::numeric_limits<double>::max());
double GetRequiredDoubleAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                  const XmlBuildContext& context, const std::string& componentName,
                                  double maximum = std::numeric_limits<double>::max());
float GetOptionalFloatAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                float defaultValue, const XmlBuildContext& context,
                                float maximum = std::numeric_limits<float>::max());
float GetRequiredFloatAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                const XmlBuildContext& context, const std::string& componentName,
                                float maximum = std::numeric_limits<float>::max());
std::int32_t GetOptionalIntAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                     std::int32_t defaultValue, const XmlBuildContext& context,
                                     std::int32_t maximum = std::numeric_limits<std::int32_t>::max());
std::int32_t GetRequiredIntAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                     const XmlBuildContext& context, const std::string& componentName,
                                     std::int32_t maximum = std::numeric_limits<std::int32_t>::max());
std::uint64_t GetOptionalUInt64Attribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                         std::uint64_t defaultValue, const XmlBuildContext& context,
                                         std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max());
std::uint64_t GetRequiredUInt64Attribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                         const XmlBuildContext& context, const std::string& componentName,
                                         std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max());
std::uint8_t GetOptionalUInt8Attribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                       std::uint8_t defaultValue, const XmlBuildContext& context,
                                       std::uint8_t maximum = std::numeric_limits<std::uint8_t>::max());
std::uint8_t GetRequiredUInt8Attribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                       const XmlBuildContext& context, const std::string& componentName,
                                       std::uint8_t maximum = std::numeric_limits<std::uint8_t>::max());
bool GetBoolAttributeWithMax(const std::string& name, const XmlNode* node, const XmlNode* style, bool defaultValue,
                             const XmlBuildContext& context, bool maximum = true);

// ---- Expansion of children ----

// Flags of a walk.
enum WalkFlags : std::uint32_t
{
    kBindNumbers = 1u << 0, // loop values and array aliases that are numbers become number constants too
    kTimeLoops = 1u << 1,   // a titled "for" or "array" is timed
    kNoArrays = 1u << 2,    // "array", "replace" and "group" are refused
};

using ChildVisitor = std::function<void(XmlNode*)>;

// Visits the element's children in document order, unfolding the expansion elements.
void ForEachChild(XmlNode* node, XmlBuildContext& context, const ChildVisitor& visitor, std::uint32_t flags);
// The same; when the filter is not empty only plain children of exactly that name are visited.
void ForEachExpandedChild(XmlNode* node, XmlBuildContext& context, const std::string& tagFilter,
                          const ChildVisitor& visitor, std::uint32_t flags);
// Visits the copies of an element with "replace" or "group" children, or of an "array" element.
void ExpandArrayNode(XmlNode* node, XmlBuildContext& context, const std::string& tagFilter,
                     const ChildVisitor& visitor, bool bindNumbers);

// Replaces existing string constants (in key order, each new text through the constants as they stand).
void OverrideConstants(const StringAliasMap& values, StringAliasMap& stringConstants);

} // namespace UIBuilderUtils

// One source of a "for" element.
class ForLoopVariable
{
public:
    // Whether the variable has a value for one more pass; binds it (and, given number constants, its number)
    // or erases it when the loop is over.
    bool Next(StringAliasMap& stringConstants, XmlConstantMap* numberConstants);

    std::string mName;
    std::string mFirst;
    std::string mLast;
    std::string mCurrent;
    bool mDescending = false;
    bool mInclusive = true;
    std::int32_t mStep = 1;
    bool mNumeric = true;

private:
    void Erase(StringAliasMap& stringConstants, XmlConstantMap* numberConstants) const;
};

// The bindings of a "with" element, in attribute order.
struct WithBindings
{
    std::vector<std::pair<std::string, std::string>> mStrings;
    std::vector<std::pair<std::string, double>> mNumbers;

    void Apply(StringAliasMap& stringConstants, XmlConstantMap& numberConstants) const;
    void Erase(StringAliasMap& stringConstants, XmlConstantMap& numberConstants) const;
};

// One copy of an array: the aliases it binds and the element whose children it visits.
struct AliasCopy
{
    StringAliasMap mAliases;
    XmlNode* mSource = nullptr;
};

namespace UIBuilderUtils {
std::vector<ForLoopVariable> ReadForNode(XmlNode* forNode, const XmlBuildContext& context);
WithBindings ReadWithNode(XmlNode* withNode, const XmlBuildContext& context);
} // namespace UIBuilderUtils

std::vector<AliasCopy> ReplaceNodeGetListOfAliasMap(XmlNode* node, const XmlBuildContext& context);

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

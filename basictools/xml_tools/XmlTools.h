#pragma once
// Reading XML into RapidXml documents, and the getters every reader of the system shares: required nodes
// and attributes, repeated attributes, versions and 0/1 booleans.
// Thread: any. A document and the text it was parsed from are used by one thread at a time.
#include "basictools/xml_tools/StringAliases.h"

#include <rapidxml/rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Velquin {

using XmlDocument = rapidxml::xml_document<char>;
using XmlNode = rapidxml::xml_node<char>;
using XmlAttribute = rapidxml::xml_attribute<char>;
using XmlConstantMap = std::map<std::string, double>;

inline constexpr char kXmlRootNodeName[] = "rootnode";
inline constexpr char kXmlVersionAttribute[] = "version";

// Deepest element nesting that is parsed, copied or printed. The parser recurses once per level, so a
// deeper document is refused up front instead of exhausting the stack.
inline constexpr int kMaxXmlDepth = 256;

// Reads the file line by line into the caller's empty `text` (line breaks dropped) and parses it in place
// into `document`; both must outlive every use of the document. False when the file does not open or is
// empty. A malformed or too deeply nested document throws CException "Failed to parse file: ...".
// keepAll also keeps declaration, comment, DOCTYPE and processing-instruction nodes and checks closing tags.
bool ReadXmlFile(const std::string& path, XmlDocument& document, std::string& text, bool keepAll);

// ReadXmlFile, then the document's first child named "rootnode"; null when not read or absent.
XmlNode* ReadXmlRootNode(const std::string& path, XmlDocument& document, std::string& text, bool keepAll);

// A parsed document together with the text it points into. Neither copyable nor movable: the document's
// strings point into mText.
class XmlTextDocument
{
public:
    // Parse errors throw as ReadXmlFile's, with "<string>" for the path.
    XmlTextDocument(std::string text, bool keepAll);
    XmlTextDocument(const XmlTextDocument&) = delete;
    XmlTextDocument& operator=(const XmlTextDocument&) = delete;

    XmlDocument& GetDocument() { return *mDocument; }
    const XmlDocument& GetDocument() const { return *mDocument; }
    // The first top-level node, past a leading declaration; null for an empty document.
    XmlNode* GetFirstNode() const { return mFirstNode; }

private:
    std::unique_ptr<XmlDocument> mDocument;
    std::string mText;
    XmlNode* mFirstNode = nullptr;
};

// Reads the file as ReadXmlFile does and replaces the holder's document. False, holder unchanged, when the
// file does not open or is empty.
bool LoadXmlTextDocument(const std::string& path, std::unique_ptr<XmlTextDocument>& holder);

// The parent's first child element named `name`, or CException "Node (<name>) required not defined "
// (with "<context>: " before it when given) raised at the caller's source position.
XmlNode* GetRequiredNode(const XmlNode* parent, const std::string& name, const std::string& context = std::string(),
                         const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Throws "Attribute (<name>) required not defined" (with "<context>: " before it when given) at file:line
// when `attribute` is null.
void CheckRequiredAttribute(const XmlAttribute* attribute, const char* file, int line, const std::string& name,
                            const std::string& context = std::string());

std::string GetRequiredStringAttribute(const XmlNode* node, const std::string& name);

// The attribute's text as stored (it may hold zero bytes); empty without an
// attribute.
std::string AttributeText(const XmlAttribute *attribute);

// Walks the attributes of one element that share a name (an empty name walks all of them).
class XmlAttributeCursor
{
public:
    XmlAttributeCursor(XmlAttribute* attribute, std::string name) : mAttribute(attribute), mName(std::move(name)) {}
    XmlAttribute* Get() const { return mAttribute; }
    XmlAttribute* operator->() const { return mAttribute; }
    explicit operator bool() const { return mAttribute != nullptr; }
    // Moves to the next attribute with the stored name; the cursor is null past the last one.
    XmlAttributeCursor& Next();
    const std::string& GetName() const { return mName; }

private:
    XmlAttribute* mAttribute;
    std::string mName;
};

XmlAttributeCursor FindAttribute(const XmlNode* node, const std::string& name = std::string());

// Attribute words of the small item-list files: 0 "item", 1 "path", 2 "id", 3 "name".
std::string GetAttributeNameForType(int kind);

// Splits the "version" attribute "major.minor.patch" (each part read from its leading digits).
bool GetVersionAttribute(const XmlNode* node, int& major, int& minor, int& patch);

// Only "0" and "1" are booleans; anything else throws "Invalid argument for attribute ...".
bool ParseBoolValue(const std::string& value, const std::string& label, const std::string& attributeName);
bool GetBoolAttribute(const XmlAttribute* attribute, const std::string& label);
// A value that names a constant is replaced by the constant rounded to an integer first.
bool GetBoolAttributeWithConstants(const XmlAttribute* attribute, const std::string& label,
                                   const XmlConstantMap& constants);
// "0" and "1" at once; otherwise the aliased text must name a constant.
bool GetBoolAttributeWithDefines(const XmlAttribute* attribute, const std::string& label,
                                 const XmlConstantMap& constants, const StringAliasMap& aliases);
// The two above for an attribute that may be missing: `absent` without one.
bool GetOptionalBoolAttribute(const XmlAttribute *attribute,
                              const std::string &label, bool absent);
bool GetOptionalBoolAttributeWithConstants(const XmlAttribute *attribute,
                                           const std::string &label,
                                           const XmlConstantMap &constants,
                                           bool absent);

} // namespace Velquin

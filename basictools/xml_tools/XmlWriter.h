#pragma once
// Building RapidXml documents and printing them as pure ASCII: the five special characters are escaped
// and every non-ASCII character becomes a hexadecimal character reference.
// Thread: any (one document per thread).
#include "basictools/xml_tools/StringAliases.h"
#include "basictools/xml_tools/XmlTools.h"

#include <iterator>
#include <string>

namespace Velquin {

// Appends the declaration (version="1.0" encoding="utf-8") and "rootnode" to an empty document and
// returns "rootnode"; null when there is no document.
XmlNode* CreateXmlDocument(XmlDocument* document);

// Every name and value is copied into the document's pool.
// A null parent leaves the element detached.
XmlNode* XmlAppendNode(XmlDocument& document, const std::string& name, XmlNode* parent);
// A null node leaves the attribute detached.
XmlAttribute* XmlAppendAttribute(XmlDocument& document, XmlNode* node, const std::string& name,
                                 const std::string& value);
XmlNode* XmlAppendNodeWithAttributes(XmlDocument& document, const std::string& name, XmlNode* parent,
                                     const std::string& name1, const std::string& value1, const std::string& name2,
                                     const std::string& value2);
// Copies the attributes (values through the aliases when there are any) and the child elements of
// `source`, recursively; text is not copied. Nesting deeper than kMaxXmlDepth throws CException.
XmlNode* XmlAppendNodeCopy(XmlDocument& document, const std::string& name, XmlNode* parent, const XmlNode* source,
                           const StringAliasMap& aliases);

// Prints the node and everything under it with tab indentation, each node followed by a line feed.
// Invalid UTF-8 in a value throws utf8-cpp's exception ("Not enough space", "Invalid UTF-8",
// "Invalid code point"); nesting deeper than kMaxXmlDepth throws CException. What was printed stays.
std::ostream_iterator<char> PrintXmlNode(std::ostream_iterator<char> output, const XmlNode* node, int indent);

// Prints the document into a temporary file beside `path` and renames it over `path` once it is
// complete on disk, so the old file survives any failure. False when there is no document or the file
// cannot be written (logged); the exceptions of PrintXmlNode pass through, the old file intact.
bool WriteXmlFile(const std::string& path, const XmlDocument* document);
// As WriteXmlFile, but leaves the file untouched (no write, no sync, same inode and time) when it already
// holds exactly what the document prints: saving unchanged settings costs a read, not a synced write.
bool WriteXmlFileIfChanged(const std::string& path, const XmlDocument* document);

} // namespace Velquin

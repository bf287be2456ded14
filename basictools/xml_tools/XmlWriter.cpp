/*
 * Builds RapidXml trees in memory and prints them as tab-indented text to an iterator or a file.
 * Names and values are copied into the target document's pool, so callers may drop their own
 * strings, while nodes and attributes live only as long as that document. Printing recurses
 * between PrintNode and PrintElement and hands the output iterator along by value, so each step
 * has to continue with the one returned. The file writers print everything to memory first, so an
 * exception during printing comes before the path is written.
 */
#include "basictools/xml_tools/XmlWriter.h"

#include "basictools/AtomicFile.h"

#include "basictools/CException.h"
#include "basictools/Log.h"

#include <utf8cpp/utf8.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Velquin {

namespace {

const char kDeclarationVersionName[] = "version";
const char kDeclarationVersionValue[] = "1.0";
const char kDeclarationEncodingName[] = "encoding";
const char kDeclarationEncodingValue[] = "utf-8";

const char* PoolString(XmlDocument& document, const std::string& text)
{
    // Copies the terminating zero as well, though the sizes given to RapidXml leave it out. The
    // pool owns the copy.
    return document.allocate_string(text.c_str(), text.size() + 1);
}

[[noreturn]] void ThrowTooDeep()
{
    VTHROW("XML elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels");
}

// Without a parent the node stays detached, but it still belongs to the document's pool and needs
// no freeing.
XmlNode* AppendElement(XmlDocument& document, const std::string& name, XmlNode* parent)
{
    XmlNode* node = document.allocate_node(rapidxml::node_element, PoolString(document, name), nullptr,
                                           name.size(), 0);
    if (parent)
        parent->append_node(node);
    return node;
}

void CopyInto(XmlDocument& document, XmlNode* target, const XmlNode* source, const StringAliasMap& aliases,
              int depth)
{
    // The level counts from the copied element, which is 1, not from the document's root. When
    // this throws, what was copied so far stays in the target.
    if (depth > kMaxXmlDepth)
        ThrowTooDeep();
    for (const XmlAttribute* a = source->first_attribute(); a; a = a->next_attribute())
    {
        const std::string value(a->value(), a->value_size());
        // Aliases apply to attribute values only; attribute and element names are copied as they
        // are.
        XmlAppendAttribute(document, target, std::string(a->name(), a->name_size()),
                           aliases.empty() ? value : ApplyStringAliases(value, aliases));
    }
    for (const XmlNode* child = source->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue; // style elements hold attributes and elements only
        XmlNode* copy = AppendElement(document, std::string(child->name(), child->name_size()), target);
        CopyInto(document, copy, child, aliases, depth + 1);
    }
}

using Output = std::ostream_iterator<char>;

Output Write(Output out, const char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        *out++ = text[i];
    return out;
}

Output Write(Output out, const char* text)
{
    return Write(out, text, std::char_traits<char>::length(text));
}

Output Indent(Output out, int indent)
{
    for (int i = 0; i < indent; ++i)
        *out++ = '\t';
    return out;
}

// Escapes the special characters except `keptQuote` and writes each non-ASCII character as "&#x...;".
// In an attribute, line feeds, carriage returns and tabs are character references too: a reader
// normalises them to blanks when they stand there raw.
Output WriteEscaped(Output out, const char* text, std::size_t size, char keptQuote, bool attribute = false)
{
    const char* p = text;
    const char* const end = text + size;
    while (p != end)
    {
        const char c = *p;
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            // Throws on malformed UTF-8. The bytes C3 A9 become "&#xe9;", so this function writes
            // non-ASCII characters as plain ASCII. The longest reference, "&#x10ffff;", fits the
            // buffer with its zero.
            const std::uint32_t codePoint = utf8::next(p, end); // validates and advances past the sequence
            char reference[16];
            std::snprintf(reference, sizeof(reference), "&#x%x;", static_cast<unsigned>(codePoint));
            out = Write(out, reference);
            continue;
        }
        ++p;
        // Has to be tested before the quote cases below, which would otherwise escape it. Element
        // text passes '\0' and so gets both kinds of quote escaped.
        if (c == keptQuote)
            *out++ = c;
        else if (c == '<')
            out = Write(out, "&lt;");
        else if (c == '>')
            out = Write(out, "&gt;");
        else if (c == '&')
            out = Write(out, "&amp;");
        else if (c == '"')
            out = Write(out, "&quot;");
        else if (c == '\'')
            out = Write(out, "&apos;");
        else if (attribute && c == '\n')
            out = Write(out, "&#10;");
        else if (attribute && c == '\r')
            out = Write(out, "&#13;");
        else if (attribute && c == '\t')
            out = Write(out, "&#9;");
        else
            *out++ = c;
    }
    return out;
}

Output WriteAttributes(Output out, const XmlNode* node)
{
    for (const XmlAttribute* a = node->first_attribute(); a; a = a->next_attribute())
    {
        *out++ = ' ';
        out = Write(out, a->name(), a->name_size());
        *out++ = '=';
        // The delimiter is chosen to keep values readable: it's is written as "it's", and a value
        // with double quotes goes between single quotes with those left raw. If it contains both
        // kinds, the single ones become &apos;.
        const bool hasDoubleQuote = std::memchr(a->value(), '"', a->value_size()) != nullptr;
        const char quote = hasDoubleQuote ? '\'' : '"';
        const char kept = hasDoubleQuote ? '"' : '\'';
        *out++ = quote;
        out = WriteEscaped(out, a->value(), a->value_size(), kept, true);
        *out++ = quote;
    }
    return out;
}

Output PrintNode(Output out, const XmlNode* node, int indent, int depth);

Output PrintElement(Output out, const XmlNode* node, int indent, int depth)
{
    // The parser has the same limit, but trees built in memory reach this point without having
    // passed its check.
    if (depth > kMaxXmlDepth)
        ThrowTooDeep();
    out = Indent(out, indent);
    *out++ = '<';
    out = Write(out, node->name(), node->name_size());
    out = WriteAttributes(out, node);
    const XmlNode* first = node->first_node();
    // Only an element with neither children nor a value of its own is self-closed.
    if (!first && node->value_size() == 0)
        return Write(out, "/>");
    *out++ = '>';
    // RapidXml also stores an element's first text child as the element's value, so the value is
    // printed only when there are no children; otherwise the text would appear twice. A lone text
    // child stays on the tag's line, as in <a>text</a>, because a break or indent would become
    // part of the text.
    if (!first)
        out = WriteEscaped(out, node->value(), node->value_size(), '\0');
    else if (!first->next_sibling() && first->type() == rapidxml::node_data)
        out = WriteEscaped(out, first->value(), first->value_size(), '\0');
    else
    {
        *out++ = '\n';
        for (const XmlNode* child = first; child; child = child->next_sibling())
            out = PrintNode(out, child, indent + 1, depth + 1);
        out = Indent(out, indent);
    }
    out = Write(out, "</");
    out = Write(out, node->name(), node->name_size());
    *out++ = '>';
    return out;
}

Output PrintNode(Output out, const XmlNode* node, int indent, int depth)
{
    switch (node->type())
    {
    case rapidxml::node_document:
        // The document itself is no indentation level, so its children keep the same indent, yet
        // they count as level 1 for the depth limit.
        for (const XmlNode* child = node->first_node(); child; child = child->next_sibling())
            out = PrintNode(out, child, indent, depth + 1);
        break;
    case rapidxml::node_element:
        out = PrintElement(out, node, indent, depth);
        break;
    case rapidxml::node_data:
        out = WriteEscaped(Indent(out, indent), node->value(), node->value_size(), '\0');
        break;
    case rapidxml::node_cdata:
        // Character references are not decoded in CDATA sections or comments, so their content is
        // written as stored, without escaping.
        out = Write(Write(Indent(out, indent), "<![CDATA["), node->value(), node->value_size());
        out = Write(out, "]]>");
        break;
    case rapidxml::node_comment:
        out = Write(Write(Indent(out, indent), "<!--"), node->value(), node->value_size());
        out = Write(out, "-->");
        break;
    case rapidxml::node_declaration:
        // The version and encoding are ordinary attributes of the declaration node, so they print
        // in the order they were appended.
        out = WriteAttributes(Write(Indent(out, indent), "<?xml"), node);
        out = Write(out, "?>");
        break;
    case rapidxml::node_doctype:
        out = Write(Write(Indent(out, indent), "<!DOCTYPE "), node->value(), node->value_size());
        *out++ = '>';
        break;
    case rapidxml::node_pi:
        out = Write(Write(Indent(out, indent), "<?"), node->name(), node->name_size());
        *out++ = ' ';
        out = Write(out, node->value(), node->value_size());
        out = Write(out, "?>");
        break;
    }
    *out++ = '\n';
    return out;
}

} // namespace

XmlNode* CreateXmlDocument(XmlDocument* document)
{
    if (!document)
        return nullptr;
    XmlNode* declaration = document->allocate_node(rapidxml::node_declaration);
    // Goes in before the root element, since XML allows a declaration only at the very start.
    document->append_node(declaration);
    XmlAppendAttribute(*document, declaration, kDeclarationVersionName, kDeclarationVersionValue);
    XmlAppendAttribute(*document, declaration, kDeclarationEncodingName, kDeclarationEncodingValue);
    // Returns the root element, under which callers add their own nodes, not the declaration.
    return AppendElement(*document, kXmlRootNodeName, document);
}

XmlNode* XmlAppendNode(XmlDocument& document, const std::string& name, XmlNode* parent)
{
    return AppendElement(document, name, parent);
}

XmlAttribute* XmlAppendAttribute(XmlDocument& document, XmlNode* node, const std::string& name,
                                 const std::string& value)
{
    // Existing attributes are not searched: appending a name twice gives the element two
    // attributes of that name. With a null node the attribute is returned unattached.
    XmlAttribute* attribute =
        document.allocate_attribute(PoolString(document, name), PoolString(document, value), name.size(), value.size());
    if (node)
        node->append_attribute(attribute);
    return attribute;
}

XmlNode* XmlAppendNodeWithAttributes(XmlDocument& document, const std::string& name, XmlNode* parent,
                                     const std::string& name1, const std::string& value1, const std::string& name2,
                                     const std::string& value2)
{
    XmlNode* node = AppendElement(document, name, parent);
    XmlAppendAttribute(document, node, name1, value1);
    XmlAppendAttribute(document, node, name2, value2);
    return node;
}

XmlNode* XmlAppendNodeCopy(XmlDocument& document, const std::string& name, XmlNode* parent, const XmlNode* source,
                           const StringAliasMap& aliases)
{
    // The copy gets the name passed in, not the source's. A null source leaves the new element
    // empty. The source may belong to another document, because its strings are copied.
    XmlNode* node = AppendElement(document, name, parent);
    if (source)
        CopyInto(document, node, source, aliases, 1);
    return node;
}

std::ostream_iterator<char> PrintXmlNode(std::ostream_iterator<char> output, const XmlNode* node, int indent)
{
    if (!node)
        return output;
    // An element printed on its own starts at level 1 and a document at 0, so the deepest element
    // allowed is the same either way.
    return PrintNode(output, node, indent, node->type() == rapidxml::node_element ? 1 : 0);
}

bool WriteXmlFile(const std::string& path, const XmlDocument* document)
{
    if (!document)
        return false;
    std::ostringstream printed;
    // The document node ends with a line break of its own after its last child's, so the text
    // closes with an empty line.
    PrintXmlNode(std::ostream_iterator<char>(printed), document, 0);
    std::string error;
    if (WriteFileAtomically(path, printed.str(), error))
        return true;
    // Failure to write is logged with the reason and returned as false; a null document gives
    // false without a log entry.
    VLOG(LogChannel::kInternal, CLog::kError, "Cannot write XML file ", path, ": ", error);
    return false;
}

bool WriteXmlFileIfChanged(const std::string& path, const XmlDocument* document)
{
    if (!document)
        return false;
    std::ostringstream printed;
    PrintXmlNode(std::ostream_iterator<char>(printed), document, 0);
    const std::string text = printed.str();
    struct stat existing;
    // The length is compared first, so the file's content is read only when it could be equal.
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        static_cast<std::uint64_t>(existing.st_size) == text.size())
    {
        std::ifstream file(path, std::ios::in | std::ios::binary);
        std::string current(text.size(), '\0');
        // A read that comes up short fails the stream and falls through to writing. On equality
        // the file is left alone, modification time included, and the call still reports success.
        if (file.read(current.data(), static_cast<std::streamsize>(current.size())) && current == text)
            return true;
    }
    // Prints the document a second time, so it must not change in between.
    return WriteXmlFile(path, document);
}

} // namespace Velquin

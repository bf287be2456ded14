/*
 * Loads XML text into RapidXml documents and reads checked values out of them. A load joins the
 * file's lines in a string, walks that string once to measure nesting, then lets RapidXml parse
 * the same string in place. Nodes and attributes therefore point into the buffer, which must stay
 * alive and unmodified as long as they are used. The getters accept null nodes or attributes and
 * answer a missing one with a CException or a fallback value. Boolean getters turn a named
 * constant into text first, so that ParseBoolValue decides what is accepted.
 */
#include "basictools/xml_tools/XmlTools.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "basictools/xml_tools/XmlParsing.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velquin {

namespace {

const char kParseErrorPrefix[] = "Failed to parse file: ";
const char kStringDocumentPath[] = "<string>";
const std::size_t kMaxExcerptLength = 100;

std::string RequiredPrefix(const std::string& context)
{
    return context.empty() ? std::string() : context + ": ";
}

// One message layout for every parse failure, whether the parser or the depth check refused the text.
[[noreturn]] void ThrowParseError(const std::string& path, const std::string& reason, const char* where,
                                  const std::string& text)
{
    const char* const end = text.data() + text.size();
    std::string excerpt;
    // The excerpt ends after the first '>', so a refused tag is quoted as a whole, such as <a
    // id="1">. It also ends at a zero, because the parser writes terminators into the text while
    // it works. A null position gives an empty excerpt.
    for (const char* p = where; p && p < end && *p != '\0' && *p != '\n' && excerpt.size() < kMaxExcerptLength; ++p)
    {
        excerpt += *p;
        if (*p == '>')
            break;
    }
    VTHROW(kParseErrorPrefix + path + "\nwith message: \"" + reason + "\"\nat location: " + excerpt);
}

// The parser is recursive per element level; this walk follows its grammar without recursing and answers
// where the nesting first goes deeper than kMaxXmlDepth. It stops quietly wherever the parser would
// refuse the text anyway, so the parser still reports the real syntax error.
const char* FindTooDeepNesting(const char* p, bool keepAll)
{
    using Tables = rapidxml::internal::lookup_tables<0>;
    // The parser's own tables decide what is a blank or a name character, so the walk ends its
    // tokens where the parser does. The terminating zero is in none of these classes, which stops
    // the skipping loops at the end of the text.
    const auto isBlank = [](char c) { return Tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; };
    const auto isNodeName = [](char c) { return Tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; };
    const auto isAttributeName = [](char c) {
        return Tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
    };
    const auto skipBlanks = [&](const char*& q) {
        while (isBlank(*q))
            ++q;
    };
    // Compares up to the text's terminating zero and never past it: a file may end in the middle of
    // an opener or a terminator.
    const auto startsWith = [](const char* q, const char* prefix) {
        while (*prefix && *q == *prefix)
        {
            ++q;
            ++prefix;
        }
        return *prefix == '\0';
    };
    // On success the position is just behind the terminator; on failure it rests on the text's
    // terminating zero.
    const auto skipPast = [&startsWith](const char*& q, const char* terminator) {
        while (*q && !startsWith(q, terminator))
            ++q;
        if (!*q)
            return false;
        q += std::char_traits<char>::length(terminator);
        return true;
    };
    // Follows name, '=', quoted value, with blanks allowed between them. True leaves the position
    // on the first character that cannot start another attribute; false means the parser would
    // refuse the text at this point.
    const auto skipAttributes = [&](const char*& q) {
        while (isAttributeName(*q))
        {
            while (isAttributeName(*q))
                ++q;
            skipBlanks(q);
            if (*q != '=')
                return false;
            ++q;
            skipBlanks(q);
            const char quote = *q;
            if (quote != '\'' && quote != '"')
                return false;
            ++q;
            // Only the matching quote ends a value, so markup inside it is not counted: <a
            // t="<b>"> opens one level.
            while (*q && *q != quote)
                ++q;
            if (!*q)
                return false;
            ++q;
            skipBlanks(q);
        }
        return true;
    };

    // The parser skips a UTF-8 byte order mark too. Each byte is looked at only after the one
    // before it matched, so a shorter text is not overrun.
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    int depth = 0;
    while (*p)
    {
        if (*p != '<')
        {
            if (depth == 0 && !isBlank(*p))
                return nullptr; // text outside any element
            ++p;
            continue;
        }
        // Kept at the '<' so that the error excerpt shows the whole opening tag.
        const char* const tag = p++;
        if (*p == '/')
        {
            if (depth == 0)
                return nullptr;
            ++p;
            // The closing name is passed over without comparing it to the opening one, since only
            // the level matters here; the keepAll parse checks the names.
            while (isNodeName(*p))
                ++p;
            skipBlanks(p);
            if (*p != '>')
                return nullptr;
            ++p;
            --depth;
        }
        else if (*p == '?')
        {
            ++p;
            // With keepAll the parser reads the declaration's attributes, where a quoted value may
            // contain "?>". Without it, it skips to the first "?>" as for any processing
            // instruction. The walk has to take the same branch, or the two would continue from
            // different places.
            const bool declaration = (p[0] == 'x' || p[0] == 'X') && (p[1] == 'm' || p[1] == 'M') &&
                                     (p[2] == 'l' || p[2] == 'L') && isBlank(p[3]);
            if (declaration && keepAll)
            {
                // Steps over "xml" and the blank tested above.
                p += 4;
                skipBlanks(p);
                if (!skipAttributes(p) || p[0] != '?' || p[1] != '>')
                    return nullptr;
                p += 2;
            }
            else if (!skipPast(p, "?>"))
                return nullptr;
        }
        else if (*p == '!')
        {
            bool closed = false;
            // In these branches p stands on the '!', and the fixed steps cover the opener: 3 for
            // "!--", 8 for "![CDATA[", 9 for "!DOCTYPE" with its blank. Tags inside such a section
            // open no level.
            if (p[1] == '-' && p[2] == '-')
            {
                p += 3;
                closed = skipPast(p, "-->");
            }
            else if (startsWith(p + 1, "[CDATA["))
            {
                p += 8;
                closed = skipPast(p, "]]>");
            }
            else if (startsWith(p + 1, "DOCTYPE") && isBlank(p[8]))
            {
                p += 9;
                while (*p && *p != '>')
                {
                    if (*p++ != '[')
                        continue;
                    // An internal subset may contain '>', so brackets are counted until the first
                    // one closes. In <!DOCTYPE a [<!ELEMENT a (b)>]> the loop leaves p behind the
                    // ']', and the last '>' ends the section.
                    for (int brackets = 1; brackets > 0 && *p; ++p)
                        brackets += (*p == '[') - (*p == ']');
                }
                closed = skipPast(p, ">");
            }
            else
            {
                ++p;
                closed = skipPast(p, ">");
            }
            if (!closed)
                return nullptr;
        }
        else
        {
            const char* const name = p;
            while (isNodeName(*p))
                ++p;
            if (p == name)
                return nullptr;
            skipBlanks(p);
            if (!skipAttributes(p))
                return nullptr;
            // A self-closed element opens no level, as nothing can follow inside it.
            if (p[0] == '/' && p[1] == '>')
                p += 2;
            else if (p[0] == '>')
            {
                ++p;
                // With a limit of 256, the 256th open element passes and the 257th is reported.
                if (++depth > kMaxXmlDepth)
                    return tag;
            }
            else
                return nullptr;
        }
    }
    // Null means either that the nesting is within the limit or that elements were left unclosed,
    // which the parser reports itself.
    return nullptr;
}

// A constant's value as the 0/1 text it stands for: rounded half away from zero, written in decimal.
std::string RoundedConstantText(double value)
{
    // 0.5 becomes "1" and 1.5 becomes "2", which ParseBoolValue then refuses. Going through an
    // integer also turns the negative zero that -0.4 rounds to into a plain "0".
    const double rounded = std::round(value);
    // 9.0e18 lies below the 64-bit limit of about 9.22e18, so the cast cannot overflow. Larger
    // values, infinities and NaN take the other path.
    if (std::isfinite(rounded) && std::fabs(rounded) < 9.0e18)
        return std::to_string(static_cast<long long>(rounded));
    return FormatNumber(rounded, NumberFormat::kGeneral);
}

[[noreturn]] void ThrowAttributeEmpty(const std::string& label)
{
    VTHROW("Attribute empty for node " + label);
}

std::string AttributeName(const XmlAttribute* attribute)
{
    return std::string(attribute->name(), attribute->name_size());
}

std::string AttributeValue(const XmlAttribute* attribute)
{
    // Uses the stored size, so a zero byte inside the value does not cut it short.
    return std::string(attribute->value(), attribute->value_size());
}

} // namespace

XmlFileReadStatus ReadXmlText(const std::string& path, std::string& text)
{
    // One read of the whole file into the text's end rather than a stream's lines: every instance reads the
    // shipped files.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return XmlFileReadStatus::NotOpened;
    // What the caller already had in `text` lies before this offset and is not touched by the line
    // handling below.
    const std::size_t start = text.size();
    struct stat status;
    // The size is only a hint that saves reallocations; the loop reads on until the end of the
    // file whatever fstat said.
    if (::fstat(file, &status) == 0 && status.st_size > 0)
        text.reserve(start + static_cast<std::size_t>(status.st_size));
    char buffer[16384];
    for (;;)
    {
        const ssize_t count = ::read(file, buffer, sizeof buffer);
        if (count > 0)
            text.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    ::close(file);
    // Line by line, in place: each line break is dropped whole, with the CR that ends a line (a CR LF pair's).
    std::size_t kept = start;
    // "a\r\nb\n" shrinks to "ab": the first round keeps 1 of 2 characters, the second keeps "b",
    // and the last finds no break in the empty rest and ends the loop.
    for (std::size_t from = start;;)
    {
        const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        std::size_t length = end - from;
        if (length > 0 && text[end - 1] == '\r')
            --length;
        // Source and target may overlap, hence memmove. `kept` never runs ahead of `from`, so no
        // unread text is overwritten.
        std::memmove(&text[kept], text.data() + from, length);
        kept += length;
        if (!found)
            break;
        from = end + 1;
    }
    text.resize(kept);
    // With `text` empty at the call, a file of nothing but line breaks counts as Empty too.
    return text.empty() ? XmlFileReadStatus::Empty : XmlFileReadStatus::Read;
}

void ParseXmlText(XmlDocument& document, std::string& text, bool keepAll, const std::string& path)
{
    char* const begin = &text[0];
    // Has to come before the parse, which recurses once per level and also alters the text.
    if (const char* tooDeep = FindTooDeepNesting(begin, keepAll))
        ThrowParseError(path, "elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels", tooDeep,
                        text);
    try
    {
        // RapidXml takes its flags as a template argument, so the run-time choice needs two calls.
        if (keepAll)
            document.parse<rapidxml::parse_full>(begin);
        else
            document.parse<rapidxml::parse_default>(begin);
    }
    catch (const rapidxml::parse_error& e)
    {
        ThrowParseError(path, e.what(), e.where<char>(), text);
    }
}

bool ReadXmlFile(const std::string& path, XmlDocument& document, std::string& text, bool keepAll)
{
    if (ReadXmlText(path, text) != XmlFileReadStatus::Read)
        return false;
    ParseXmlText(document, text, keepAll, path);
    return true;
}

XmlNode* ReadXmlRootNode(const std::string& path, XmlDocument& document, std::string& text, bool keepAll)
{
    if (!ReadXmlFile(path, document, text, keepAll))
        return nullptr;
    return document.first_node(kXmlRootNodeName);
}

XmlTextDocument::XmlTextDocument(std::string text, bool keepAll)
    : mDocument(std::make_unique<XmlDocument>())
    , mText(std::move(text))
{
    // Parsing waits until the text is in its final place: a short string keeps its characters
    // inside the string object, so moving it after the parse would leave the nodes pointing at the
    // old one.
    ParseXmlText(*mDocument, mText, keepAll, kStringDocumentPath);
    mFirstNode = mDocument->first_node();
    // A declaration node exists only with keepAll. Just this one node is skipped, so a comment
    // that follows it would be the first node.
    if (mFirstNode && mFirstNode->type() == rapidxml::node_declaration)
        mFirstNode = mFirstNode->next_sibling();
}

bool LoadXmlTextDocument(const std::string& path, std::unique_ptr<XmlTextDocument>& holder)
{
    std::string text;
    if (ReadXmlText(path, text) != XmlFileReadStatus::Read)
        return false;
    // The new document is completed in a local first. If parsing throws, the holder still has its
    // previous document.
    auto document = std::make_unique<XmlTextDocument>(std::move(text), false);
    holder = std::move(document);
    return true;
}

XmlNode* GetRequiredNode(const XmlNode* parent, const std::string& name, const std::string& context,
                         const char* file, int line)
{
    // A null parent ends in the same exception as a missing child, so lookups can be chained
    // without a check in between.
    if (parent)
    {
        for (XmlNode* child = parent->first_node(name.c_str(), name.size()); child;
             child = child->next_sibling(name.c_str(), name.size()))
        {
            // RapidXml finds nodes of any type by name, and a kept processing instruction has a
            // name too, so the search goes on until it meets an element.
            if (child->type() == rapidxml::node_element)
                return child;
        }
    }
    throw CException(RequiredPrefix(context) + "Node (" + name + ") required not defined ", file, line);
}

void CheckRequiredAttribute(const XmlAttribute* attribute, const char* file, int line, const std::string& name,
                            const std::string& context)
{
    if (!attribute)
        throw CException(RequiredPrefix(context) + "Attribute (" + name + ") required not defined", file, line);
}

std::string GetRequiredStringAttribute(const XmlNode* node, const std::string& name)
{
    const XmlAttribute* attribute = node ? node->first_attribute(name.c_str(), name.size()) : nullptr;
    // Throws on null, which is what allows the unchecked use below. The position reported is this
    // one, not the caller's.
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, name);
    return AttributeValue(attribute);
}

XmlAttributeCursor& XmlAttributeCursor::Next()
{
    // Calling this on a cursor that is already past the end is harmless: it stays null.
    if (mAttribute)
        mAttribute = mName.empty() ? mAttribute->next_attribute()
                                   : mAttribute->next_attribute(mName.c_str(), mName.size());
    return *this;
}

// Starts a walk such as: for (auto a = FindAttribute(node, "path"); a; a.Next()). A null node
// gives a cursor that is null from the start.
XmlAttributeCursor FindAttribute(const XmlNode* node, const std::string& name)
{
    XmlAttribute* first = nullptr;
    if (node)
        first = name.empty() ? node->first_attribute() : node->first_attribute(name.c_str(), name.size());
    return XmlAttributeCursor(first, name);
}

std::string GetAttributeNameForType(int kind)
{
    static const char* const kNames[] = {"item", "path", "id", "name"};
    if (kind < 0 || kind > 3)
        VTHROW("Attribute name not defined for id " + std::to_string(kind));
    return kNames[kind];
}

bool GetVersionAttribute(const XmlNode* node, int& major, int& minor, int& patch)
{
    const std::string version = GetRequiredStringAttribute(node, kXmlVersionAttribute);
    const std::size_t firstDot = version.find('.');
    if (firstDot == std::string::npos)
        VTHROW("Version without . : " + version);
    const std::size_t secondDot = version.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        VTHROW("Version without 2 . : " + version);
    major = ParseDecimalInt(version.substr(0, firstDot));
    minor = ParseDecimalInt(version.substr(firstDot + 1, secondDot - firstDot - 1));
    patch = ParseDecimalInt(version.substr(secondDot + 1));
    return true;
}

bool ParseBoolValue(const std::string& value, const std::string& label, const std::string& attributeName)
{
    // The comparison is exact: "true", " 1", "01" and an empty text are all refused.
    if (value == "0")
        return false;
    if (value == "1")
        return true;
    VTHROW("Invalid argument for attribute " + attributeName + " in node " + label +
           ": required 0 or 1 instead of : " + value);
}

bool GetBoolAttribute(const XmlAttribute* attribute, const std::string& label)
{
    if (!attribute)
        ThrowAttributeEmpty(label);
    return ParseBoolValue(AttributeValue(attribute), label, AttributeName(attribute));
}

bool GetBoolAttributeWithConstants(const XmlAttribute* attribute, const std::string& label,
                                   const XmlConstantMap& constants)
{
    if (!attribute)
        ThrowAttributeEmpty(label);
    const std::string value = AttributeValue(attribute);
    // The constants come before the literals here, so a constant that is itself named "1" decides
    // the result. A constant of 0.6 reads as true; one of 2.0 throws, and the message quotes "2"
    // instead of the constant's name.
    const auto constant = constants.find(value);
    return ParseBoolValue(constant == constants.end() ? value : RoundedConstantText(constant->second), label,
                          AttributeName(attribute));
}

bool GetBoolAttributeWithDefines(const XmlAttribute* attribute, const std::string& label,
                                 const XmlConstantMap& constants, const StringAliasMap& aliases)
{
    if (!attribute)
        ThrowAttributeEmpty(label);
    const std::string value = AttributeValue(attribute);
    // Unlike the getter above, the literals win over constants and aliases of the same name.
    if (value == "0" || value == "1")
        return value == "1";
    // Aliases only lead to a constant's name. One that expands to "1" is not taken as true unless
    // a constant is called "1".
    const auto constant = constants.find(ApplyStringAliases(value, aliases));
    if (constant == constants.end())
        return ParseBoolValue(value, label, AttributeName(attribute)); // refuses: quotes the text as written
    return ParseBoolValue(RoundedConstantText(constant->second), label, AttributeName(attribute));
}

bool GetOptionalBoolAttribute(const XmlAttribute *attribute,
                              const std::string &label, bool absent) {
  // The fallback covers only a missing attribute; one that is present but neither "0" nor "1"
  // still throws.
  return attribute ? GetBoolAttribute(attribute, label) : absent;
}

bool GetOptionalBoolAttributeWithConstants(const XmlAttribute *attribute,
                                           const std::string &label,
                                           const XmlConstantMap &constants,
                                           bool absent) {
  // As above, a present attribute with an unusable value throws instead of giving `absent`.
  return attribute ? GetBoolAttributeWithConstants(attribute, label, constants)
                   : absent;
}

std::string AttributeText(const XmlAttribute *attribute) {
  return attribute ? AttributeValue(attribute) : std::string();
}

} // namespace Velquin

// libFuzzer target: the shared XML reader on arbitrary text, then every getter on every element, a copy
// and a print of what was read. Parsing and the getters may refuse with an exception, but never crash,
// read past the text or recurse without bound. The first byte chooses the parse mode.
#include "basictools/CException.h"
#include "basictools/xml_tools/XmlTools.h"
#include "basictools/xml_tools/XmlWriter.h"

#include <cstdint>
#include <sstream>
#include <string>

using namespace Velquin;

namespace {

const XmlConstantMap kConstants = {{"ON", 1.0}, {"OFF", 0.0}, {"HALF", 0.5}};
const StringAliasMap kAliases = {{"$on", "ON"}, {"$off", "OFF"}};

template <typename F>
void Try(F&& call)
{
    try
    {
        call();
    }
    catch (const std::exception&)
    {
    }
}

void VisitAttributes(const XmlNode* element)
{
    const std::string label(element->name(), element->name_size());
    for (XmlAttributeCursor cursor = FindAttribute(element); cursor; cursor.Next())
    {
        const XmlAttribute* attribute = cursor.Get();
        Try([&] { GetBoolAttribute(attribute, label); });
        Try([&] { GetBoolAttributeWithConstants(attribute, label, kConstants); });
        Try([&] { GetBoolAttributeWithDefines(attribute, label, kConstants, kAliases); });
    }
    Try([&] { GetRequiredStringAttribute(element, "name"); });
    Try([&] {
        int major = 0, minor = 0, patch = 0;
        GetVersionAttribute(element, major, minor, patch);
    });
    for (XmlAttributeCursor cursor = FindAttribute(element, "title"); cursor; cursor.Next())
    {
    }
}

// Depth first without recursion: the parser already bounds the depth, the walk need not trust it.
void VisitElements(const XmlNode* root)
{
    const XmlNode* node = root;
    while (node)
    {
        if (node->type() == rapidxml::node_element)
            VisitAttributes(node);
        if (node->first_node())
        {
            node = node->first_node();
            continue;
        }
        while (node && node != root && !node->next_sibling())
            node = node->parent();
        if (!node || node == root)
            break;
        node = node->next_sibling();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool keepAll = (data[0] & 1) != 0;
    // Exactly the input's bytes in their own buffer, so a read past them is caught.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try
    {
        XmlTextDocument document(std::move(text), keepAll);
        XmlDocument& parsed = document.GetDocument();
        VisitElements(&parsed);
        if (const XmlNode* root = parsed.first_node(kXmlRootNodeName))
            Try([&] { GetRequiredNode(root, "vst"); });

        XmlDocument copy;
        XmlNode* copyRoot = CreateXmlDocument(&copy);
        if (XmlNode* first = document.GetFirstNode(); first && copyRoot)
            Try([&] { XmlAppendNodeCopy(copy, "copy", copyRoot, first, kAliases); });

        std::ostringstream printed;
        Try([&] { PrintXmlNode(std::ostream_iterator<char>(printed), &parsed, 0); });
        Try([&] { PrintXmlNode(std::ostream_iterator<char>(printed), &copy, 0); });
        Try([&] { XmlTextDocument again(printed.str(), keepAll); });
    }
    catch (const CException&)
    {
    }
    return 0;
}

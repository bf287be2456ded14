#pragma once
// Small helpers of the UI library's tests: XML from text, the message of what a call throws.
#include "basictools/xml_tools/XmlTools.h"

#include <memory>
#include <string>

namespace Velquin::Testing {

// What the call throws, as the exception's message without CException's "(origin:line)" tail;
// "<nothing thrown>" when it returns.
template <typename Call>
std::string ThrownMessage(Call&& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        std::string text = e.what();
        const std::size_t origin = text.rfind('(');
        if (origin != std::string::npos && text.back() == ')' && text.find(':', origin) != std::string::npos)
            text.resize(origin);
        return text;
    }
    return "<nothing thrown>";
}

// A builder's last error past "<file name> : ", without the exception's "(origin:line)" tail.
inline std::string BuildErrorAfter(std::string text, const std::string& fileName)
{
    const std::string marker = fileName + " : ";
    const std::size_t at = text.find(marker);
    if (at != std::string::npos)
        text = text.substr(at + marker.size());
    const std::size_t origin = text.rfind('(');
    if (origin != std::string::npos && text.back() == ')' && text.find(':', origin) != std::string::npos)
        text.resize(origin);
    return text;
}

// One parsed document and its first element.
struct Xml
{
    explicit Xml(const std::string& text) : document(std::make_unique<XmlTextDocument>(text, false)) {}
    XmlNode* Root() const { return document->GetFirstNode(); }
    XmlNode* Child(const char* name) const { return Root()->first_node(name); }
    std::unique_ptr<XmlTextDocument> document;
};

} // namespace Velquin::Testing

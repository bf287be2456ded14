#pragma once
// Reading and parsing steps shared by the XML readers of basictools (not for other callers).
// Thread: any.
#include "basictools/xml_tools/XmlTools.h"

#include <string>

namespace Velquin {

enum class XmlFileReadStatus
{
    NotOpened,
    Empty,
    Read,
};

// Appends the file's lines to `text` without their line breaks.
XmlFileReadStatus ReadXmlText(const std::string& path, std::string& text);

// Parses `text` in place; throws CException "Failed to parse file: <path>..." on a syntax error or on
// nesting deeper than kMaxXmlDepth.
void ParseXmlText(XmlDocument& document, std::string& text, bool keepAll, const std::string& path);

} // namespace Velquin

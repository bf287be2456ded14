/*
 * The constructor loads the text, parses it and looks up the root once, so mRoot and mValid are
 * settled before a caller can read them.
 */
#include "basictools/XMLReader/XMLReader.h"

#include "basictools/Log.h"
#include "basictools/xml_tools/XmlParsing.h"

namespace Velquin {

XMLReader::XMLReader(const std::string& path)
    : mDocument(std::make_unique<XmlDocument>())
{
    switch (ReadXmlText(path, mText))
    {
    case XmlFileReadStatus::NotOpened:
        VLOG(LogChannel::kGui, CLog::kError, " File not found : ", path);
        // Returning here keeps the second message below from being logged as well.
        return;
    // An empty text is not parsed: the root stays null and the check below reports it.
    case XmlFileReadStatus::Empty:
        break;
    case XmlFileReadStatus::Read:
        ParseXmlText(*mDocument, mText, false, path);
        mRoot = mDocument->first_node(kXmlRootNodeName);
        break;
    }
    mValid = mRoot != nullptr;
    if (!mValid)
        VLOG(LogChannel::kGui, CLog::kError, " Error on opening XML file : ", path);
}

XMLReader::~XMLReader() = default;

} // namespace Velquin

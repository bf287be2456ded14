#pragma once
// Reads one XML file and keeps its "rootnode" element. Failures to open or to find the root are logged
// on channel "gui" and leave the reader invalid; a malformed file throws CException.
// Thread: any (one reader per thread).
#include "basictools/xml_tools/XmlTools.h"

#include <memory>
#include <string>

namespace Velquin {

class XMLReader
{
public:
    explicit XMLReader(const std::string& path);
    virtual ~XMLReader();
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    bool IsValid() const { return mValid; }
    XmlNode* GetRoot() const { return mRoot; }
    XmlDocument& GetDocument() { return *mDocument; }

private:
    bool mValid = false;
    std::unique_ptr<XmlDocument> mDocument;
    std::string mText; // the document's strings point into it
    XmlNode* mRoot = nullptr;
};

} // namespace Velquin

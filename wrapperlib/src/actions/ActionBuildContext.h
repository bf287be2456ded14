#pragma once
// What the actions file's reader shares with the actions it builds: the aliases and number constants of
// the file (loops bind their variables there while they run), and the walk over an element's children
// that unfolds the file's loops, arrays, groups and conditions. The controller gives the walk: the
// engine side does not link the UI builder that implements it.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"

#include <functional>

namespace Velquin::WrapperLib {

class ActionBuildContext
{
public:
    using ChildVisitor = std::function<void(XmlNode*)>;

    virtual ~ActionBuildContext() = default;
    virtual const StringAliasMap& GetAliases() const = 0;
    virtual const XmlConstantMap& GetNumberConstants() const = 0;
    // The element's children in document order, expansions unfolded.
    virtual void ForEachChild(XmlNode* node, const ChildVisitor& visitor) = 0;
    // The element named by the element's predefined style, or null.
    virtual const XmlNode* GetStyle(const XmlNode* node) const = 0;
};

} // namespace Velquin::WrapperLib

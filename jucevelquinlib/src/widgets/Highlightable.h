#pragma once
// A widget with a highlighted range of its travel kept in a data parameter (two floats, minimum then
// maximum, (-1, -1) for none). Other components find it on the component by type to bind themselves to
// the range's parameter, create a range or remove it.
// Thread: message.
#include <cstdint>

namespace Velquin::JuceVelquinLib {

class Highlightable
{
public:
    // The id of the parameter that holds the range.
    virtual std::uint32_t GetHighlightParamId() = 0;
    // A range from the widget's value when there is none; an existing range stays.
    virtual void AddHighlight() = 0;
    virtual void RemoveHighlight() = 0;

protected:
    // Never owned through the interface.
    ~Highlightable() = default;
};

} // namespace Velquin::JuceVelquinLib

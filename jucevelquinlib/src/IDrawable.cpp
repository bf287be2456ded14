/*
 * Stores the parent's size for a drawable and lets a caller check that it was ever set, since both
 * dimensions start at 0.
 */
#include "jucevelquinlib/src/IDrawable.h"

#include "basictools/CException.h"

namespace Velquin::JuceVelquinLib {

void IDrawable::SetParentSize(std::int32_t width, std::int32_t height)
{
    mOffsetX = 0;
    mOffsetY = 0;
    mParentWidth = width;
    mParentHeight = height;
}

void IDrawable::CheckParentBounds() const
{
    // Width is tested first, so a 0 x 0 parent reports WIDTH.
    if (mParentWidth == 0)
        VTHROW("Parent Component WIDTH of drawable " + mTitle + " is null");
    if (mParentHeight == 0)
        VTHROW("Parent Component HEIGHT of drawable " + mTitle + " is null");
}

} // namespace Velquin::JuceVelquinLib

#pragma once
// Rebinding one entry of a widget's or action's binding to another parameter, as the routing actions do
// before they show or edit a cell. An id that names no parameter (-1: a kind without its first id, an index
// out of range) would leave the entry bound to nothing, showing 0 and editing nothing: the entry stays as
// it was and the refusal is logged. An entry already on that id is left alone: rebinding closes what the
// view holds open (a drag's gesture), and a refresh of the same routing must not split the user's gesture.
// Thread: message.
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib::ParamRebind {

inline bool Entry(DeclarativeUI::IViewControlled& view, std::int32_t index, std::int32_t paramId,
                  const std::string& action)
{
    if (paramId < 0)
    {
        VLOG(LogChannel::kParam, CLog::kError, action, ": no parameter to rebind entry ", index,
             " to; it keeps parameter ", view.GetParamIdFromIdx(index));
        return false;
    }
    if (view.GetParamIdFromIdx(index) != paramId)
        view.SetParamIdForIndex(index, paramId);
    return true;
}

} // namespace Velquin::JuceVelquinLib::ParamRebind

/*
 * Runs an action and turns whatever it throws into a log entry, a failure message on the designer
 * and a notification, with false as the result.
 */
#include "jucevelquinlib/src/SoundDesignManager/GUI/RunShowingErrors.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <exception>
#include <string>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

bool RunShowingErrors(SoundDesigner& designer, const char* where, const std::function<void()>& action)
{
    std::string text;
    try
    {
        action();
        return true;
    }
    catch (const std::exception& e)
    {
        // Copied, because the exception's own text ends with this handler.
        text = e.what();
    }
    catch (...)
    {
        text = "Unknown error";
    }
    VLOG(LogChannel::kGui, CLog::kError, where, ": ", text);
    designer.SetInfo(kInfoFailure, text);
    designer.NotifyObservers();
    return false;
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager

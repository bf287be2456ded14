/*
 * Maps the two time ruler tags to one builder template, which calls the ruler's own Create and
 * turns a standard exception into one that names the widget.
 */
#include "jucevelquinlib/src/widgets/TimeRulersRegistration.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/SyncedTimeRuler.h"
#include "jucevelquinlib/src/widgets/TimeRuler.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

namespace {

template <typename Ruler>
SmartComponent* BuildRuler(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    // Without a node there is nothing to build from: the answer is null, not an exception.
    if (node == nullptr)
        return nullptr;
    try
    {
        return Ruler::Create(node, name, builder.GetContext());
    }
    catch (const CException&)
    {
        // Passed on unchanged, so that its message does not get the prefix added below.
        throw;
    }
    catch (const std::exception& e)
    {
        VTHROW("Time Ruler " + name + ": " + e.what());
    }
}

} // namespace

void RegisterTimeRulers(WidgetRegistry& registry)
{
    registry.AddComponent("timeruler", &BuildRuler<TimeRuler>);
    registry.AddComponent("syncedtimeruler", &BuildRuler<SyncedTimeRuler>);
}

} // namespace Velquin::JuceVelquinLib

/*
 * Fills the shared widget registry under std::call_once, so a caller that arrives during the first
 * run waits until the registry is complete.
 */
#include "wrapperlib/src/GUI/EditorWidgets.h"

#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserViewRegistration.h"
#include "jucevelquinlib/src/actions/BehaviourRegistration.h"
#include "jucevelquinlib/src/widgets/WidgetRegistration.h"
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"

#include <mutex>

namespace Velquin::WrapperLib {

void RegisterEditorWidgets()
{
    // Should a registration throw, the flag stays unset and the next call starts the list again.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = JuceVelquinLib::DeclarativeUI::WidgetRegistry::Instance();
        JuceVelquinLib::RegisterBasicWidgets(registry);
        JuceVelquinLib::RegisterBehaviours(registry);
        JuceVelquinLib::RegisterBrowserViews(registry);
        JuceVelquinLib::RegisterSliders(registry);
    });
}

} // namespace Velquin::WrapperLib

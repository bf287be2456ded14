/*
 * Makes the UI builder for one view from the inherited preset manager, this controller, the root
 * component and the view index. ConfigureUIBuilder sets it up before ownership passes to the
 * caller.
 */
#include "zelk/src/controller/ZelkController.h"

#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "zelk/src/controller/ZelkUIBuilder.h"

namespace Velquin {
namespace Zelk {

std::unique_ptr<JuceVelquinLib::DeclarativeUI::UIBuilder>
ZelkController::CreateUIBuilder(std::uint32_t viewIndex, const std::string&,
                                JuceVelquinLib::DeclarativeUI::SmartComponent* root)
{
    auto builder = std::make_unique<ZelkUIBuilder>(GetPresetManager(), this, root, viewIndex);
    ConfigureUIBuilder(*builder, viewIndex, root);
    return builder;
}

} // namespace Zelk
} // namespace Velquin

#pragma once
// The product's controller: the wrapper's controller with the product's own UI builder.
// Thread: as BaseController.
#include "wrapperlib/src/VST3/BaseController.h"

namespace Velquin {
namespace Zelk {

class ZelkController : public WrapperLib::BaseController
{
public:
    ZelkController() = default;
    ~ZelkController() override = default;

    std::unique_ptr<JuceVelquinLib::DeclarativeUI::UIBuilder>
    CreateUIBuilder(std::uint32_t viewIndex, const std::string& productName,
                    JuceVelquinLib::DeclarativeUI::SmartComponent* root) override;
};

} // namespace Zelk
} // namespace Velquin

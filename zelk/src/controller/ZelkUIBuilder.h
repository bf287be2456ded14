#pragma once
// The product's UI builder: the wrapper's builder with the product's action "advancedpanelnotifier" (an
// LED that lights while a parameter of the advanced panel differs from its default).
// Thread: message.
#include "wrapperlib/src/GUI/DarovUIBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace Velquin {
namespace Zelk {

class ZelkUIBuilder : public WrapperLib::DarovUIBuilder
{
public:
    using DarovUIBuilder::DarovUIBuilder;
    ~ZelkUIBuilder() override;

    // Every action tag that no factory knows: requires "title"; answers the notifier for
    // "advancedpanelnotifier" and null (an unknown action) for any other tag.
    JuceVelquinLib::DeclarativeUI::ISmartComponentListener* CreateProductAction(XmlNode* node,
                                                                               const std::string& name) override;

private:
    // The product's actions, for the life of the builder.
    std::vector<std::unique_ptr<JuceVelquinLib::DeclarativeUI::ISmartComponentListener>> mProductActions;
};

} // namespace Zelk
} // namespace Velquin

#include "jucevelquinlib/src/widgets/PadsRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/Joystick.h"
#include "jucevelquinlib/src/widgets/MatrixLine.h"
#include "jucevelquinlib/src/widgets/ModuleManager.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"
#include "jucevelquinlib/src/widgets/XYParameterPin.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

namespace {

// The number readers' standard errors ("invalid stoi argument") reach the builder as CExceptions.
template <typename Widget>
WidgetRegistry::ComponentCreator Reported()
{
    return [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        if (node == nullptr)
            return nullptr;
        return WithBuilderErrors([&] { return Widget::Create(node, name, builder.GetContext()); });
    };
}

} // namespace

void RegisterPadsAndMatrices(WidgetRegistry& registry)
{
    registry.AddComponent("joystick", Reported<Joystick>());
    registry.AddComponent("matrixline", Reported<MatrixLine>());
    registry.AddComponent("matrixhighlight", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        if (node == nullptr)
            return nullptr;
        MatrixHighlightAttributes attributes;
        MatrixHighlight::GetMatrixHighlightAttributes(attributes, node, builder.GetContext());
        return new MatrixHighlight(name, attributes);
    });
    registry.AddComponent("modulemanager", Reported<ModuleManager>());
    registry.AddComponent("vocalfilter", Reported<VocalFilterComponentXY>());
    registry.AddComponent("xyparameterpin", Reported<XYParameterPin>());
}

} // namespace Velquin::JuceVelquinLib

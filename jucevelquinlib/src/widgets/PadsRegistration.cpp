#include "jucevelquinlib/src/widgets/PadsRegistration.h"

#include "jucevelquinlib/src/widgets/Joystick.h"
#include "jucevelquinlib/src/widgets/MatrixLine.h"
#include "jucevelquinlib/src/widgets/ModuleManager.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"
#include "jucevelquinlib/src/widgets/XYParameterPin.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

void RegisterPadsAndMatrices(WidgetRegistry& registry)
{
    registry.AddComponent("joystick", ReportedCreate<Joystick>());
    registry.AddComponent("matrixline", ReportedCreate<MatrixLine>());
    registry.AddComponent("matrixhighlight", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        if (node == nullptr)
            return nullptr;
        MatrixHighlightAttributes attributes;
        MatrixHighlight::GetMatrixHighlightAttributes(attributes, node, builder.GetContext());
        return new MatrixHighlight(name, attributes);
    });
    registry.AddComponent("modulemanager", ReportedCreate<ModuleManager>());
    registry.AddComponent("vocalfilter", ReportedCreate<VocalFilterComponentXY>());
    registry.AddComponent("xyparameterpin", ReportedCreate<XYParameterPin>());
}

} // namespace Velquin::JuceVelquinLib

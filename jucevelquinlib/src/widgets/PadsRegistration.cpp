/*
 * Fills the registry with one creator per tag name. Five rows hand creation to ReportedCreator for
 * their widget class, while the matrix highlight row has its own lambda, because its constructor
 * takes parsed attributes.
 */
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
    registry.AddComponent("joystick", ReportedCreator<Joystick>());
    registry.AddComponent("matrixline", ReportedCreator<MatrixLine>());
    registry.AddComponent("matrixhighlight", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        // Returns null before the attributes are read, so a missing node produces no component.
        if (node == nullptr)
            return nullptr;
        MatrixHighlightAttributes attributes;
        MatrixHighlight::GetMatrixHighlightAttributes(attributes, node, builder.GetContext());
        // The raw pointer goes straight to the caller; nothing here keeps or deletes it.
        return new MatrixHighlight(name, attributes);
    });
    registry.AddComponent("modulemanager", ReportedCreator<ModuleManager>());
    registry.AddComponent("vocalfilter", ReportedCreator<VocalFilterComponentXY>());
    registry.AddComponent("xyparameterpin", ReportedCreator<XYParameterPin>());
}

} // namespace Velquin::JuceVelquinLib

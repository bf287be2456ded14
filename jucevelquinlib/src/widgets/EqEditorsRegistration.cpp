/*
 * Registers creators for two EQ widgets that are built from the whole UIBuilder rather than from
 * its context alone. BuildParamEQ picks one of two editor classes by slot index and product name,
 * then builds it, registers its tooltip and hands it over. Both creators return nullptr for a null
 * node and do the rest inside WithBuilderErrors.
 */
#include "jucevelquinlib/src/widgets/EqEditorsRegistration.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/MultiBandEQ.h"
#include "jucevelquinlib/src/widgets/ParamEQEditor.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedParamEQ.h"

#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

namespace {

SmartComponent* BuildParamEQ(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    if (node == nullptr)
        return nullptr;
    // The return type has to be spelled out: the two branches release pointers to different
    // classes, from which a lambda can't deduce one common type.
    return WithBuilderErrors([&]() -> SmartComponent* {
        const ParametersAttributes parameters(node, name, builder.GetContext());
        // The piano product's secondary views keep the older view.
        if (builder.GetContext().mSlotIndex != 0 && builder.GetProductName() == "Tavik")
        {
            // Both conditions must hold, so slot 0 of "Tavik" still gets ParamEQ below.
            const DeprecatedParamEQAttributes attributes = DeprecatedParamEQ::GetParamEQAttribute(node, builder);
            auto editor = std::make_unique<DeprecatedParamEQ>(name, attributes, &builder, BoundIds(parameters));
            DeclarativeUI::RegisterParamTooltip(editor.get(), *editor, builder.GetContext().mParamTooltipManager,
                                                parameters);
            return editor.release();
        }
        const ParamEQAttributes attributes = ParamEQ::GetParamEQAttribute(node, builder);
        // The unique_ptr keeps ownership until the tooltip is registered, so the editor is freed
        // if that step throws.
        auto editor = std::make_unique<ParamEQ>(name, attributes, &builder, BoundIds(parameters));
        DeclarativeUI::RegisterParamTooltip(editor.get(), *editor, builder.GetContext().mParamTooltipManager,
                                            parameters);
        return editor.release();
    });
}

} // namespace

void RegisterEqEditors(WidgetRegistry& registry)
{
    registry.AddComponent("param-eq", &BuildParamEQ);
    registry.AddComponent("multibandeq", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        if (node == nullptr)
            return nullptr;
        return WithBuilderErrors([&]() -> SmartComponent* { return MultiBandEQ::Create(node, name, builder); });
    });
}

} // namespace Velquin::JuceVelquinLib

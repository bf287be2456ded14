/*
 * Registers three envelope editors under their XML names, all built by one template. BuildEditor
 * gathers the node's parameters, constructs the editor with their ids, lets it read its attributes
 * and hands it over as a raw pointer the caller must own.
 */
#include "jucevelquinlib/src/widgets/EnvelopeEditorsRegistration.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/LoopableMultipointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/NoteCurveEditor.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

namespace {

// The builder reports CExceptions; the model's logic errors (too few slots, a "RandX" suffix that is no
// number) become one.
template <typename Editor>
SmartComponent* BuildEditor(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    if (node == nullptr)
        return nullptr;
    const ParametersAttributes parameters(node, name, builder.GetContext());
    auto editor = std::make_unique<Editor>(name, &builder, BoundIds(parameters));
    // The editor stays in its unique_ptr until this succeeds, so a throw here frees it.
    WithBuilderErrors([&] { editor->ReadAttributes(parameters, node, builder.GetContext()); });
    return editor.release();
}

} // namespace

void RegisterEnvelopeEditors(WidgetRegistry& registry)
{
    // An editor added here needs a constructor taking name, builder and ids, and a ReadAttributes
    // with the signature used above, or the template does not compile.
    registry.AddComponent("multisegment", &BuildEditor<BasicMultiPointEnvelopEditor>);
    registry.AddComponent("loopablemultisegment", &BuildEditor<LoopableMultipointEnvelopEditor>);
    registry.AddComponent("notecurveeditor", &BuildEditor<NoteCurveEditor>);
}

} // namespace Velquin::JuceVelquinLib

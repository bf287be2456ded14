/*
 * Turns mouse presses and drags on self-drawn handles into parameter writes. A press is converted
 * to model space and handed to the subclass to pick a handle; later moves go to the subclass's
 * DragTo until EndDrag clears the selection and releases the gestures. A model change takes the
 * other direction: the handles are re-read and repainted. The free functions check a node's
 * parameter list and drag precisions before an editor is built from it.
 */
#include "jucevelquinlib/src/widgets/ModelSpaceEditors.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

std::int32_t ReadDragPrecision(const char* attribute, const XmlNode* node, const XmlNode* style,
                               const XmlBuildContext& context, std::int32_t defaultValue, const std::string& name)
{
    // Negative values are legal and set the direction: Moved subtracts delta / precision, so a
    // press value of 0.4 and a move of 0.1 give 0.5 at -1 but 0.42 at -5.
    const std::int32_t precision = UIBuilderUtils::GetOptionalIntAttribute(attribute, node, style, defaultValue, context);
    if (precision == 0)
        VTHROW(name + ": " + attribute + " can't be 0");
    return precision;
}

std::string Count(std::size_t count)
{
    return FormatNumber(static_cast<double>(count), NumberFormat::kFixed, 0);
}

} // namespace

void RequireParamCount(const std::vector<std::int32_t>& ids, std::size_t count, const std::string& tag,
                       const std::string& componentName)
{
    if (ids.size() < count)
        VTHROW(componentName + ": " + tag + " needs " + Count(count) + " parameters, " + Count(ids.size()) + " given");
}

ModelSpaceNode ReadModelSpaceNode(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                  std::size_t count, const std::string& tag, bool precisions)
{
    ModelSpaceNode read;
    read.style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                              context.mPredefinedStyles, context.mStringConstants);
    read.parameters = ParametersAttributes(node, name, context);
    read.ids = read.parameters.ids;
    // A node that names a single parameter instead of a list becomes a list of one; an id of -1
    // means there is none, and the count check below then sees an empty list.
    if (read.ids.empty() && read.parameters.id != -1)
        read.ids.push_back(read.parameters.id);
    RequireParamCount(read.ids, count, tag, name);
    if (!precisions)
        return read;
    read.precision = ReadDragPrecision("mouse-precision", node, read.style, context, -1, name);
    read.fineTunePrecision = ReadDragPrecision("mouse-precision-finetune", node, read.style, context, -5, name);
    return read;
}

ModelSpaceEditor::ModelSpaceEditor(const std::string& name, IParameterControllerGenerator* generator,
                                   const std::vector<std::int32_t>& ids, std::size_t count, const ModelSpace& space)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mSpace(space),
      mGestures(*this, *this)
{
    // Padding makes every index below count valid for Value and Write, which do not check it.
    // Three ids with a count of 5 gain two entries of -1; a longer list keeps its extra ids.
    mParamIds.resize(std::max(mParamIds.size(), count), -1);
}

ModelSpaceEditor::~ModelSpaceEditor()
{
    mGestures.CloseAll();
}

// Squared distances avoid the square root, so the limit must be squared too. With handles at (0,
// 0) and (0.5, 0), a point at (0.45, 0) and a limit of 0.01, the second wins at 0.0025 and 2 is
// returned. An empty list gives -1.
int ModelSpaceEditor::Nearest(const std::vector<juce::Point<float>>& handles, juce::Point<float> at, float limit)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < handles.size(); ++i)
    {
        const float distance = handles[i].getDistanceSquaredFrom(at);
        if (best < 0 || distance < bestDistance)
        {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best >= 0 && bestDistance <= limit ? best + 1 : -1;
}

juce::Point<float> ModelSpaceEditor::ToModel(juce::Point<float> mouse) const
{
    return mSpace.ToModel(mouse.x, mouse.y, getWidth(), getHeight());
}

float ModelSpaceEditor::Value(std::size_t index)
{
    // An unbound entry reads as 0.
    const IParameterController* controller = FindBoundController(*this, mParamIds[index]);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void ModelSpaceEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // A second button pressed during a drag arrives here without a release, so the earlier drag is
    // ended before a new handle is looked up.
    EndDrag();
    const juce::Point<float> model = ToModel(e.position);
    GuardedCall(*this, "mouseDown", [this, model, &e] {
        mEdited = FindHandle(model);
        if (mEdited == -1)
            return;
        // Chosen once per press, so changing the modifier keys in mid-drag does not make the value
        // jump.
        mDragPrecision = e.mods.isPopupMenu() ? mFineTunePrecision : mPrecision; // Ctrl or the right button
        mPress = model;
        // The hold precedes Pressed, so that a subclass may already write parameters there.
        mGestures.Hold();
        Pressed(model);
        repaint();
    });
    SmartComponent::mouseDown(e);
}

void ModelSpaceEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // Without a handle the drag still reaches the base class.
    if (mEdited != -1)
    {
        const juce::Point<float> model = ToModel(e.position);
        GuardedCall(*this, "mouseDrag", [this, model] {
            DragTo(model);
            repaint();
        });
    }
    SmartComponent::mouseDrag(e);
}

void ModelSpaceEditor::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    mPress = {};
    EndDrag();
    SmartComponent::mouseUp(e);
}

// Harmless when no drag is running: the release is issued regardless, but the repaint is spent
// only if a handle was selected.
void ModelSpaceEditor::EndDrag()
{
    mGestures.Release();
    if (mEdited != -1)
    {
        mEdited = -1;
        repaint();
    }
}

void ModelSpaceEditor::enablementChanged()
{
    // A drag cut short by disabling closes its gestures: the release never comes.
    if (!isEnabled())
        EndDrag();
    SmartComponent::enablementChanged();
}

void ModelSpaceEditor::UpdateViewFromModel(std::int32_t)
{
    // The id is ignored and every handle is re-read, so a handle that depends on several
    // parameters cannot be left half updated.
    ReadAll();
    repaint();
}

void ModelSpaceEditor::OnParamIdChanging(std::size_t)
{
    // Gestures are tracked by parameter id, so they must end before the binding moves to another
    // id.
    mGestures.CloseAll();
}

} // namespace Velquin::JuceVelquinLib

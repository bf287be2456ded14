// The controller's road to the open view's MIDI learn dialog.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/GUI/DarovBaseView.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

namespace Velquin::WrapperLib {

namespace {

// The open editor view, on the message thread only: the dialog is a component.
DarovBaseView* LearnDialogView(Steinberg::IPlugView* view)
{
    if (view == nullptr || !PluginMessageThread::IsCallerOnMessageThread())
        return nullptr;
    return dynamic_cast<DarovBaseView*>(view);
}

} // namespace

void BaseController::ShowMidiAssignDialog(std::int32_t paramId, juce::Component* control)
{
    if (DarovBaseView* view = LearnDialogView(mPlugView))
        view->ShowMidiAssignDialog(paramId, control);
}

void BaseController::HideMidiAssignDialog()
{
    if (DarovBaseView* view = LearnDialogView(mPlugView))
        view->HideMidiAssignDialog();
}

void BaseController::RefreshMidiAssignDialog(std::int32_t paramId)
{
    // Off the message thread the announcement of the change refreshes the dialog when it arrives there.
    if (DarovBaseView* view = LearnDialogView(mPlugView))
        view->RefreshMidiAssignDialog(paramId);
}

} // namespace Velquin::WrapperLib

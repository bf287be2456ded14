// The editor view's MIDI learn dialog: the one its build made from "dialog_midi_assign".
#include "wrapperlib/src/GUI/DarovBaseView.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/Midi/GUI/ParamMidiAssignDialog.h"

namespace Velquin::WrapperLib {

namespace {

// The dialog is looked up again on every call, so no pointer to it is kept between calls. The
// answer is null when the view has no builder, and also when the builder's dialog is null or of
// another type, since dynamic_cast gives null for both.
JuceVelquinLib::ParamMidiAssignDialog* DialogOf(const JuceVelquinLib::DeclarativeUI::BaseView& view)
{
    JuceVelquinLib::DeclarativeUI::UIBuilder* builder = view.GetBuilder();
    return builder != nullptr ? dynamic_cast<JuceVelquinLib::ParamMidiAssignDialog*>(builder->GetMidiAssignDialog())
                              : nullptr;
}

} // namespace

void DarovBaseView::ShowMidiAssignDialog(std::int32_t paramId, juce::Component* control)
{
    try
    {
        JuceVelquinLib::ParamMidiAssignDialog* dialog = DialogOf(*this);
        if (dialog == nullptr)
            return;
        // The id is stored even when the dialog ends up not being shown; RefreshMidiAssignDialog
        // later compares against it.
        dialog->mParamId = paramId;
        dialog->UpdateFromAssignment();
        // A disabled control (itself or through an ancestor) only refreshes the dialog.
        if (control == nullptr || !control->isEnabled())
            return;
        dialog->PlaceNextToComponent(*control);
        dialog->Show(std::string());
        dialog->toFront(true);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, e.what());
    }
}

void DarovBaseView::HideMidiAssignDialog()
{
    JuceVelquinLib::ParamMidiAssignDialog* dialog = DialogOf(*this);
    if (dialog != nullptr && dialog->isVisible())
        dialog->Hide(std::string());
}

void DarovBaseView::RefreshMidiAssignDialog(std::int32_t paramId)
{
    JuceVelquinLib::ParamMidiAssignDialog* dialog = DialogOf(*this);
    // A refresh for another parameter, or while the dialog is hidden, is dropped: with mParamId at
    // 12, a call for 13 does nothing.
    if (dialog != nullptr && dialog->isVisible() && dialog->mParamId == paramId)
        dialog->UpdateFromAssignment();
}

} // namespace Velquin::WrapperLib

#include "jucevelquinlib/src/widgets/WidgetRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/Midi/GUI/ParamMidiAssignDialog.h"
#include "jucevelquinlib/src/Midi/GUI/VelquinToolbarMidiConfig.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/dialogs/SampleMissingPopup.h"
#include "jucevelquinlib/src/dialogs/OkCancelDialog.h"
#include "jucevelquinlib/src/dialogs/VelquinDialog.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/CircularButton.h"
#include "jucevelquinlib/src/widgets/Combobox.h"
#include "jucevelquinlib/src/widgets/ComboboxCustom.h"
#include "jucevelquinlib/src/widgets/Led.h"
#include "jucevelquinlib/src/widgets/DebugToolbar.h"
#include "jucevelquinlib/src/widgets/ParamTextDisplay.h"
#include "jucevelquinlib/src/widgets/Slider.h"
#include "jucevelquinlib/src/widgets/StatusBar.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
// In-editor popups.
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"
#include "jucevelquinlib/src/widgets/AWindow.h"
#include "jucevelquinlib/src/widgets/OpenGLRenderedSmartComponent.h"
#include "jucevelquinlib/src/widgets/TooltipManager.h"
// Keyboards and the ribbon.
#include "jucevelquinlib/src/widgets/Keyboard.h"
#include "jucevelquinlib/src/widgets/KeyboardsRegistration.h"
#include "jucevelquinlib/src/widgets/Ribbon.h"
#include "jucevelquinlib/src/widgets/SoftKeyboard.h"
// Undo display and the designer's colour window.
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/widgets/ColorSelector.h"
#include "jucevelquinlib/src/widgets/UndoSystemDisplay.h"
#include "jucevelquinlib/src/widgets/UndoSystemDisplayList.h"
// Zoomable view.
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"
// Lists, the file navigator and the log view.
#include "jucevelquinlib/src/widgets/FileNavigator.h"
#include "jucevelquinlib/src/widgets/LoggerOutputView.h"
#include "jucevelquinlib/src/widgets/SCList.h"
// Double slider, drawbars, resize grip, web page.
#include "jucevelquinlib/src/widgets/DoubleSlider.h"
#include "jucevelquinlib/src/widgets/OndrelWaveDrawer.h"
#include "jucevelquinlib/src/widgets/ResizableCornerComponent.h"
#include "jucevelquinlib/src/widgets/WebBrowser.h"
// Meters and the about box.
#include "jucevelquinlib/src/widgets/AboutPanel.h"
#include "jucevelquinlib/src/widgets/CpuMeter.h"
#include "jucevelquinlib/src/widgets/VuMeter.h"
#include "jucevelquinlib/src/widgets/VuMeterClip.h"
#include "jucevelquinlib/src/widgets/VuMeterPeakDisplay.h"
#include "jucevelquinlib/src/widgets/VuMeterViews.h"
// The browser's editable button and the dynamic list.
#include "jucevelquinlib/src/widgets/DynaList.h"
#include "jucevelquinlib/src/widgets/EditableButton.h"
// Displays: the histogram, the effect screens, the waveform, the OpenGL knob and the bands viewer.
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/widgets/CircularBandsViewer.h"
#include "jucevelquinlib/src/widgets/EffectScreens.h"
#include "jucevelquinlib/src/widgets/Histogram.h"
#include "jucevelquinlib/src/widgets/OpenGLSlider.h"
#include "jucevelquinlib/src/widgets/WaveformDisplay.h"
// The scopes and the tracers of the engine's feedback.
#include "jucevelquinlib/src/widgets/FeedbackTracer.h"
#include "jucevelquinlib/src/widgets/Oscilloscope.h"
#include "jucevelquinlib/src/widgets/StreamFeedbackTracer.h"
// Sound design tips: the veil, the containers around the controls and the menu.
#include "jucevelquinlib/src/widgets/HighlightContainer.h"
#include "jucevelquinlib/src/widgets/HighlightMenu.h"
#include "jucevelquinlib/src/widgets/HighlightOverlay.h"
// The point, envelope and note curve editors.
#include "jucevelquinlib/src/widgets/EnvelopeEditorsRegistration.h"
#include "jucevelquinlib/src/widgets/EqEditorsRegistration.h"
// The basic and velocity curve editors.
#include "jucevelquinlib/src/widgets/CurveEditorsRegistration.h"
// The small selectors and labels.
#include "jucevelquinlib/src/widgets/SelectorsRegistration.h"
// The curve view and editor.
#include "jucevelquinlib/src/widgets/CurveViewRegistration.h"
// The ADSR, envelope editor, modulation curve, envelope mixer and graduation.
#include "jucevelquinlib/src/widgets/EnvelopeShapesRegistration.h"
// The older piano-product widgets.
#include "jucevelquinlib/src/widgets/tavik1/TavikWidgetsRegistration.h"
// The time rulers.
#include "jucevelquinlib/src/widgets/TimeRulersRegistration.h"
#include "jucevelquinlib/src/widgets/DecoratorsRegistration.h"
// The patch bay, its cables and endpoints, the pedal board and the stomps.
#include "jucevelquinlib/src/widgets/CablesRegistration.h"
// The step sequencer and the piano roll.
#include "jucevelquinlib/src/widgets/SequencersRegistration.h"
// The sample loader, the sample marker and the sample waveform viewer.
#include "jucevelquinlib/src/widgets/SamplesRegistration.h"
// The joystick, the matrices, the module manager, the XY pad and its pins.
#include "jucevelquinlib/src/widgets/PadsRegistration.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

namespace {

// The plug-in's edit history, through the builder's preset manager; null without one.
IPresetManager::IUndoSystem* UndoSystemOf(UIBuilder& builder)
{
    IPresetManager* presets = builder.GetPresetManager();
    return presets != nullptr ? presets->GetUndoSystem() : nullptr;
}

} // namespace

void RegisterBasicWidgets(WidgetRegistry& registry)
{
    registry.AddComponent("knob", WidgetRegistry::FromElement<Slider>());
    registry.AddComponent("fader", WidgetRegistry::FromElement<Slider>());
    registry.AddComponent("led", WidgetRegistry::FromElement<Led>());
    registry.AddComponent("paramtext", WidgetRegistry::FromElement<ParamTextDisplay>());
    registry.AddComponent("button", WidgetRegistry::FromElement<Button, true>());
    registry.AddComponent("icon-button", WidgetRegistry::FromElement<Button>());
    registry.AddComponent("buttoncontrolled", WidgetRegistry::FromElement<ButtonControlled>());
    registry.AddComponent("icon-buttoncontrolled", WidgetRegistry::FromElement<ButtonControlled>());
    registry.AddComponent("circularbutton",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              return CircularButton::Create(node, name, builder.GetMidiAssignmentManager(),
                                                            builder.GetContext());
                          });
    // Comboboxes: the "submenu" children are read by the combobox, never built.
    registry.AddComponent("combobox", WidgetRegistry::FromElement<Combobox>());
    registry.AddComponent("combobox-custom", WidgetRegistry::FromElement<ComboboxCustom>());
    // Text boxes: with "param" the factory binds them (TextBoxControlled).
    registry.AddComponent("textbox", WidgetRegistry::FromElement<TextBox, true>());
    registry.AddComponent("data_message_textbox", WidgetRegistry::FromElement<TextBox, true>());
    registry.AddComponent("message-popup", [](XmlNode* node, const std::string& name, UIBuilder&) -> SmartComponent* {
        return MessagePopup::Create(node, name);
    });
    // Status bars: bound when "param" names a parameter.
    registry.AddComponent("statusbar", WidgetRegistry::FromElement<StatusBar>());
    registry.AddComponent("progressbar", WidgetRegistry::FromElement<ProgressBar>());
    registry.AddComponent("circularstatusbar", WidgetRegistry::FromElement<CircularStatusBar>());
    // The missing-sample popup; the controller finds it by its title.
    registry.AddComponent("sample-missing-popup", WidgetRegistry::FromElement<SampleMissingPopup>());
    // In-editor popups and the cached OpenGL container.
    registry.AddComponent("opengl-smartcomponent", [](XmlNode*, const std::string& name, UIBuilder&) -> SmartComponent* {
        return new OpenGLRenderedSmartComponent(name);
    });
    registry.AddComponent("toplevel", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return node != nullptr ? ATopLevelComponent::Create(node, name, builder.GetContext()) : nullptr;
    });
    // Dialogs in desktop windows of their own.
    registry.AddComponent("dialog", WidgetRegistry::FromElement<VelquinDialog>());
    registry.AddComponent("okcanceldialog", WidgetRegistry::FromElement<OkCancelDialog>());
    registry.AddComponent("window", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return node != nullptr ? AWindow::Create(node, name, builder.GetContext()) : nullptr;
    });
    // The main view's only: other views, and a view without MIDI learn, get the placeholder.
    registry.AddComponent("toolbar_midiconfig",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              IMidiAssignmentManager* manager = builder.GetMidiAssignmentManager();
                              if (builder.GetContext().mSlotIndex != 0 || manager == nullptr)
                                  return nullptr;
                              return VelquinToolbarMidiConfig::Create(name, node, manager, builder.GetContext());
                          });
    registry.AddSharedComponent("dialog_midi_assign", [](UIBuilder& builder) -> std::unique_ptr<SmartComponent> {
        IMidiAssignmentManager* manager = builder.GetMidiAssignmentManager();
        return std::make_unique<ParamMidiAssignDialog>(
            manager, &builder,
            std::vector<std::int32_t>{manager->GetAssignmentChangedParamId(), manager->GetMidiLearnParamId()});
    });
    // Keyboards (a parameter per key) and the ribbon.
    registry.AddComponent("keyboard", WidgetRegistry::FromElement<Keyboard>());
    registry.AddComponent("soft-keyboard", WidgetRegistry::FromElement<SoftKeyboard>());
    registry.AddComponent("ribbon", WidgetRegistry::FromElement<Ribbon>());
    // The zoomable view: a scrolling, zoomable window onto one of its children.
    registry.AddComponent("zoomablecomponent", WidgetRegistry::FromElement<ZoomableComponent>());
    // Lists, the file navigator and the log view.
    registry.AddComponent("sclist", WidgetRegistry::FromElement<SCList>());
    registry.AddComponent("file_navigator", WidgetRegistry::FromElement<FileNavigator>());
    registry.AddComponent("logger_output", WidgetRegistry::FromElement<LoggerOutputView>());
    // Meters and the about box; a secondary view gets the about box's empty placeholder.
    registry.AddComponent("vumeter", WidgetRegistry::FromElement<VuMeter>());
    registry.AddComponent("cpumeter", WidgetRegistry::FromElement<CpuMeter>());
    registry.AddComponent("aboutpanel", [](XmlNode*, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return builder.GetContext().mSlotIndex == 0 ? new AboutPanel(name) : nullptr;
    });
    // Tooltips: the bubble, or the message area with its value popup.
    registry.AddTooltipArrangement("text_tooltip", [](XmlNode*, UIBuilder&) { return MakeBubbleTooltips(); });
    registry.AddTooltipArrangement("messagemanager", [](XmlNode* node, UIBuilder& builder) {
        return MakeMessageArea(node, builder.GetContext());
    });
    // Undo display and the designer's colour window.
    registry.AddComponent("undosystemdisplay", [](XmlNode*, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return new UndoSystemDisplay(name, UndoSystemOf(builder));
    });
    registry.AddComponent("undosystemdisplaylist", WidgetRegistry::FromElement<UndoSystemDisplayList>());
    registry.AddSharedComponent("color_selector", [](UIBuilder& builder) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<ColorSelectorHolder>(builder.GetRootComponent());
    });
    // The double slider, the organ drawbars, the resize grip and the web page.
    registry.AddComponent("double_knob", WidgetRegistry::FromElement<DoubleSlider>());
    registry.AddComponent("double_fader", WidgetRegistry::FromElement<DoubleSlider>());
    registry.AddComponent("ondrel-wavedrawer", WidgetRegistry::FromElement<OndrelWaveDrawer>());
    registry.AddComponent("resizablecornercomponent", WidgetRegistry::FromElement<ResizableCornerComponent>());
    registry.AddComponent("webbrowser", [](XmlNode*, const std::string& name, UIBuilder&) -> SmartComponent* {
        return new WebBrowser(name);
    });
    // The browser's editable button and the dynamic list of template copies.
    registry.AddComponent("editablebutton", WidgetRegistry::FromElement<EditableButton>());
    registry.AddComponent("dynalist", WidgetRegistry::FromElement<DynaList>());
    // The level meters with their peak text and clip light; the factory builds the meters itself.
    registry.AddComponent("softvumeter", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return node != nullptr ? IVuMeter::Build<SoftVuMeter>(node, name, builder.GetContext()) : nullptr;
    });
    registry.AddComponent("imagevumeter", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return node != nullptr ? IVuMeter::Build<ImageVuMeter>(node, name, builder.GetContext()) : nullptr;
    });
    registry.AddComponent("vumeterpeak", WidgetRegistry::FromElement<VuMeterPeakDisplay>());
    registry.AddComponent("vumeterclip", WidgetRegistry::FromElement<VuMeterClip>());
    // Displays; the factory builds the distortion screen itself from its one parameter.
    registry.AddComponent("histogram", WidgetRegistry::FromElement<Histogram>());
    registry.AddComponent("distortion-screen",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              if (node == nullptr)
                                  return nullptr;
                              const DeclarativeUI::ParametersAttributes parameters(node, name, builder.GetContext());
                              return new DistortionScreen(name, &builder, parameters.id);
                          });
    registry.AddComponent("reverb-screen", WidgetRegistry::FromElement<ReverbScreen>());
    registry.AddComponent("waveformdisplay", WidgetRegistry::FromElement<WaveformDisplay>());
    registry.AddComponent("opengl_knob", WidgetRegistry::FromElement<OpenGLSlider>());
    registry.AddComponent("circular-bands-view", WidgetRegistry::FromElement<CircularBandsViewer>());
    // The scopes and the tracers of the engine's feedback.
    registry.AddComponent("oscilloscope", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return node != nullptr ? Oscilloscope::Create(node, name, builder.GetContext(), false) : nullptr;
    });
    registry.AddComponent("opengl_oscilloscope",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              return node != nullptr ? Oscilloscope::Create(node, name, builder.GetContext(), true)
                                                     : nullptr;
                          });
    registry.AddComponent("streamfeedbacktracer", WidgetRegistry::FromElement<StreamFeedbackTracer>());
    registry.AddComponent("feedbacktracer", WidgetRegistry::FromElement<FeedbackTracer>());
    // Sound design tips: the veil comes before the containers, which register with it.
    registry.AddComponent("highlight_overlay", WidgetRegistry::FromElement<HighlightOverlay, true>());
    registry.AddComponent("highlightcontainer", WidgetRegistry::FromElement<HighlightContainer>());
    registry.AddComponent("highlightmenu", WidgetRegistry::FromElement<HighlightMenu>());
    // The point, envelope and note curve editors.
    RegisterEnvelopeEditors(registry);
    // The basic and velocity curve editors.
    RegisterCurveEditors(registry);
    // The curve view and editor.
    RegisterCurveViews(registry);
    // The ADSR, envelope editor, modulation curve, envelope mixer and graduation.
    RegisterEnvelopeShapes(registry);
    // The parametric and multiband EQ editors.
    RegisterEqEditors(registry);
    // The patch bay, its cables and endpoints, the pedal board and the stomps.
    RegisterCablesAndPedals(registry);
    // The step sequencer and the piano roll.
    RegisterSequencers(registry);
    // The voice modulator, parameter label, hoverable knob, spinner, copy icon and modulable button.
    RegisterSelectors(registry);
    // The older piano-product widgets.
    RegisterTavikWidgets(registry);
    // The time rulers.
    RegisterTimeRulers(registry);
    // The photographed keyboard, the keyboard selector and the range selector.
    RegisterZoneKeyboards(registry);
    // The blur, shadow and glow decorators, the drop target, the clock and the confirmation button.
    RegisterDecorators(registry);
    // The sample loader, the sample marker and the sample waveform viewer.
    RegisterSampleWidgets(registry);
    // The joystick, the matrices, the module manager, the XY pad and its pins.
    RegisterPadsAndMatrices(registry);
    // The designer's toolbar of every root view.
    registry.SetDebugToolbarCreator([] { return std::make_unique<DebugToolbar>(); });
}

} // namespace Velquin::JuceVelquinLib

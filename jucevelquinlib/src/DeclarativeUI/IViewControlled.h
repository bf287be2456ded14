#pragma once
// The parameter binding of a widget or action: a mix-in that keeps one IParameterController per bound
// parameter and gives the widget a parameter-neutral vocabulary (values, texts, discrete steps, which
// entry is current, rebinding, tooltip lines). It also supplies the component's three parameter signals and
// nine parameter slots on demand, and each entry carries the MIDI-learn state of its parameter.
// Thread: message. Nothing is locked.
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace juce {
class Component;
}

namespace Velquin::JuceVelquinLib::DeclarativeUI {

// One bound parameter of a view.
struct ParamControllerEntry
{
    bool active = false;
    std::unique_ptr<IParameterController> controller;
    MidiAssignable midi;
    std::int32_t paramId = -1;
};

class IViewControlled : public IRegisterSignalSlotListener
{
public:
    // Binds to one parameter and becomes the component's signal and slot supplier. Throws CException
    // without a generator.
    IViewControlled(IParameterControllerGenerator* generator, std::int32_t paramId, juce::Component* component);
    // The same with one entry per id, the first active; empty ids throw CException.
    IViewControlled(IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids,
                    juce::Component* component);
    // The component forgets its supplier; then the entries (controllers and learn labels) and the signals go.
    ~IViewControlled() override;
    IViewControlled(const IViewControlled&) = delete;
    IViewControlled& operator=(const IViewControlled&) = delete;

    bool CreateSignal(Signals* component, const std::string& name) override;
    bool CreateSlot(Slots* component, const std::string& name) override;

    virtual void UpdateViewFromModel(std::int32_t paramId) = 0;
    virtual void UpdateViewFromModelValue(std::int32_t paramId, float value);
    virtual std::int32_t GetParamIntA(std::int32_t paramId);
    virtual const std::string& GetParamName(std::int32_t paramId);
    virtual std::string GetParamDisplayName(std::int32_t paramId);
    virtual std::string GetParamValueText(std::int32_t paramId);
    virtual const std::string& GetParamUnitText(std::int32_t paramId);
    virtual std::string GetParamValueAsString(std::int32_t paramId);
    virtual float GetParamDefaultValue(std::int32_t paramId);
    virtual std::int32_t GetParamIntB(std::int32_t paramId);
    virtual std::int32_t GetNbDiscreteValues(std::int32_t paramId);
    virtual std::vector<std::string> GetActiveParamNames();
    virtual std::vector<std::string> GetActiveParamValueTexts();
    virtual std::vector<float> GetActiveParamValues();
    virtual std::string GetDisplayName(std::int32_t paramId);
    virtual std::int32_t GetCurrentParamIdx();
    virtual void AddTooltipEntries(std::vector<TooltipEntry>& entries);
    virtual void AddIndexedTooltipEntries(std::vector<TooltipEntry>& entries);
    virtual void OnParamIdChanged(std::size_t index, std::int32_t paramId);
    // Before an entry's controller moves to another parameter: what the view holds open on the old one (an
    // edit gesture) is closed there.
    virtual void OnParamIdChanging(std::size_t index);
    // The controller of the current entry once one is current, else of the first entry with that id, else
    // of the first entry. Throws CException when that entry has none.
    virtual IParameterController* GetParameterController(std::int32_t paramId);
    virtual void SetDataOnActive(const void* data, std::size_t size, bool notify);
    virtual void SetValueOnActive(float value, bool notify);
    virtual void SetParamData(std::int32_t paramId, const void* data, std::size_t size, bool notify);
    virtual void SetParamValue(std::int32_t paramId, float value, bool notify);
    virtual void SetDiscreteParamValue(std::int32_t paramId, std::int32_t step, bool notify);
    virtual void ResetToDefault(bool notify);

    // Appends one entry per id, the first active. Throws CException without a generator or ids.
    void Init(const std::vector<std::int32_t>& ids);
    // Destroys every entry (controllers, learn state and labels).
    void ClearEntries();

    // -1 (and an error line on "gui") for an index or id that no entry has.
    std::int32_t GetParamIdFromIdx(std::int32_t index);
    std::int32_t GetParamIdFromIdx(std::size_t index);
    std::int32_t GetParamIdxFromId(std::int32_t paramId);

    void SelectParamIndex(std::int32_t index);
    void SetParamActive(std::int32_t index, std::int32_t active);
    void SetParamIdForIndex(std::int32_t index, std::int32_t paramId);
    void ShiftParamIds(const std::function<std::int32_t(std::size_t)>& offset);
    void RefreshAllParams();
    // The number of items; throws CException for a parameter without items.
    std::int32_t CheckParamIsDiscrete(std::int32_t paramId);
    // Throws CException also when the number of items is not `expected`.
    std::int32_t CheckDiscreteValueCount(std::int32_t paramId, std::int32_t expected);

    std::vector<ParamControllerEntry>& GetEntries() { return mEntries; }
    const std::vector<ParamControllerEntry>& GetEntries() const { return mEntries; }
    std::int32_t GetCurrentIndex() const { return mCurrentIdx; }
    IParameterController* GetMacroController() const { return mMacroController.get(); }
    void SetMacroController(std::unique_ptr<IParameterController> controller);
    const std::string& GetDisplayNameOverride() const { return mDisplayName; }
    void SetDisplayNameOverride(const std::string& name) { mDisplayName = name; }
    bool GetShowTooltip() const { return mShowTooltip; }
    void SetShowTooltip(bool show) { mShowTooltip = show; }
    bool GetTooltipPopup() const { return mTooltipPopup; }
    void SetTooltipPopup(bool popup) { mTooltipPopup = popup; }
    // Whether the parameter tooltip manager lets go of this component's value display when the pointer
    // leaves it; a sweep over several components clears it until its release.
    bool GetDisplayRelease() const { return mDisplayRelease; }
    void SetDisplayRelease(bool release) { mDisplayRelease = release; }
    IParameterControllerGenerator* GetGenerator() const { return mGenerator; }
    juce::Component* GetComponent() const { return mComponent; }

protected:
    // The parameter signals, null until a connection asked for them; widgets emit those that exist.
    std::unique_ptr<boost::signals2::signal<void(double)>> mParameterValueChanged;
    std::unique_ptr<boost::signals2::signal<void(int, float)>> mParameterValueChangedWithParamId;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDiscreteParameterValueChanged;

private:
    std::string ComponentName() const;
    // The first active entry becomes current and is refreshed, when an entry is current.
    void RefreshCurrentParam();
    void Reattach(ParamControllerEntry& entry);
    bool ValidIndex(std::int32_t index) const;

    std::int32_t mCurrentIdx = -1;
    std::vector<ParamControllerEntry> mEntries;
    std::unique_ptr<IParameterController> mMacroController;
    std::string mDisplayName;
    bool mShowTooltip = true;
    bool mTooltipPopup = false;
    bool mDisplayRelease = true;
    IParameterControllerGenerator* mGenerator;
    juce::Component* mComponent;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

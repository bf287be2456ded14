/*
 * Stands in for a plug-in's parameter model so that views and builders can be tested with plain
 * values in memory. A change runs in a circle: a TestController writes to the TestParamTable, the
 * table calls Changed on the controllers listening to that id, and these call their views, which
 * read the new value back through a controller. The table holds raw pointers to its controllers
 * and they hold a reference to it, so it must outlive them. Controllers are made with new by the
 * generator or by the table-based builder. Nothing here locks, so use it from one thread.
 */
#pragma once
// A parameter table of the tests' own behind the binding, following the plug-in's road of a value: each
// controller registers with the table and gets a notification kind of its own (10, 12, ...); a set with
// notify commits the value, notifies every listener of the parameter with the setter's kind (each
// controller ignores its own kind), then calls its view back. A journal records the calls in order.
// And a widget that is a juce::Component bound through IViewControlled, with signals and slots by name.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Velquin::Testing {

namespace UI = JuceVelquinLib::DeclarativeUI;

// One row of the table. Most fields are handed out unchanged by a TestController getter, so a test
// sets up a parameter by writing them directly.
struct TestParam
{
    std::string name;
    // Normalised: the controller shows it as a percentage or scales it by the number of items, so
    // 0 to 1 is the useful range.
    float value = 0.0f;
    float defaultValue = 0.0f;
    // Filling this makes the parameter discrete, as the step count and value text are derived from
    // it. Empty means continuous.
    std::vector<std::string> items;
    bool midiAssignable = true;
    bool mappable = false;
    bool canAutomate = true;
    // Marks a parameter whose content is in bytes. GetValue then reports 0 whatever value holds.
    bool data = false;
    bool variableSize = false;
    std::vector<std::uint8_t> bytes;
    std::int32_t engineId = -1;
    std::string unit;
    std::string textDesc;
};

// Table and controller use each other, so the table's functions that call a controller are defined
// after both classes.
class TestController;

// The notification kind the table uses for a value that is only shown (a takeover display value).
inline constexpr std::int32_t kDisplayValueKind = 6;

class TestParamTable
{
public:
    // An id that exists already gets the new name and value but keeps its other fields. The
    // returned reference stays valid while more parameters are added, because std::map does not
    // move its elements.
    TestParam& Add(std::int32_t id, const std::string& name, float value = 0.0f)
    {
        TestParam& param = mParams[id];
        param.name = name;
        param.value = value;
        return param;
    }
    // Throws std::out_of_range for an unknown id; ask Has first where that can happen.
    TestParam& Get(std::int32_t id) { return mParams.at(id); }
    bool Has(std::int32_t id) const { return mParams.count(id) != 0; }

    // Kinds go up in steps of two from 10 and are not handed out again after Unregister. They
    // therefore stay distinct from each other and from kDisplayValueKind, which is 6.
    std::int32_t Register(std::int32_t id, TestController* controller)
    {
        const std::int32_t kind = mNextKind;
        mNextKind += 2;
        mListeners.push_back({id, controller});
        return kind;
    }
    // Must run before a controller's memory goes away, or a later Notify would call a destroyed
    // object. A controller that is not in the list changes nothing.
    void Unregister(TestController* controller)
    {
        mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                        [controller](const Listener& l) { return l.controller == controller; }),
                         mListeners.end());
    }
    // Changes the id in place, so the controller keeps its kind and its position in the calling
    // order.
    void Move(TestController* controller, std::int32_t id)
    {
        for (Listener& l : mListeners)
            if (l.controller == controller)
                l.id = id;
    }

    // A change from anywhere: sets the value and tells every listener of the parameter.
    void SetValue(std::int32_t kind, std::int32_t id, float value);
    void SetData(std::int32_t kind, std::int32_t id, const void* data, std::size_t size);
    void Notify(std::int32_t kind, std::int32_t id);

    // Public so that a widget can be pointed at it too. Controller calls and view updates then
    // land in one list, and their order can be checked.
    std::vector<std::string> journal;

private:
    struct Listener
    {
        std::int32_t id;
        TestController* controller;
    };
    std::map<std::int32_t, TestParam> mParams;
    // In order of registration, which is also the order in which Notify calls them.
    std::vector<Listener> mListeners;
    std::int32_t mNextKind = 10;
};

class TestController : public UI::IParameterController
{
public:
    // Registering hands out this before the constructor has finished. That works because Register
    // stores the pointer without calling through it.
    TestController(TestParamTable& table, std::int32_t id, UI::IViewControlled* view)
        : IParameterController(id, view), mTable(table), mKind(table.Register(id, this))
    {
    }
    ~TestController() override { mTable.Unregister(this); }

    // Both ids have to change together. Notify picks listeners by the id in the table and Changed
    // compares with mParamId, so with just one of them updated, no change would reach the view.
    void Rebind(std::int32_t id)
    {
        mParamId = id;
        mTable.Move(this, id);
    }
    std::int32_t Kind() const { return mKind; }

    // The parameter listener: never the echo of its own change. A view's macro parameter is copied to the
    // view's active parameters, whose changes come back to the view as any other.
    void Changed(std::int32_t kind, std::int32_t id)
    {
        if (kind == mKind || id != mParamId || mView == nullptr)
            return;
        // A macro controller passes its value on instead of updating the view. Say it has kind 10
        // and an active parameter 5 has a controller of kind 12: SetValue(10, 5, v) reaches that
        // controller, 10 differs from 12, and it updates the view for parameter 5.
        if (mView->GetMacroController() == this)
        {
            for (const UI::ParamControllerEntry& entry : mView->GetEntries())
                if (entry.active)
                    mTable.SetValue(mKind, entry.paramId, Param().value);
            return;
        }
        // A display value is handed over as a number. A data parameter has no meaningful number,
        // so it takes the ordinary update, in which the view fetches the content itself.
        if (kind == kDisplayValueKind && !Param().data)
            mView->UpdateViewFromModelValue(id, Param().value);
        else
            mView->UpdateViewFromModel(id);
    }

    float GetValue() const override { return Param().data ? 0.0f : Param().value; }
    // Points at the table's own bytes, which a later SetData may reallocate, so use the block
    // before the next change.
    UI::ParamDataBlock GetData() const override { return {Param().bytes.data(), Param().bytes.size()}; }
    std::string GetDataAsString() const override
    {
        return std::string(Param().bytes.begin(), Param().bytes.end());
    }
    bool HasName() const override { return !Param().name.empty(); }
    std::int32_t IsDiscrete() const override { return Param().items.empty() ? 0 : 1; }
    std::int32_t GetNbDiscreteValues() const override { return static_cast<std::int32_t>(Param().items.size()); }
    std::int32_t GetDiscreteIndex() const override
    {
        const std::int32_t n = GetNbDiscreteValues();
        if (n < 1)
            return 0;
        // With 4 items, 0.5 gives 2, and 1.0 gives 4, which the minimum pulls back to the last
        // index, 3. The line below lifts negative results to 0, so the index fits the item list.
        const std::int32_t index = std::min(static_cast<std::int32_t>(static_cast<float>(n) * GetValue()), n - 1);
        return index < 1 ? 0 : index;
    }
    std::int32_t IsResetable() const override { return 1; }
    float GetDefaultValue() const override { return Param().defaultValue; }
    std::int32_t GetEngineParamId() const override { return Param().engineId; }
    const std::string& GetName() const override { return Param().name; }
    std::string GetDisplayName() const override { return "Live " + Param().name; }
    // A discrete parameter shows its item, and the index is in range because the list is known not
    // to be empty. Otherwise the value is rounded to a whole percentage: 0.256 becomes "26%".
    std::string GetValueText() const override
    {
        if (!Param().items.empty())
            return Param().items[static_cast<std::size_t>(GetDiscreteIndex())];
        return std::to_string(static_cast<int>(std::lround(GetValue() * 100.0f))) + "%";
    }
    const std::string& GetTextDesc() const override { return Param().textDesc; }
    const std::string& GetUnit() const override { return Param().unit; }
    std::vector<std::string> GetItemList() const override { return Param().items; }
    MappingTools::Mapping GetMapping() const override { return MappingTools::Mapping(); }
    bool IsMidiAssignable() const override { return Param().midiAssignable; }
    bool IsMappable() const override { return Param().mappable; }
    bool CanAutomate() const override { return Param().canAutomate; }
    bool AffectsPreset() const override { return true; }
    bool IsBypass() const override { return false; }
    bool IsDataParameter() const override { return Param().data; }
    bool IsVariableSize() const override { return Param().variableSize; }
    bool BeginEdit() override
    {
        mTable.journal.push_back("begin " + std::to_string(mParamId));
        return true;
    }
    bool EndEdit() override
    {
        mTable.journal.push_back("end " + std::to_string(mParamId));
        return true;
    }
    bool SelectForAssignment(bool unselect, bool notify) override
    {
        mTable.journal.push_back(std::string(unselect ? "unselect " : "select ") + std::to_string(mParamId) +
                                 (notify ? " notify" : ""));
        return true;
    }
    // The table is told under this controller's own kind, so Changed ignores the echo and the view
    // is not updated twice. The notify flag decides just about this controller's view; other
    // listeners of the parameter hear of the change either way.
    void SetValue(float normalised, bool notify) override
    {
        // Recorded before the table is changed, so this entry precedes the updates it causes.
        mTable.journal.push_back("set " + std::to_string(mParamId) + " " + Short(normalised) +
                                 (notify ? " notify" : ""));
        mTable.SetValue(mKind, mParamId, normalised);
        if (notify && mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    void SetData(const void* data, std::size_t size, bool notify) override
    {
        mTable.journal.push_back("data " + std::to_string(mParamId) + " " + std::to_string(size) +
                                 (notify ? " notify" : ""));
        mTable.SetData(mKind, mParamId, data, size);
        if (notify && mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    bool IsSelectedForAssignment() const override { return false; }
    void ClearMidiAssignSelection() override { mTable.journal.push_back("clear selection"); }

    // %g drops trailing zeros, so the journal reads "set 3 0.5" where std::to_string would give
    // 0.500000.
    static std::string Short(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }

private:
    // Looked up anew on each call, so a Rebind takes effect at once. An unknown id yields a shared
    // placeholder named "missing" instead of an exception. It is static because GetName, GetUnit
    // and GetTextDesc return references into the result.
    const TestParam& Param() const
    {
        static const TestParam kMissing = [] {
            TestParam missing;
            missing.name = "missing";
            return missing;
        }();
        return mTable.Has(mParamId) ? mTable.Get(mParamId) : kMissing;
    }

    TestParamTable& mTable;
    std::int32_t mKind;
};

// An unknown id stores nothing but is still announced, and setting an equal value is announced as
// well. It is inline because the definition sits in a header that several sources may include.
inline void TestParamTable::SetValue(std::int32_t kind, std::int32_t id, float value)
{
    if (Has(id))
        Get(id).value = value;
    Notify(kind, id);
}

inline void TestParamTable::SetData(std::int32_t kind, std::int32_t id, const void* data, std::size_t size)
{
    if (Has(id))
    {
        // The bytes are copied into the table, so the caller's buffer is free again on return.
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        Get(id).bytes.assign(bytes, bytes + size);
    }
    Notify(kind, id);
}

inline void TestParamTable::Notify(std::int32_t kind, std::int32_t id)
{
    // A copy: a view called back may bind or unbind.
    const std::vector<Listener> listeners = mListeners;
    // The id tested here is from the snapshot, while Changed tests the controller's current one. A
    // controller that an earlier callback rebound to another parameter therefore drops the call.
    for (const Listener& l : listeners)
        if (l.id == id)
            l.controller->Changed(kind, id);
}

class TestGenerator : public UI::IParameterControllerGenerator
{
public:
    explicit TestGenerator(TestParamTable& table) : mTable(table) {}
    // Returns a new object that the table knows by raw pointer only, so whoever receives it has to
    // delete it. The component is not used.
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        created.push_back(paramId);
        return new TestController(mTable, paramId, view);
    }
    void RebindParameterController(UI::IParameterController* controller, std::int32_t paramId) override
    {
        // The cast is unchecked, so the controller must be a TestController, such as those made
        // above.
        static_cast<TestController*>(controller)->Rebind(paramId);
    }
    // Ids in order of creation. Rebinding adds nothing, so a test can tell a moved controller from
    // a new one.
    std::vector<std::int32_t> created;

private:
    TestParamTable& mTable;
};

// A component that asks its supplier for the names it does not know, as the smart component does.
class TestComponent : public juce::Component,
                      public UI::Signals,
                      public UI::Slots,
                      public UI::ISignalSlotSupplierHost
{
public:
    explicit TestComponent(const std::string& name) : juce::Component(name) {}
    void SetSignalSlotListener(UI::IRegisterSignalSlotListener* listener) override { mSupplier = listener; }
    UI::IRegisterSignalSlotListener* Supplier() const { return mSupplier; }
    bool CreateSignal(const std::string& name) override
    {
        // Without a supplier the answer is false and nothing is created.
        return mSupplier != nullptr && mSupplier->CreateSignal(this, name);
    }
    bool CreateSlot(const std::string& name) override
    {
        return mSupplier != nullptr && mSupplier->CreateSlot(this, name);
    }

private:
    // Not owned; whoever sets it must reset it or keep the listener alive while names may still be
    // requested.
    UI::IRegisterSignalSlotListener* mSupplier = nullptr;
};

// A bound widget: records each call back and emits the parameter signals that exist.
class TestWidget : public TestComponent, public UI::IViewControlled
{
public:
    // TestComponent is the first base, so the component already exists when IViewControlled
    // receives this. The widget's own members do not exist yet at that point.
    TestWidget(UI::IParameterControllerGenerator* generator, std::int32_t id, const std::string& name = "knob")
        : TestComponent(name), IViewControlled(generator, id, this)
    {
    }
    TestWidget(UI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids,
               const std::string& name = "knob")
        : TestComponent(name), IViewControlled(generator, ids, this)
    {
    }
    using TestComponent::CreateSignal;
    using TestComponent::CreateSlot;

    void UpdateViewFromModel(std::int32_t id) override
    {
        updates.push_back(id);
        if (journal != nullptr)
            journal->push_back("update " + std::to_string(id));
        // The value comes from the controller, not from the call, so the signals carry what the
        // table holds now. The id must be one this widget is bound to.
        const float value = GetParameterController(id)->GetValue();
        // A signal pointer is null until that signal has been created, hence the test before each
        // emission.
        if (mParameterValueChanged)
            (*mParameterValueChanged)(value);
        if (mParameterValueChangedWithParamId)
            (*mParameterValueChangedWithParamId)(id, value);
        if (mDiscreteParameterValueChanged)
            (*mDiscreteParameterValueChanged)(GetParameterController(id)->GetDiscreteIndex());
    }
    void UpdateViewFromModelValue(std::int32_t id, float value) override
    {
        // Emits no signal and leaves updates alone, so a test can tell a displayed value from a
        // real change.
        shownValues.emplace_back(id, value);
    }

    std::vector<std::int32_t> updates;
    std::vector<std::pair<std::int32_t, float>> shownValues;
    // Optional and not owned; usually pointed at a journal such as the table's. While null,
    // updates are still recorded above.
    std::vector<std::string>* journal = nullptr;
};

// A builder over test controllers: parameter names resolve through `names` (unknown ones to -1), and a
// rebinding moves the test controller.
class NamedTestBuilder : public UI::UIBuilder
{
public:
    using UI::UIBuilder::UIBuilder;
    void RebindParameterController(UI::IParameterController* controller, std::int32_t paramId) override
    {
        static_cast<TestController*>(controller)->Rebind(paramId);
    }
    // The component's first argument plays no part: the name alone decides, and -1 reports that it
    // is not in the map.
    std::int32_t FindParameterForComponent(const std::string&, const std::string& name, bool& internal) override
    {
        internal = false;
        const auto found = names.find(name);
        return found == names.end() ? -1 : found->second;
    }
    std::map<std::string, std::int32_t> names;
};

// A builder over a table's test controllers, with no controller behind it: the component named "p<N>" (any
// one-letter prefix) is bound to parameter N.
class TableTestBuilder : public UI::UIBuilder
{
public:
    TableTestBuilder(UI::SmartComponent* root, TestParamTable& table)
        : UIBuilder(nullptr, nullptr, root, 0), mTable(table)
    {
    }
    UI::IParameterController* CreateParameterController(std::int32_t id, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new TestController(mTable, id, view);
    }
    void RebindParameterController(UI::IParameterController* controller, std::int32_t id) override
    {
        static_cast<TestController*>(controller)->Rebind(id);
    }
    std::int32_t FindParameterForComponent(const std::string&, const std::string& name, bool& internal) override
    {
        internal = false;
        // "p12" gives 12. Text without a leading number after the prefix makes std::stoi throw
        // std::invalid_argument, and an empty name makes substr throw std::out_of_range, so a
        // component that reaches this must follow the naming rule.
        return std::stoi(name.substr(1));
    }

private:
    // Passed on to the controllers made here, so the table must outlive them as well as the
    // builder.
    TestParamTable& mTable;
};

} // namespace Velquin::Testing

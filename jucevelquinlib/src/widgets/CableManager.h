#pragma once
// The patch bay ("cablemanager"): cable inputs and outputs placed anywhere inside it, cables hanging
// between them as simulated ropes. Each input is bound to one discrete connection parameter whose value
// index picks the output it is patched to (indexes up to "none-index" mean no cable); output k stands for
// item k of the first parameter's item list. A drag from an endpoint patches, a right click opens a menu
// that connects or removes connections; the cables follow the parameters, so automation, presets and
// undo move them too.
// Host writes: a drag holds one edit gesture per parameter it writes until the mouse goes up, inside one
// undo transaction when it starts from an input; a menu choice is one transaction of begin / set / end
// writes. A drag cut short (a rebuild, a hidden endpoint or manager, the manager going) closes its gestures
// and its transaction at once. Menus answer by callback, and a choice applies only while the manager and
// the endpoint it was opened on are still there.
// Thread: message (the 25 ms timer too).
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/GestureUndoStep.h"
#include "jucevelquinlib/src/widgets/CableStyle.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
struct MenuRequest;
}

class CableEndpoint;
class CableInput;
class CableOutput;

struct CableSubMenu
{
    std::string title;
    std::vector<std::pair<std::int32_t, bool>> entries; // (index, enabled)
    bool enabled = true;
};

class CableManager : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public juce::Timer
{
public:
    enum DragMode : std::int32_t
    {
        kIdle = 0,
        kFromFreeInput = 1,
        kFromConnectedInput = 2,
        kFromOutput = 3,
    };
    // Menu ids besides the entries (index + kFirstEntryId).
    static constexpr int kBypassId = 1;
    static constexpr int kRemoveId = 2;
    static constexpr int kFirstEntryId = 10;

    // The factory of "cablemanager". Throws CException (missing counts, sub-menus, parameters); a physics
    // attribute that is no number throws std::invalid_argument / std::out_of_range as stof does.
    static CableManager* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& ids, std::int32_t nbInputs, std::int32_t nbOutputs,
                 std::int32_t noneIndex, const CablePhysicsAttributes& physics);
    ~CableManager() override;

    // `order`: indexes joined by "_". Throws CException for an order that does not fit the parameters.
    void AddInputSubMenu(const std::string& title, const std::string& order);
    void AddOutputSubMenu(const std::string& title, const std::string& order);

    // Finds the endpoints by name; throws CException for a missing or wrongly bound endpoint, an output
    // whose item is not below nb-outputs, and two endpoints of one parameter or one item.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void OnShowingChanged(bool showing) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* component, bool showing) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    void UpdateViewFromModel(std::int32_t paramId) override;
    void UpdateViewFromModelValue(std::int32_t, float) override {}

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;

    void timerCallback() override;
    // One timer step at `now` (ms) with the pointer at `finger` (manager coordinates) and the main mouse's
    // buttons down or up.
    void Tick(std::int32_t now, juce::Point<int> finger, bool mouseDown);

    // Shows, places or hides the cable of input q after its parameter.
    void UpdateCable(std::size_t q);
    // Ends a drag without a drop: gestures and undo transaction closed, highlights off, cable hidden.
    void CancelDrag();

    // The menus of a right click on output k or input q, and what a chosen id does.
    std::unique_ptr<DeclarativeUI::MenuRequest> BuildOutputMenu(std::int32_t k);
    std::unique_ptr<DeclarativeUI::MenuRequest> BuildInputMenu(std::size_t q);
    void ApplyOutputChoice(std::int32_t k, int id);
    void ApplyInputChoice(std::size_t q, int id);

    std::int32_t GetDragMode() const { return mDragMode; }
    bool IsUndoTransactionOpen() const { return mUndoStep.IsOpen(); }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }
    Cable* GetCable(std::size_t q) const { return q < mCables.size() ? mCables[q].get() : nullptr; }
    Cable& GetCurrentCable() { return *mCurrentCable; }
    const std::vector<CableSubMenu>& GetInputSubMenus() const { return mInputSubMenus; }
    const std::vector<CableSubMenu>& GetOutputSubMenus() const { return mOutputSubMenus; }
    const CablePhysicsAttributes& GetPhysics() const { return mPhysics; }
    std::int32_t GetValueIndex(std::size_t q);

private:
    DeclarativeUI::IParameterController* ControllerAt(std::size_t q);
    // Writes value index k to input q's parameter (normalised, clamped to 0..1) and redraws its cables.
    void WriteIndex(std::size_t q, std::int32_t k);
    CableOutput* OutputAt(std::int32_t k) const;
    std::int32_t InputIndexOf(const DeclarativeUI::SmartComponent* component) const;
    std::int32_t OutputIndexOf(const DeclarativeUI::SmartComponent* component) const;
    juce::Point<int> CentreOf(const juce::Component& endpoint) const;
    juce::Point<int> PointerOf(const DeclarativeUI::SmartComponent& component, const juce::MouseEvent& event) const;
    // The endpoint under a point of the manager, or null.
    CableEndpoint* EndpointAt(juce::Point<int> point) const;
    void Highlight(bool inputs, bool outputs);
    void OpenUndoTransaction();
    void CloseUndoTransaction();
    void DetachEndpoints();
    void ShowMenu(DeclarativeUI::SmartComponent& endpoint, std::unique_ptr<DeclarativeUI::MenuRequest> request,
                  std::function<void(int)> apply);
    void RegisterSlots();
    static void SetEnabledEntry(std::vector<CableSubMenu>& menus, int index, int enabled);
    static void SetEnabledMenu(std::vector<CableSubMenu>& menus, int index, int enabled);

    std::vector<std::int32_t> mParamIds;
    std::int32_t mNbInputs = 0;
    std::int32_t mNbOutputs = 0;
    std::int32_t mNoneIndex = 0;
    std::int32_t mCurrentOutputIndex = 0;
    CablePhysicsAttributes mPhysics;
    std::vector<std::unique_ptr<Cable>> mCables;
    std::unique_ptr<Cable> mCurrentCable;
    std::vector<CableInput*> mInputs;
    std::vector<CableOutput*> mOutputs;
    std::int32_t mDragMode = kIdle;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mDragSource;
    GestureUndoStep mUndoStep;
    std::vector<CableSubMenu> mInputSubMenus;
    std::vector<CableSubMenu> mOutputSubMenus;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib

#pragma once
// A vertical list of copies of a template child ("dynalist"): rows are added and removed at run time
// ("Resize", "EmplaceBack", "DeleteBack"), each a deep copy of the template whose names all carry the row
// number in front, stacked from the top with a padding; the "connect" entries of the XML are made inside
// every new row. The list's height follows its rows.
// Every "connect" is checked against the template when the list is built, so a row never lacks an end at
// run time; the row count is bounded (kMaxElements).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct DynaListConnection
{
    std::string mSourceName;
    std::string mSignalName;
    std::string mDestinationName;
    std::string mSlotName;
};

struct DynaListAttributes
{
    std::int32_t mPadding = 0;
    std::string mTemplateName;
    std::uint64_t mInitialCount = 0;
    std::vector<DynaListConnection> mConnections;
};

class DynaList : public DeclarativeUI::SmartComponent,
                 public DeclarativeUI::ISmartComponentListener,
                 public DynaListAttributes
{
public:
    // Rows a list may hold: "initial-nb-elem" above it fails the build, a larger "Resize" is refused.
    static constexpr std::uint64_t kMaxElements = 256;

    // "dynalist". Throws CException for a missing "template-comp", a "connect" without one of its four
    // attributes, or a number above its limit.
    static DynaList* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static DynaListAttributes GetDynaListAttributes(XmlNode* node, const std::string& name,
                                                    DeclarativeUI::XmlBuildContext& context);

    DynaList(const std::string& name, DynaListAttributes attributes);
    ~DynaList() override;

    // Rows to n: removes from the end or adds one by one. A count above kMaxElements is refused and logged.
    void Resize(std::int64_t n);
    void AddElement();
    void RemoveElements(std::size_t k);
    // A copy of the template subtree named prefix + name throughout.
    DeclarativeUI::SmartComponent* CloneComponent(DeclarativeUI::SmartComponent* source, const std::string& prefix);
    // Classes of other libraries may copy themselves; none here.
    virtual DeclarativeUI::SmartComponent* CloneOtherComponent(DeclarativeUI::SmartComponent* source,
                                                               const std::string& name);

    const std::vector<DeclarativeUI::SmartComponent*>& GetElements() const { return mElements; }
    DeclarativeUI::SmartComponent* GetTemplate() const { return mTemplate; }

    // Finds the template, hides it, checks every connection against it and makes the initial rows.
    // Throws CException for a missing template or connection end.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool CreateSlot(const std::string& name) override;

private:
    // The row itself when it has the name, else its descendant of that name; null for none.
    static DeclarativeUI::SmartComponent* FindInRow(DeclarativeUI::SmartComponent* row, const std::string& name);
    void SetListHeight(int height);
    // Runs a slot's work; a throw is logged and the call dropped.
    void Guarded(const char* what, const std::function<void()>& call);

    bool mLayoutBusy = false;
    std::vector<DeclarativeUI::SmartComponent*> mElements;
    DeclarativeUI::SmartComponent* mTemplate = nullptr;
};

} // namespace Velquin::JuceVelquinLib

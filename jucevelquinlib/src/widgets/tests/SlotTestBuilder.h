#pragma once
// A widget test builder of any view: a slot index other than 0 builds a secondary view, where some tags
// make a product's older widgets.
#include "WidgetTestSupport.h"

namespace Velquin::Testing {

class SlotTestBuilder : public NamedTestBuilder
{
public:
    SlotTestBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras, std::uint32_t slot)
        : NamedTestBuilder(nullptr, nullptr, root, slot), mTable(table), mExtras(extras)
    {
    }
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new WidgetController(mTable, mExtras, paramId, view);
    }

private:
    TestParamTable& mTable;
    WidgetParamExtras& mExtras;
};

} // namespace Velquin::Testing

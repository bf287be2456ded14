#pragma once
// A layout that moves its items only when its slot "animate" is called. Items named in its node toggle
// between an initial and a final point (fractions of the layout component's size): one standing within
// 10 pixels of its initial point goes to the final one, any other comes back. The other items slide to
// their places in the row or column. "animate" during a move sends the items back along their paths.
// Thread: message.
#include "jucevelquinlib/src/actions/AnimatedLayout.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

class ComponentAnimator : public AnimatedLayout
{
public:
    // A "component-animator" node. Throws CException (a "time-ms" or "nb-step" under 1 too).
    static std::unique_ptr<ComponentAnimator> Create(XmlNode* node, const std::string& name,
                                                     DeclarativeUI::XmlBuildContext& context);

    ComponentAnimator(const std::string& name, const LayoutConfig& config);

    void UpdateLayout(bool) override {}
    void ResizeLayout(DeclarativeUI::SmartComponent*) override {}
    void SetItemBounds(DeclarativeUI::SmartComponent* component, int x, int y, int w, int h) override;
    int GetLayoutHeight() override;
    int GetLayoutWidth() override;

    void AnimateLayout();
    void MoveItem(DeclarativeUI::SmartComponent* component, int x, int y, int w, int h);

private:
    // Initial x, initial y, final x, final y.
    std::map<std::string, std::array<float, 4>> mPositions;
};

} // namespace Velquin::JuceVelquinLib

#include "jucevelquinlib/src/actions/MultipleStepComponentAnimator.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionClock.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::XmlBuildContext;

namespace {

constexpr int kTickMs = 40;

float Expression(const XmlNode* node, const char* name, const XmlBuildContext& context)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr
               ? 0.0f
               : static_cast<float>(ArithmeticExpression::evaluate(attribute->value(), context.mNumberConstants));
}

std::vector<MultipleStepComponentAnimator::AnimationStep> ReadSteps(XmlNode* element, const XmlBuildContext& context)
{
    std::vector<MultipleStepComponentAnimator::AnimationStep> steps;
    for (XmlNode* child = element->first_node("step"); child != nullptr; child = child->next_sibling("step"))
    {
        const XmlAttribute* time = child->first_attribute("time-ms");
        if (time == nullptr)
            continue;
        MultipleStepComponentAnimator::AnimationStep step;
        step.timeMs = static_cast<float>(ParseLeadingDouble(time->value()));
        step.easing = GetEasingTypeFromName(ActionXml::Text(child, "easing"));
        step.initialX = Expression(child, "initial-pos-x", context);
        step.initialY = Expression(child, "initial-pos-y", context);
        step.initialWidth = Expression(child, "initial-width", context);
        step.initialHeight = Expression(child, "initial-height", context);
        step.finalX = Expression(child, "final-pos-x", context);
        step.finalY = Expression(child, "final-pos-y", context);
        step.finalWidth = Expression(child, "final-width", context);
        step.finalHeight = Expression(child, "final-height", context);
        if (const XmlAttribute* front = child->first_attribute("to-front"))
            step.toFront = GetBoolAttributeWithConstants(front, "step", context.mNumberConstants);
        step.drawAsImage = ActionXml::Bool(child, "draw-as-image", "step", true);
        steps.push_back(step);
    }
    return steps;
}

// From a toward b along the curve at t, truncated, never beyond b.
int Eased(int a, int b, float t, EasingType easing)
{
    const int v = static_cast<int>(ComputeEasing(t, easing) * static_cast<float>(b - a) + static_cast<float>(a));
    return b >= a ? std::min(v, b) : std::max(v, b);
}

} // namespace

std::unique_ptr<MultipleStepComponentAnimator> MultipleStepComponentAnimator::Create(XmlNode* node,
                                                                                     const std::string& name,
                                                                                     XmlBuildContext& context)
{
    SmartComponent* root = context.mRootComponent;
    if (const XmlAttribute* attribute = node->first_attribute("component"))
    {
        root = context.FindComponent(attribute->value());
        if (root == nullptr)
            VTHROW(std::string("The Animator root component ") + attribute->value() + " has not been found.");
    }
    const DeclarativeUI::ParametersAttributes parameters(node, name, context);
    std::int32_t disableId = parameters.id;
    std::int32_t positionId = -1;
    // Without any parameter the binding refuses the node.
    std::vector<std::int32_t> ids;
    if (node->first_attribute(DeclarativeUI::kParamAttribute) != nullptr)
        ids.push_back(parameters.id);
    if (!parameters.ids.empty())
    {
        // Each bound parameter is told apart by its title.
        if (parameters.ids.size() > parameters.names.size())
            VTHROW("ms-component-animator " + name + ": " + ActionXml::IntText(static_cast<int>(parameters.ids.size()))
                   + " parameters but " + ActionXml::IntText(static_cast<int>(parameters.names.size())) + " titles");
        ids = parameters.ids;
        disableId = -1;
        for (std::size_t i = 0; i < parameters.names.size(); ++i)
        {
            const std::int32_t id = parameters.ids[parameters.nameEntries[i]];
            if (parameters.names[i].find("Disable") != std::string::npos)
                disableId = id;
            if (parameters.names[i].find("Position") != std::string::npos)
                positionId = id;
        }
    }
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const XmlAttribute* oneWay = DeclarativeUI::UIBuilderUtils::GetAttribute("is-one-way", node, style);

    auto animator = std::make_unique<MultipleStepComponentAnimator>(name, context.mBuilder, ids, root);
    animator->mDisableParamId = disableId;
    animator->mPositionParamId = positionId;
    animator->mOneWay = oneWay != nullptr && GetBoolAttributeWithConstants(oneWay, name, context.mNumberConstants);
    DeclarativeUI::UIBuilderUtils::ForEachExpandedChild(
        node, context, "smartcomponent",
        [&](XmlNode* child) {
            const XmlAttribute* title = child->first_attribute("title");
            CheckRequiredAttribute(title, __FILE__, __LINE__, "title");
            const std::string componentName = ApplyStringAliases(title->value(), context.mStringConstants);
            SmartComponent* component = context.FindComponent(componentName);
            if (component == nullptr)
                VTHROW("[MultipleStepComponentAnimator] Unknown component " + componentName);
            animator->AddComponent(component, ReadSteps(child, context));
            if (const XmlAttribute* initStep = child->first_attribute("init-step"))
                animator->mInitSteps[component] =
                    static_cast<unsigned>(std::max<std::int64_t>(0, ParseLeadingInteger(initStep->value())));
        },
        0);
    return animator;
}

MultipleStepComponentAnimator::MultipleStepComponentAnimator(const std::string& name,
                                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                                             const std::vector<std::int32_t>& ids, SmartComponent* root)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mRoot(root)
{
    mListening.Listen(mRoot);
    RegisterSignal<void(int)>("mscompanim_isrunning", &mIsRunning);
    RegisterSignal<void()>("mscompanim_ended", &mEnded);
    RegisterSignal<void(int)>("mscompanim_direction", &mDirectionSignal);
    // Anything else than 0 goes forwards.
    RegisterSlot<void(int)>("animate", [this](int value) { Animate(value > 0 ? 1 : 0); });
    RegisterSlot<void()>("animateVoid", [this] { Animate(1); });
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    stopTimer();
}

void MultipleStepComponentAnimator::AddComponent(SmartComponent* component, std::vector<AnimationStep> steps)
{
    mSteps[component] = std::move(steps);
    mListening.Listen(component);
}

void MultipleStepComponentAnimator::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    if (component == mRoot)
    {
        mRoot = nullptr;
        mStates.clear();
        mSteps.clear();
        mInitSteps.clear();
    }
    mStates.erase(component);
    mSteps.erase(component);
    mInitSteps.erase(component);
    if (mStates.empty())
        stopTimer();
}

void MultipleStepComponentAnimator::Place(SmartComponent* component, const float (&rect)[4])
{
    const auto w = static_cast<float>(mRoot->getWidth());
    const auto h = static_cast<float>(mRoot->getHeight());
    const int x = static_cast<int>(w * rect[0]);
    const int y = static_cast<int>(h * rect[1]);
    const int width = static_cast<int>(w * rect[2]);
    const int height = static_cast<int>(h * rect[3]);
    component->setBounds(x, y, width, height);
    mRoot->SetChildRelativeBounds(component, x, y, width, height);
}

void MultipleStepComponentAnimator::InitAfterAllGUILoaded()
{
    if (mRoot == nullptr)
        return;
    for (const auto& [component, step] : mInitSteps)
    {
        const auto found = mSteps.find(component);
        if (found == mSteps.end() || step >= found->second.size())
            continue;
        const AnimationStep& s = found->second[step];
        Place(component, {s.initialX, s.initialY, s.initialWidth, s.initialHeight});
    }
    if (mPositionParamId != -1)
    {
        const bool disabled = mDisabled;
        mDisabled = true;
        UpdateViewFromModel(mPositionParamId);
        mDisabled = disabled;
    }
}

void MultipleStepComponentAnimator::UpdateViewFromModel(std::int32_t paramId)
{
    DeclarativeUI::IParameterController* controller = GetParameterController(paramId);
    if (controller == nullptr)
        return;
    const float value = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    if (paramId == mDisableParamId)
        mDisabled = value > 0.0f;
    if (paramId == mPositionParamId)
    {
        const bool direction = value >= 0.5f;
        if (direction != mDirection || mFirstUpdate)
        {
            mDirection = direction;
            Animate(direction ? 1 : 0);
            mFirstUpdate = false;
        }
    }
}

void MultipleStepComponentAnimator::Animate(int direction)
{
    stopTimer();
    if (mRoot == nullptr)
        return;
    for (const auto& entry : mSteps)
        if (!entry.second.empty())
            StartComponent(entry.first, direction);
    mDirectionSignal(direction);
    timerCallback();
}

void MultipleStepComponentAnimator::StartComponent(SmartComponent* component, int direction)
{
    if (mOneWay && direction == 0)
        return;
    const std::vector<AnimationStep>& steps = mSteps.at(component);
    if (mDisabled)
    {
        const AnimationStep& step = direction != 0 ? steps.back() : steps.front();
        if (step.toFront)
            component->toFront(false);
        if (direction != 0)
            Place(component, {step.finalX, step.finalY, step.finalWidth, step.finalHeight});
        else
            Place(component, {step.initialX, step.initialY, step.initialWidth, step.initialHeight});
        return;
    }
    const auto found = mStates.find(component);
    if (found != mStates.end())
    {
        StepState& state = found->second;
        // A finished component waits until every other one has finished.
        if (!state.animating)
            return;
        state.direction = 1 - state.direction;
        std::swap(state.from, state.to);
        state.elapsed = state.timeMs - state.elapsed;
        return;
    }
    if (steps.front().drawAsImage)
    {
        component->SetSnapshotActive(true);
        component->RequestSnapshot();
    }
    StartNextStep(component, direction, direction == 1 ? -1 : static_cast<int>(steps.size()));
}

void MultipleStepComponentAnimator::StartNextStep(SmartComponent* component, int direction, int index)
{
    const std::vector<AnimationStep>& steps = mSteps.at(component);
    StepState& state = mStates[component];
    const int next = direction == 1 ? index + 1 : index - 1;
    if (next >= 0 && static_cast<std::size_t>(next) < steps.size())
    {
        const AnimationStep& step = steps[static_cast<std::size_t>(next)];
        const auto w = static_cast<float>(mRoot->getWidth());
        const auto h = static_cast<float>(mRoot->getHeight());
        const float initial[4] = {w * step.initialX, h * step.initialY, w * step.initialWidth, h * step.initialHeight};
        const float final[4] = {w * step.finalX, h * step.finalY, w * step.finalWidth, h * step.finalHeight};
        state.stepIndex = next;
        state.direction = direction;
        const float* from = direction != 0 ? initial : final;
        const float* to = direction != 0 ? final : initial;
        std::copy(from, from + 4, state.from);
        std::copy(to, to + 4, state.to);
        state.timeMs = step.timeMs;
        state.easing = step.easing;
        state.lastTick = 0;
        state.elapsed = 0.0;
        state.animating = true;
        if (step.toFront)
            component->toFront(false);
        return;
    }
    std::fill(std::begin(state.from), std::end(state.from), -1.0f);
    std::fill(std::begin(state.to), std::end(state.to), -1.0f);
    state.timeMs = 0.0f;
    state.animating = false;
    if (steps.front().drawAsImage)
    {
        component->RequestSnapshot();
        component->SetSnapshotActive(false);
    }
}

void MultipleStepComponentAnimator::Advance(SmartComponent* component, StepState& state, std::int64_t now)
{
    state.elapsed += static_cast<double>((now - state.lastTick) / 1000000);
    state.lastTick = now;
    const auto from = [&state](int i) { return static_cast<int>(state.from[i]); };
    const auto to = [&state](int i) { return static_cast<int>(state.to[i]); };
    if (from(0) != to(0) || from(1) != to(1))
    {
        const int d = static_cast<int>(state.timeMs);
        const float t = d == 0 ? 1.0f : std::min(static_cast<float>(state.elapsed / d), 1.0f);
        int v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = Eased(from(i), to(i), t, state.easing);
        component->setBounds(v[0], v[1], v[2], v[3]);
        component->repaint();
        mRoot->SetChildRelativeBounds(component, v[0], v[1], v[2], v[3]);
    }
    if (state.elapsed > state.timeMs || state.timeMs == 0.0f)
        StartNextStep(component, state.direction, state.stepIndex);
}

void MultipleStepComponentAnimator::Stop()
{
    stopTimer();
    mIsRunning(0);
    mEnded();
}

void MultipleStepComponentAnimator::timerCallback()
{
    if (mDisabled)
    {
        Stop();
        return;
    }
    if (mStates.empty())
    {
        stopTimer();
        return;
    }
    const std::int64_t now = ActionClock::NowNanoseconds();
    for (auto& [component, state] : mStates)
    {
        if (state.lastTick == 0)
            state.lastTick = now;
        if (state.animating)
            Advance(component, state, now);
    }
    startTimer(kTickMs);
    mIsRunning(1);
    if (std::any_of(mStates.begin(), mStates.end(), [](const auto& entry) { return entry.second.animating; }))
        return;
    mStates.clear();
    Stop();
}

} // namespace Velquin::JuceVelquinLib

/*
 * Builds one composed slider from XML text, lets a test drive it with mouse events, slots and
 * signals, and turns what it draws into lines of text that can be compared. Create parses the
 * element, hands its root to the composition's creator, and then empties the drawing log and the
 * parameter journal, so a test sees only what follows. The view and the features write to the same
 * log in call order, which is how a test can tell whether a feature draws before or after the
 * view.
 */
#pragma once
// A feature under test composed with a plain-slider view that records what the features draw, built
// straight from an element through the composition's creator, and the mouse events of a real drag.
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::Testing {

// A static inside an inline function is one object for the whole program, so every view in every
// test file appends to this log. It has to be cleared before each measurement, as Create and Drawn
// do.
inline std::vector<std::string>& DrawnLog()
{
    static std::vector<std::string> log;
    return log;
}

// The plain slider's geometry; logs its own drawing as "view" and the features' drawing operations.
class DrawRecordingView : public ISlider
{
public:
    static constexpr char kViewName[] = "slider";
    using ISlider::ISlider;

    void Draw(juce::Graphics&) override { DrawnLog().push_back("view"); }
    // The second colour is dropped, so a wrong one would not show up in the log.
    void DrawSpan(juce::Graphics&, float from, float length, juce::Colour a, juce::Colour, bool twoSided) override
    {
        DrawnLog().push_back("span " + TestController::Short(from) + " " + TestController::Short(length) + " " +
                             a.toDisplayString(true).toStdString() + (twoSided ? " both" : ""));
    }
    // Logs both colours and the flags, which go through Short as a float like the other numbers.
    void DrawRange(juce::Graphics&, float from, float to, juce::Colour a, juce::Colour b, std::int32_t flags) override
    {
        DrawnLog().push_back("range " + TestController::Short(from) + " " + TestController::Short(to) + " " +
                             a.toDisplayString(true).toStdString() + " " + b.toDisplayString(true).toStdString() +
                             " flags " + TestController::Short(static_cast<float>(flags)));
    }
    // Neither the second colour nor the integer reaches the log.
    void DrawMarker(juce::Graphics&, float value, juce::Colour a, juce::Colour, std::int32_t) override
    {
        DrawnLog().push_back("marker " + TestController::Short(value) + " " + a.toDisplayString(true).toStdString());
    }
};

class ComposedFeatureFixture : public SliderFixture
{
protected:
    template <typename Composition>
    std::unique_ptr<ISlider> Create(const std::string& element, int width = 40, int height = 200)
    {
        // Replacing mXml destroys the document of the previous call, so a slider from an earlier
        // Create must not read its element any more.
        mXml = std::make_unique<Xml>(element);
        std::unique_ptr<ISlider> slider(Composition::Create(mXml->Root(), "S", nullptr, mBuilder->GetContext()));
        slider->setSize(width, height);
        // Cleared after setSize, so nothing that building or resizing logged is left for the test.
        DrawnLog().clear();
        mTable.journal.clear();
        return slider;
    }

    // The creator's error without its origin, "" when it builds.
    template <typename Composition>
    std::string CreateError(const std::string& element)
    {
        try
        {
            // The returned slider is a temporary and is destroyed at the end of this statement.
            Create<Composition>(element);
        }
        catch (const CException& e)
        {
            const std::string text = e.what();
            // Without the marker rfind gives npos, and substr then keeps the whole message.
            return text.substr(0, text.rfind("(jucevelquinlib"));
        }
        return std::string();
    }

    static std::vector<std::string> Drawn(ISlider& slider)
    {
        DrawnLog().clear();
        juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g(image);
        slider.Draw(g);
        // Returns a copy, so a later drawing does not change a result the test still holds.
        return DrawnLog();
    }

    template <typename Feature>
    static Feature& FeatureOf(ISlider& slider)
    {
        // A cast to a reference throws std::bad_cast when the slider lacks the feature, so the
        // test fails there instead of going on with a null pointer.
        return dynamic_cast<Feature&>(slider);
    }

    // Every value the slider's signal of that name sends, in order.
    static std::shared_ptr<std::vector<int>> Listen(ISlider& slider, const std::string& signal)
    {
        // Shared between the test and the connected lambda, so the vector lives as long as either
        // needs it.
        auto received = std::make_shared<std::vector<int>>();
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(slider.GetSignal(signal, entry)) << signal;
        // EXPECT_TRUE does not leave the function, so this check keeps any_cast from throwing on
        // an empty entry.
        if (!entry.value.empty())
            boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
                [received](int value) { received->push_back(value); });
        return received;
    }

    template <typename Signature, typename... Args>
    static void CallSlot(ISlider& slider, const std::string& name, Args... args)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(slider.GetSlot(name, entry)) << name;
        // any_cast matches the exact type: Signature must be spelled as the slot was stored, for
        // example void(const std::string&), whatever the type of the arguments.
        boost::any_cast<std::function<Signature>>(entry.value)(args...);
    }

    // An event of a gesture that moved since its press, as JUCE sends a drag's release.
    static juce::MouseEvent DraggedEventAt(juce::Component& component, float x, float y,
                                           juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        const juce::Time now = juce::Time::getCurrentTime();
        // The press position equals the current one, so the offset from the drag start is zero.
        // Only the final true says that the mouse has moved.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods, 0.0f,
                                juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                                &component, now, {x, y}, now, 1, true);
    }

    // A press at `from`, a drag through each y (same x), a release where the drag ended.
    static void VerticalDrag(ISlider& slider, float from, const std::vector<float>& path,
                             juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        slider.mouseDown(MouseEventAt(slider, 20.0f, from, mods));
        // With an empty path the release happens at the press position.
        float at = from;
        for (const float y : path)
        {
            at = y;
            slider.mouseDrag(DraggedEventAt(slider, 20.0f, at, mods));
        }
        slider.mouseUp(DraggedEventAt(slider, 20.0f, at, mods));
    }

    static juce::ModifierKeys Mods(int flags)
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | flags);
    }

    std::unique_ptr<Xml> mXml;
};

} // namespace Velquin::Testing

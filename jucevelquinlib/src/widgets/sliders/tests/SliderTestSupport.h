#pragma once
// Slider tests: sliders built from GUI XML through the builder (and so through the slider factory) over
// the widget tests' parameters, mouse gestures sent to them as JUCE sends them, and the parameters'
// journal read back as the host saw it.
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velquin::Testing {

using JuceVelquinLib::ISlider;

class SliderFixture : public WidgetFixture
{
protected:
    // Builds the components, recording the names the GUI uses.
    bool BuildRecording(const std::string& components, const std::string& sections = std::string())
    {
        return Build(components, sections, UI::UIBuilder::kDebugRecordUsedNames);
    }

    // One slider element "S" built alone; null (and a failure) when the build fails.
    ISlider* BuildSlider(const std::string& element)
    {
        if (!Build(element))
        {
            ADD_FAILURE() << Error();
            return nullptr;
        }
        ISlider* slider = Find<ISlider>("S");
        EXPECT_NE(slider, nullptr);
        return slider;
    }

    // A press at (x, y), a drag through each point, a release at the last; with these modifiers.
    static void Gesture(ISlider& slider, juce::Point<float> from, const std::vector<juce::Point<float>>& path,
                        juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        slider.mouseDown(MouseEventAt(slider, from.x, from.y, mods));
        juce::Point<float> at = from;
        for (const juce::Point<float> point : path)
        {
            at = point;
            slider.mouseDrag(MouseEventAt(slider, at.x, at.y, mods));
        }
        slider.mouseUp(MouseEventAt(slider, at.x, at.y, mods));
    }

    // The journal's begin and end lines.
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> edits;
        for (const std::string& line : mTable.journal)
            if (line.rfind("begin ", 0) == 0 || line.rfind("end ", 0) == 0)
                edits.push_back(line);
        return edits;
    }

    // Every begin is followed by its end before another begin of the same parameter, and every set lies
    // inside a gesture of its parameter; the first fault, or "" when the journal is sound.
    std::string JournalFault() const
    {
        std::map<std::string, int> open;
        for (const std::string& line : mTable.journal)
        {
            const std::size_t space = line.find(' ');
            const std::string verb = line.substr(0, space);
            std::string id = line.substr(space + 1);
            id = id.substr(0, id.find(' '));
            if (verb == "begin" && open[id]++ != 0)
                return "second begin: " + line;
            if (verb == "end" && open[id]-- != 1)
                return "end without begin: " + line;
            if (verb == "set" && open[id] != 1)
                return "write outside a gesture: " + line;
        }
        for (const auto& [id, count] : open)
            if (count != 0)
                return "left open: " + id;
        return std::string();
    }

    float Value(std::int32_t id) { return mTable.Get(id).value; }
};

} // namespace Velquin::Testing

#pragma once
// Tests of the modulation routing and voice groups: fixture GUIs built with a preset manager that records
// the group copies, menus caught instead of shown (with a one-line outline), and a drag on a slider.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {

using JuceVelquinLib::DeclarativeUI::AsyncPopups;
using JuceVelquinLib::DeclarativeUI::MenuRequest;

// Keeps the last menu and its answer instead of showing JUCE's window.
class CaughtMenu : public AsyncPopups::MenuPresenter
{
public:
    CaughtMenu() { AsyncPopups::SetMenuPresenter(this); }
    ~CaughtMenu() override { AsyncPopups::SetMenuPresenter(nullptr); }
    void Present(const std::shared_ptr<MenuRequest>& shown, juce::Component&, AsyncPopups::Answer given) override
    {
        request = shown;
        answer = std::move(given);
        ++count;
    }
    // "[header]", "id text" ("~" when disabled), "-" for a separator, joined by "|".
    std::string Outline() const
    {
        std::string text;
        for (juce::PopupMenu::MenuItemIterator it(request->menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (!text.empty())
                text += "|";
            if (item.isSeparator)
                text += "-";
            else if (item.isSectionHeader)
                text += "[" + item.text.toStdString() + "]";
            else
                text += std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isEnabled ? "" : "~");
        }
        return text;
    }
    std::shared_ptr<MenuRequest> request;
    AsyncPopups::Answer answer;
    int count = 0;
};

// Records the group copies the voice menu asks for.
class CopyingPresets : public JuceVelquinLib::IPresetManager
{
public:
    bool CopyChildToChild(std::int32_t sourcePart, std::int32_t targetPart) override
    {
        copies.emplace_back(sourcePart, targetPart);
        return true;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> copies;
};

class PresetsBuilder : public WidgetBuilder
{
public:
    PresetsBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras,
                   JuceVelquinLib::IPresetManager* presets)
        : WidgetBuilder(root, table, extras), mPresets(presets)
    {
    }
    JuceVelquinLib::IPresetManager* GetPresetManager() const override { return mPresets; }

private:
    JuceVelquinLib::IPresetManager* mPresets;
};

class ModulationFixture : public RoutingFixture
{
protected:
    // The fixture file fixtures/<file>, with the recording preset manager.
    bool BuildWithPresets(const std::string& file)
    {
        std::ifstream in(std::string(VELQUIN_SOURCE_DIR) + "/jucevelquinlib/src/actions/tests/fixtures/" + file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string path = mEnv.WriteFile("gui/main.xml", text.str());
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mBuilder = std::make_unique<PresetsBuilder>(mRoot.get(), mTable, mExtras, &mPresets);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(path, "", false);
    }

    // The journal's gesture and set lines for `id`, taken.
    std::vector<std::string> Writes(std::int32_t id)
    {
        std::vector<std::string> lines;
        const std::string n = std::to_string(id);
        for (const std::string& line : mTable.journal)
            if (line == "begin " + n || line == "end " + n || line.rfind("set " + n + " ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // A press at `from`, a drag to `to` (same x), the release there.
    static void Drag(juce::Component& component, float from, float to)
    {
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        const juce::Time now = juce::Time::getCurrentTime();
        const auto moved = [&](float y) {
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, y}, left, 0.0f,
                                    juce::MouseInputSource::defaultOrientation,
                                    juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                    juce::MouseInputSource::defaultTiltY, &component, &component, now, {10.0f, from},
                                    now, 1, true);
        };
        component.mouseDown(MouseEventAt(component, 10.0f, from));
        component.mouseDrag(moved(to));
        component.mouseUp(moved(to));
    }

    float Value(std::int32_t id) { return mTable.Get(id).value; }

    CopyingPresets mPresets;
};

} // namespace Velquin::Testing

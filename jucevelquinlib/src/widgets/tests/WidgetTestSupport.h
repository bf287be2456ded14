#pragma once
// Widget tests: GUI XML fixtures built through the UI builder over the binding tests' parameter table, a
// controller with a mapping and a resetable flag of each parameter's own, images drawn here into a private
// resource folder, and mouse events with modifiers and click counts as JUCE builds them.
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::Testing {

// JUCE's open menus: their windows are on the desktop under the name "menu".
inline int OpenMenus()
{
    int count = 0;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent(i)->getName() == "menu")
            ++count;
    return count;
}

// A parameter's mapping and resetable flag beside the table's values.
struct WidgetParamExtras
{
    std::map<std::int32_t, MappingTools::Mapping> mappings;
    std::set<std::int32_t> notResetable;
};

class WidgetController : public TestController
{
public:
    WidgetController(TestParamTable& table, WidgetParamExtras& extras, std::int32_t id, UI::IViewControlled* view)
        : TestController(table, id, view), mExtras(extras)
    {
    }
    MappingTools::Mapping GetMapping() const override
    {
        const auto found = mExtras.mappings.find(GetParamId());
        return found == mExtras.mappings.end() ? MappingTools::Mapping() : found->second;
    }
    std::int32_t IsResetable() const override { return mExtras.notResetable.count(GetParamId()) == 0 ? 1 : 0; }

private:
    WidgetParamExtras& mExtras;
};

// The widget tests' builder; a slot index other than 0 builds a secondary view, where some tags make a
// product's older widgets.
class WidgetBuilder : public NamedTestBuilder
{
public:
    WidgetBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras, std::uint32_t slot = 0)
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

// One GUI file built into a root of 400 x 300 with the fixture's parameters and images.
class WidgetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceVelquinLib::VelquinImageManager::Destroy();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mFolder = mEnv.MakeDir("gui");
        Resources::Instance().AddNewResourcesPath(mFolder + "/");
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
        JuceVelquinLib::ALookAndFeel::Destroy();
        JuceVelquinLib::VelquinImageManager::Destroy();
    }

    // A parameter known to the GUI file by its name.
    TestParam& AddParam(std::int32_t id, const std::string& name, float value = 0.0f)
    {
        mNames[name] = id;
        return mTable.Add(id, name, value);
    }

    // Builds `components` (children of a 400 x 300 components section) with optional other sections.
    // `debugFlags` go to the builder (UIBuilder::kDebug...).
    bool Build(const std::string& components, const std::string& sections = std::string(),
               std::uint32_t debugFlags = 0)
    {
        const std::string text = "<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + components +
                                 "</components>" + sections + "</rootnode>";
        const std::string path = mEnv.WriteFile("gui/main.xml", text);
        // Each build starts from a fresh root.
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        if (debugFlags != 0)
            mBuilder->SetGuiDebugFlags(debugFlags);
        return mBuilder->BuildUI(path, "", false);
    }

    // The build error without the file prefix and the exception's origin.
    std::string Error() const { return BuildErrorText(mBuilder->GetLastError(), "main.xml"); }

    template <typename T>
    T* Find(const std::string& name) const
    {
        return dynamic_cast<T*>(mBuilder->GetContext().FindComponent(name));
    }

    // Writes a PNG of that size painted by `paint` into the resource folder.
    void WriteImage(const std::string& name, int width, int height, const std::function<void(juce::Graphics&)>& paint)
    {
        juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            paint(g);
        }
        const juce::File file(juce::String(mFolder + "/" + name));
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out)) << name;
    }

    TestEnv mEnv;
    std::string mFolder;
    TestParamTable mTable;
    WidgetParamExtras mExtras;
    std::map<std::string, std::int32_t> mNames;
    std::unique_ptr<UI::SmartComponent> mRoot;
    std::unique_ptr<WidgetBuilder> mBuilder;
};

// The modifiers of a left click: alone, with shift, with ctrl.
inline const juce::ModifierKeys kLeftClick(juce::ModifierKeys::leftButtonModifier);
inline const juce::ModifierKeys kShiftClick(juce::ModifierKeys::leftButtonModifier |
                                            juce::ModifierKeys::shiftModifier);
inline const juce::ModifierKeys kCtrlClick(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// An event on the component at (x, y), from the desktop's main mouse, with modifiers and a click count.
inline juce::MouseEvent MouseEventAt(juce::Component& component, float x, float y,
                                     juce::ModifierKeys mods = juce::ModifierKeys(
                                         juce::ModifierKeys::leftButtonModifier),
                                     int clicks = 1)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods, 0.0f,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                            &component, now, {x, y}, now, clicks, false);
}

// The journal's edit gesture lines ("begin <id>", "end <id>"), in order.
inline std::vector<std::string> GestureLines(const TestParamTable& table)
{
    std::vector<std::string> lines;
    for (const std::string& line : table.journal)
        if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The gestures the journal leaves open: each begin counts 1, each end -1.
inline int OpenGestureCount(const TestParamTable& table)
{
    int open = 0;
    for (const std::string& line : GestureLines(table))
        open += line.rfind("begin", 0) == 0 ? 1 : -1;
    return open;
}

} // namespace Velquin::Testing

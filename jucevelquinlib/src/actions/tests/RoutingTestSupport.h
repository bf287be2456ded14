#pragma once
// Tests of the routing actions: the fixture GUI files beside the tests (fixtures/), a table of broken
// GUIs built for their exact errors, and a slot owner that records every call it gets.
#include "ActionTestSupport.h"

#include "basictools/tests/LogCapture.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Velquin::Testing {

class RoutingFixture : public WidgetFixture
{
protected:
    using WidgetFixture::Build;

    static std::string ReadFixture(const std::string& file)
    {
        std::ifstream in(std::string(VELQUIN_SOURCE_DIR) + "/jucevelquinlib/src/actions/tests/fixtures/" + file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Builds the fixture file fixtures/<file> as it stands.
    bool BuildFixture(const std::string& file)
    {
        const std::string path = mEnv.WriteFile("gui/main.xml", ReadFixture(file));
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(path, "", false);
    }

    // Builds `file` twice over itself, pokes it, takes the components down first and pokes what is left,
    // then builds it again and takes the actions down first: every component left knows no listener.
    void CheckTakedowns(const std::string& file, const std::function<bool(const std::string&)>& build,
                        const std::function<void()>& poke)
    {
        ASSERT_TRUE(build(file)) << file << ": " << Error();
        ASSERT_TRUE(build(file)) << file << ": " << Error();
        poke();
        mRoot->DeleteOwnedChildren();
        poke();
        mBuilder.reset();
        mRoot.reset();
        ASSERT_TRUE(build(file)) << file << ": " << Error();
        std::vector<UI::SmartComponent*> left;
        for (const auto& [name, component] : mBuilder->GetContext().mComponents)
            if (component != nullptr && component != mRoot.get())
                left.push_back(component);
        mBuilder.reset();
        for (UI::SmartComponent* component : left)
            EXPECT_TRUE(component->GetListeners().empty()) << file << " " << component->getName();
        mRoot.reset();
    }

    template <typename T>
    T* Action(const std::string& name) const
    {
        return dynamic_cast<T*>(mBuilder->GetContext().FindAction(name));
    }

    // The error of building `actions` over three small components A, B and C.
    std::string ErrorOf(const std::string& actions)
    {
        const bool built = Build(R"(<smartcomponent title="A" x="0" y="0" w="10" h="10"/>
                                    <smartcomponent title="B" x="20" y="0" w="10" h="10"/>
                                    <smartcomponent title="C" x="40" y="0" w="10" h="10"/>)",
                                 "<actions>" + actions + "</actions>");
        return built ? std::string("<built>") : Error();
    }
};

struct BrokenGui
{
    const char* label;
    const char* actions;
    const char* error;
};

// Slots of every signature a dispatcher forwards to; each call becomes a line "slot(args)".
class SlotRecorder : public UI::Slots
{
public:
    SlotRecorder()
    {
        RegisterSlot<void()>("void", [this] { lines.push_back("void()"); });
        RegisterSlot<void(int)>("int", [this](int v) { lines.push_back("int(" + N(v) + ")"); });
        RegisterSlot<void(int, int)>("intint", [this](int a, int b) { lines.push_back("intint(" + N(a) + "," + N(b) + ")"); });
        RegisterSlot<void(const std::string&)>("string", [this](const std::string& s) { lines.push_back("string(" + s + ")"); });
        RegisterSlot<void(const std::string&, int)>(
            "stringint", [this](const std::string& s, int v) { lines.push_back("stringint(" + s + "," + N(v) + ")"); });
        RegisterSlot<void(double, int)>(
            "doubleint", [this](double d, int v) { lines.push_back("doubleint(" + N(static_cast<int>(d * 10)) + "/10," + N(v) + ")"); });
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
    std::vector<std::string> lines;

private:
    static std::string N(int v) { return std::to_string(v); }
};

} // namespace Velquin::Testing

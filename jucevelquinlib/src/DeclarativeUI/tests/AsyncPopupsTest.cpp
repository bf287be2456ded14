// JUCE's own menus, dialogs and file choosers opened for an owner go at once when the owner goes or stops
// showing (its editor closed), before any message runs: a host may release the plug-in, JUCE with it,
// right after closing the editor. A gone owner gets no answer.
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::DeclarativeUI::AsyncPopups;
using JuceVelquinLib::DeclarativeUI::MenuRequest;

enum class Popup
{
    menu,
    dialog,
    chooser
};

enum class OwnerEnd
{
    hidden,  // its window hidden, as a closed editor's root
    deleted, // deleted, as a released editor's tree
};

struct Case
{
    Popup popup;
    OwnerEnd end;
};

std::string Name(const testing::TestParamInfo<Case>& info)
{
    const char* popup = info.param.popup == Popup::menu ? "Menu" : info.param.popup == Popup::dialog ? "Dialog" : "Chooser";
    return std::string(popup) + (info.param.end == OwnerEnd::hidden ? "OwnerHidden" : "OwnerDeleted");
}

class AsyncPopupsOwnerTest : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        mTop = std::make_unique<juce::Component>("editor");
        mTop->setBounds(0, 0, 300, 200);
        mOwner = std::make_unique<juce::Component>("owner");
        mOwner->setBounds(10, 10, 100, 30);
        mTop->addAndMakeVisible(*mOwner);
        mTop->addToDesktop(0);
        mTop->setVisible(true);
    }

    void TearDown() override
    {
        mOwner.reset();
        mTop.reset();
        VelquinTest::DispatchUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                                   std::chrono::seconds(5));
    }

    void Open(Popup popup)
    {
        switch (popup)
        {
        case Popup::menu:
        {
            auto request = std::make_unique<MenuRequest>();
            request->menu.addItem(1, "One");
            request->targetArea = {20, 20, 10, 10};
            AsyncPopups::ShowMenu(*mOwner, std::move(request), [this](int) { ++mAnswers; });
            break;
        }
        case Popup::dialog:
        {
            auto content = std::make_unique<juce::Component>();
            content->setSize(200, 100);
            AsyncPopups::ShowDialog(*mOwner, std::move(content), "Dialog", [this](int) { ++mAnswers; });
            break;
        }
        case Popup::chooser:
            AsyncPopups::ChooseFile(*mOwner, "Chooser", juce::File(), "*", false,
                                    [this](const juce::File&) { ++mAnswers; });
            break;
        }
    }

    // The windows on the desktop that show, the editor's left out.
    int ShownWindows() const
    {
        int shown = 0;
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (juce::Component* window = desktop.getComponent(i); window != mTop.get() && window->isVisible())
                ++shown;
        return shown;
    }

    std::unique_ptr<juce::Component> mTop;
    std::unique_ptr<juce::Component> mOwner;
    int mAnswers = 0;
};

TEST_P(AsyncPopupsOwnerTest, ThePopupGoesAtOnceWithItsOwner)
{
    const Case test = GetParam();
    const int before = juce::Desktop::getInstance().getNumComponents();
    Open(test.popup);
    ASSERT_TRUE(VelquinTest::DispatchUntil([this] { return ShownWindows() >= 1; }, std::chrono::seconds(5)));
    ASSERT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    if (test.end == OwnerEnd::hidden)
        mTop->setVisible(false);
    else
        mOwner.reset();

    // No message has run since.
    EXPECT_EQ(ShownWindows(), 0);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // A dialog or a chooser is deleted with its window; a menu's window goes on the modal manager's next
    // message.
    if (test.popup != Popup::menu)
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before);
    EXPECT_TRUE(VelquinTest::DispatchUntil([before] { return juce::Desktop::getInstance().getNumComponents() == before; },
                                           std::chrono::seconds(5)));
    if (test.end == OwnerEnd::deleted)
        EXPECT_EQ(mAnswers, 0);
}

INSTANTIATE_TEST_SUITE_P(Owner, AsyncPopupsOwnerTest,
                         testing::Values(Case{Popup::menu, OwnerEnd::hidden}, Case{Popup::menu, OwnerEnd::deleted},
                                         Case{Popup::dialog, OwnerEnd::hidden}, Case{Popup::dialog, OwnerEnd::deleted},
                                         Case{Popup::chooser, OwnerEnd::hidden},
                                         Case{Popup::chooser, OwnerEnd::deleted}),
                         Name);

// A menu handed to its release once JUCE's window took its copy: freed there at once, the window still shows
// and paints its rows and submenu, and the dismissal still answers.
TEST(AsyncPopupsMenuTest, AReleasedMenuLeavesTheWindowItsOwnCopy)
{
    juce::Component owner("owner");
    owner.setBounds(0, 0, 100, 30);
    owner.addToDesktop(0);
    owner.setVisible(true);
    auto request = std::make_unique<MenuRequest>();
    juce::PopupMenu sub;
    sub.addItem(2, "Two");
    request->menu.addItem(1, "One");
    request->menu.addSubMenu("More", sub);
    request->targetArea = {20, 20, 10, 10};
    int released = -1;
    request->release = [&released](juce::PopupMenu menu) {
        released = menu.getNumItems();
        menu = juce::PopupMenu();
    };
    int answer = -1;
    AsyncPopups::ShowMenu(owner, std::move(request), [&answer](int result) { answer = result; });
    EXPECT_EQ(released, 2);
    juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_EQ(modal.getNumModalComponents(), 1);
    juce::Component::SafePointer<juce::Component> window(modal.getModalComponent(0));
    ASSERT_TRUE(VelquinTest::DispatchUntil([&window] { return window == nullptr || window->isShowing(); },
                                           std::chrono::seconds(5)));
    ASSERT_NE(window, nullptr);
    const juce::Image painted = window->createComponentSnapshot(window->getLocalBounds());
    EXPECT_GT(painted.getHeight(), 30); // two rows
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(VelquinTest::DispatchUntil([&answer] { return answer == 0; }, std::chrono::seconds(5)));
}

} // namespace
} // namespace Velquin::Testing

// The keyboards' gallery file (gallery/keyboards.xml) built over its fixture parameters: fifty editors
// closed in the middle of a held image key, a held soft key and a ribbon drag leave no note held, the
// ribbon centred and every edit gesture closed.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/Keyboard.h"
#include "jucevelquinlib/src/widgets/Ribbon.h"
#include "jucevelquinlib/src/widgets/SoftKeyboard.h"

#include <map>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Keyboard;
using JuceVelquinLib::Ribbon;
using JuceVelquinLib::SoftKeyboard;

constexpr std::int32_t kImageKeys = 100;
constexpr std::int32_t kSoftKeys = 200;
constexpr std::int32_t kBend = 300;

class KeyboardGallery : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        Resources::Instance().AddNewResourcesPath(std::string(kGallery) + "/");
        for (std::int32_t i = 0; i < 13; ++i)
            AddParam(kImageKeys + i, "KeyImg" + std::to_string(60 + i));
        for (std::int32_t i = 0; i < 25; ++i)
            AddParam(kSoftKeys + i, "Soft" + std::to_string(i));
        AddParam(kBend, "Bend", 0.5f);
    }

    bool BuildGallery()
    {
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(560, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(std::string(kGallery) + "/keyboards.xml", "", false);
    }

    // Each parameter's open gestures: begins less ends.
    std::map<std::int32_t, int> OpenGestures() const
    {
        std::map<std::int32_t, int> open;
        for (const std::string& line : mTable.journal)
        {
            if (line.rfind("begin ", 0) == 0)
                ++open[std::stoi(line.substr(6))];
            else if (line.rfind("end ", 0) == 0)
                --open[std::stoi(line.substr(4))];
        }
        for (auto it = open.begin(); it != open.end();)
            it = it->second == 0 ? open.erase(it) : std::next(it);
        return open;
    }

    static constexpr const char* kGallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
};

TEST_F(KeyboardGallery, FiftyEditorsClosedMidGestureLeaveNothingHeldOrOpen)
{
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
        auto* keyboard = Find<Keyboard>("Image Keyboard");
        auto* soft = Find<SoftKeyboard>("Soft Keyboard");
        auto* ribbon = Find<Ribbon>("Ribbon");
        ASSERT_TRUE(keyboard != nullptr && soft != nullptr && ribbon != nullptr);
        mTable.journal.clear();
        // A key of the image keyboard (each cycle another), dragged on to the white key at its right.
        const std::int32_t note = 60 + (cycle % 12);
        JuceVelquinLib::KeyboardKey* key = keyboard->GetKey(note);
        ASSERT_NE(key, nullptr);
        key->mouseDown(MouseEventAt(*key, 4, 130));
        key->mouseDrag(MouseEventAt(*key, 4 + key->getWidth(), 130));
        ASSERT_EQ(keyboard->GetSoundingNotes().size(), 1u);
        // A soft key: C4 spans 210 ... 239 of the 450 pixels.
        soft->mouseDown(MouseEventAt(*soft, 220, 90));
        ASSERT_EQ(soft->GetSoundingKeys().size(), 1u);
        ribbon->mouseDown(MouseEventAt(*ribbon, 100, 10));
        ribbon->mouseDrag(MouseEventAt(*ribbon, 100 + cycle, 10));
        ASSERT_FALSE(OpenGestures().empty());
        // The editor closes.
        mBuilder.reset();
        mRoot.reset();
        EXPECT_TRUE(OpenGestures().empty());
        for (std::int32_t i = 0; i < 13; ++i)
            EXPECT_EQ(mTable.Get(kImageKeys + i).value, 0.0f) << "image key " << i;
        for (std::int32_t i = 0; i < 25; ++i)
            EXPECT_EQ(mTable.Get(kSoftKeys + i).value, 0.0f) << "soft key " << i;
        EXPECT_EQ(mTable.Get(kBend).value, 0.5f);
    }
}

} // namespace
} // namespace Velquin::Testing

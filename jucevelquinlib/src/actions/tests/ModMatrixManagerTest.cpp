// The modulation matrix manager: engine amounts as the clamped sum of the bipolar cells of every row and
// column that select the pair, pairs no longer selected back to 0.5, each write a gesture of its own; and
// the creation errors.
#include "ModulationTestSupport.h"

#include "jucevelquinlib/src/actions/ModMatrixManager.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ModMatrixManager;

constexpr std::int32_t kEngine = 300; // + s + 3 x d
constexpr std::int32_t kRowSrc = 400;
constexpr std::int32_t kColDest = 410;
constexpr std::int32_t kCell = 420; // + 2 x r + c

class ModMatrixManagerTest : public ModulationFixture
{
protected:
    void SetUp() override
    {
        ModulationFixture::SetUp();
        for (std::int32_t i = 0; i < 12; ++i)
            AddParam(kEngine + i, "Engine" + std::to_string(i), 0.5f);
        for (std::int32_t i = 0; i < 2; ++i)
        {
            AddParam(kRowSrc + i, "RowSrc" + std::to_string(i)).items = {"None", "S1", "S2", "S3"};
            AddParam(kColDest + i, "ColDest" + std::to_string(i)).items = {"None", "D1", "D2", "D3", "D4"};
        }
        for (std::int32_t i = 0; i < 4; ++i)
            AddParam(kCell + i, "Cell" + std::to_string(i), 0.5f);
    }
    // Row r selects source s (-1 none); column c destination d.
    void RowSource(std::int32_t r, std::int32_t s) { mTable.SetValue(0, kRowSrc + r, (s + 1) / 3.0f); }
    void ColumnDest(std::int32_t c, std::int32_t d) { mTable.SetValue(0, kColDest + c, (d + 1) / 4.0f); }
    void CellValue(std::int32_t r, std::int32_t c, float v) { mTable.SetValue(0, kCell + 2 * r + c, v); }
    float Engine(std::int32_t s, std::int32_t d) { return Value(kEngine + s + 3 * d); }
};

TEST_F(ModMatrixManagerTest, EngineAmountsAreTheClampedSumOfTheCellsThatSelectThePair)
{
    ASSERT_TRUE(BuildFixture("mod_matrix.xml")) << Error();
    auto* matrix = Action<ModMatrixManager>("Matrix");
    EXPECT_EQ(matrix->GetSourceCount(), 3);
    EXPECT_EQ(matrix->GetDestinationCount(), 4);
    ColumnDest(0, 0);
    RowSource(0, 1);
    RowSource(1, 1);
    mTable.journal.clear();
    CellValue(0, 0, 0.75f);
    CellValue(1, 0, 0.75f);
    EXPECT_FLOAT_EQ(Engine(1, 0), 1.0f);
    EXPECT_EQ(Writes(kEngine + 1), (std::vector<std::string>{"begin 301", "set 301 0.75", "end 301", "begin 301",
                                                              "set 301 1", "end 301"}));
    CellValue(1, 0, 0.25f);
    EXPECT_FLOAT_EQ(Engine(1, 0), 0.5f);
    // Three cells' worth: clamped.
    CellValue(0, 0, 1.0f);
    CellValue(1, 0, 1.0f);
    ColumnDest(1, 0);
    CellValue(0, 1, 1.0f);
    EXPECT_FLOAT_EQ(Engine(1, 0), 1.0f);

    // Row 1 moves to source 2 while row 2 keeps source 1: source 1 is recomputed from row 2, then source 2.
    CellValue(1, 1, 0.5f);
    RowSource(0, 2);
    EXPECT_FLOAT_EQ(Engine(1, 0), 1.0f); // row 2: 1.0 and 0.5
    EXPECT_FLOAT_EQ(Engine(2, 0), 1.0f); // row 1: 1.0 and 1.0
    CellValue(1, 0, 0.5f);
    EXPECT_FLOAT_EQ(Engine(1, 0), 0.5f);
    // No row selects source 2 any more: its pairs go back to 0.5.
    RowSource(0, -1);
    EXPECT_FLOAT_EQ(Engine(2, 0), 0.5f);
    // A cell of a row without a source writes nothing.
    mTable.journal.clear();
    CellValue(0, 0, 0.1f);
    EXPECT_EQ(Writes(kEngine + 2), std::vector<std::string>{});
    // A column moving away from destination 1 with no other column on it: back to 0.5.
    CellValue(1, 0, 0.9f);
    EXPECT_FLOAT_EQ(Engine(1, 0), 0.9f);
    ColumnDest(0, 3);
    ColumnDest(1, 3);
    EXPECT_FLOAT_EQ(Engine(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(Engine(1, 3), 0.9f);
}

TEST_F(ModMatrixManagerTest, EveryCreationErrorHasItsText)
{
    const std::string params = R"(<multiple_params param="Engine0" title="first-amount"/>
        <multiple_params param="RowSrc0" title="first-gui-src"/><multiple_params param="ColDest0" title="first-gui-dest"/>
        <multiple_params param="Cell0" title="first-gui-amount"/>)";
    const auto matrix = [&](const std::string& attributes, const std::string& inside) {
        return R"(<modmatrixmanager title="M" )" + attributes + ">" + inside + "</modmatrixmanager>";
    };
    struct Case
    {
        const char* label;
        std::string actions;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no rows", matrix(R"(nb-cols="1")", params), "ModMatrixManager must have nb-rows attribute"},
        {"no columns", matrix(R"(nb-rows="1")", params), "ModMatrixManager must have nb-cols attribute"},
        {"no cells", matrix(R"(nb-rows="1" nb-cols="1")", R"(<multiple_params param="Engine0" title="first-amount"/>)"),
         "ModMatrixManager must have first-amount, first-gui-src, first-gui-dest and first-gui-amount parameters"},
        {"rows without digits", matrix(R"(nb-rows="x2" nb-cols="1")", params),
         "ModMatrixManager must have at least 1 row and 1 col"},
        {"rows with letters after", matrix(R"(nb-rows="1x" nb-cols="1")", params), "<built>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
}

} // namespace
} // namespace Velquin::Testing

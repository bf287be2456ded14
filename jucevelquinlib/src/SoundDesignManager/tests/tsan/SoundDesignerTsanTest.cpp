#include <gtest/gtest.h>
TEST(TsanSoundDesigner, Placeholder) {}

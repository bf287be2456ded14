/*
 * Registers the message manager environment before main runs; GoogleTest owns and deletes it.
 */
#include "MessageManagerEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new Velquin::Testing::MessageManagerEnvironment);

} // namespace

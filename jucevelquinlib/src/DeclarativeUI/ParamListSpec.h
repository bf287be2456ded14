#pragma once
// What a widget bound to several named parameters receives from its GUI XML: the role names it supports,
// and the given parameters with the role each one fills.
// Thread: message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class ParametersAttributes;

struct ParamListSpec
{
    ParamListSpec() = default;
    // Takes the names, their entries and the ids out of the attributes, which are left empty.
    explicit ParamListSpec(ParametersAttributes&& attributes);
    ParamListSpec(ParamListSpec&&) noexcept = default;
    ParamListSpec& operator=(ParamListSpec&&) noexcept = default;
    ParamListSpec(const ParamListSpec&) = default;
    ParamListSpec& operator=(const ParamListSpec&) = default;
    ~ParamListSpec() = default;

    // A copy whose roles are `extraRoles` followed by the spec's own.
    static ParamListSpec CopyAppendingNames(const ParamListSpec& spec, const std::vector<std::string>& extraRoles);

    std::vector<std::string> roles;
    std::vector<std::string> names;
    std::vector<std::int32_t> ids;
    // For each name, the index in `ids` of its parameter; empty: names and ids pair by position.
    std::vector<std::size_t> nameEntries;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

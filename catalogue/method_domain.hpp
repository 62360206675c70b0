// Which rows of a computation lie outside the published domain of a formula it uses: nerlo-calc and the
// Python package say how many, once, after the computation (the dialogs do not).
#pragma once

#include "method_choices.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nerlo {

// Rows outside each check's domain, in the order of the checks.
using DomainCounts = std::array<std::uint64_t, methodChoices.size()>;

// A chosen method with a known domain, and the count of rows outside it so far.
struct DomainCheck {
    const MethodChoice* choice;
    const Method* method;
    std::uint64_t outside = 0;

    void count(float S, float T, float P) { outside += method->domain.holds(S, T, P) ? 0 : 1; }
};

// The checks for the chosen methods that computing these properties uses (and that of every choice
// named in alsoChoices, for quantities of a cast that use it), each once.
std::vector<DomainCheck> domainChecks(std::span<const PropertyId> properties, const MethodSettings& methods,
                                      std::span<const std::size_t> alsoChoices = {});

// "sound speed by Del Grosso's NRL II (Del Grosso 1974: T 0 to 30 °C, S 30 to 40, P 0 to 1000 kg/cm²)"
std::string domainText(const MethodChoice& choice, const Method& method);

// "rows outside the domain of " the domainText, ": 3 of 10".
std::string domainNote(const DomainCheck& check, std::uint64_t rows);

} // namespace nerlo

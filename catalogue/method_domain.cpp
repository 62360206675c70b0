/*
 * Picks the formula domains a computation has to watch and words the outcome. domainChecks returns
 * checks whose counts start at zero, the caller passes rows to DomainCheck::count, and domainNote
 * turns the tally and the row total into one line.
 */
#include "method_domain.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace nerlo {

std::vector<DomainCheck> domainChecks(std::span<const PropertyId> properties, const MethodSettings& methods,
                                      std::span<const std::size_t> alsoChoices) {
    std::vector<DomainCheck> checks;
    for (std::size_t index = 0; index < methodChoices.size(); ++index) {
        const MethodChoice& choice = methodChoices[index];
        // Walking the choices rather than the properties gives at most one check per choice,
        // however many properties share it, so the counts fit DomainCounts.
        const bool used = std::find(alsoChoices.begin(), alsoChoices.end(), index) != alsoChoices.end() ||
                          std::any_of(properties.begin(), properties.end(), [&](PropertyId id) {
                              return std::find(choice.properties.begin(), choice.properties.end(), id) !=
                                     choice.properties.end();
                          });
        // Method numbers start at 1: of five methods, 1 to 5 pass, while 0 and 6 are skipped
        // before choice.method is asked.
        const std::int32_t number = methods.*choice.field;
        if (!used || number < 1 || number > static_cast<std::int32_t>(choice.methods.size())) {
            continue; // an unknown number is the fallback method, which the dialog's limits hold
        }
        const Method& method = choice.method(number);
        if (method.domain.known()) {
            checks.push_back({&choice, &method});
        }
    }
    return checks;
}

std::string domainText(const MethodChoice& choice, const Method& method) {
    std::string quantity(choice.name);
    // "sound-speed" reads as "sound speed".
    std::replace(quantity.begin(), quantity.end(), '-', ' ');
    return fmt::format("{} by {} ({}: {})", quantity, method.englishName, method.reference, method.domain.text);
}

std::string domainNote(const DomainCheck& check, std::uint64_t rows) {
    return fmt::format("rows outside the domain of {}: {} of {}", domainText(*check.choice, *check.method),
                       check.outside, rows);
}

} // namespace nerlo

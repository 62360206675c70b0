// A cast's profile, level by level in increasing pressure: what is kept of the levels above to compute
// the next one's profile quantities.
#pragma once

#include <cstdint>
#include <optional>

namespace nerlo::cli {

class CastProfile {
public:
    struct Point {
        float S, T, P, latitude; // T on the IPTS-68 scale
        std::uint64_t line;
    };
    struct Step {
        bool deeper = true;    // taken as the cast's next level; false when its pressure does not increase
        bool hasAbove = false; // a level above it in the cast
        float abovePressure = 0;
        std::uint64_t aboveLine = 0;
    };

    // A new cast: no level above the next one.
    void start() { above_.reset(); }

    Step add(const Point& level) {
        Step step;
        if (above_) {
            step.hasAbove = true;
            step.abovePressure = above_->P;
            step.aboveLine = above_->line;
            if (!(level.P > above_->P)) {
                step.deeper = false;
                return step;
            }
        }
        above_ = level;
        return step;
    }

private:
    std::optional<Point> above_;
};

} // namespace nerlo::cli

#include "array_evaluation.hpp"

#include "input_fields.hpp"
#include "property_dispatch.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

namespace nerlo::python {

namespace {

// Elements per call of the library's array routine (and per gathering of strided inputs): small enough
// to stay in the first-level cache, large enough to make the calls cheap.
constexpr std::size_t blockSize = 512;

// The inputs with the axes of length 1 dropped and the axes that follow one another in memory in every
// operand merged, so that a reshaped or sliced array is walked with as long inner rows as possible.
struct CoalescedInputs {
    std::vector<std::ptrdiff_t> shape; // outermost first; at least one axis
    std::array<std::vector<std::ptrdiff_t>, 3> strides;
    std::array<const std::byte*, 3> data{};
};

CoalescedInputs coalesce(const BroadcastInputs& inputs) {
    CoalescedInputs result;
    for (std::size_t k = 0; k < 3; ++k) {
        result.data[k] = inputs.operands[k].data;
    }
    for (std::size_t axis = 0; axis < inputs.shape.size(); ++axis) {
        const std::ptrdiff_t length = inputs.shape[axis];
        if (length == 1) {
            continue;
        }
        const bool mergesWithPrevious =
            !result.shape.empty() && std::ranges::all_of(std::array{0, 1, 2}, [&](int k) {
                return result.strides[k].back() == inputs.operands[k].strides[axis] * length;
            });
        if (mergesWithPrevious) {
            result.shape.back() *= length;
            for (std::size_t k = 0; k < 3; ++k) {
                result.strides[k].back() = inputs.operands[k].strides[axis];
            }
            continue;
        }
        result.shape.push_back(length);
        for (std::size_t k = 0; k < 3; ++k) {
            result.strides[k].push_back(inputs.operands[k].strides[axis]);
        }
    }
    if (result.shape.empty()) { // a single element
        result.shape.push_back(1);
        for (auto& strides : result.strides) {
            strides.push_back(0);
        }
    }
    return result;
}

bool hasNoElements(const BroadcastInputs& inputs) {
    return std::ranges::any_of(inputs.shape, [](std::ptrdiff_t length) { return length == 0; });
}

float floatAt(const std::byte* address) {
    float value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

// Calls consume(S, T, P, count, offset) for consecutive blocks of the elements in C order, offset
// counting the elements before the block. An input that is contiguous along the inner axis is handed
// over where it lies, any other is gathered into a buffer first.
template <typename Consume> void forEachBlock(const BroadcastInputs& inputs, Consume&& consume) {
    if (hasNoElements(inputs)) {
        return;
    }
    const CoalescedInputs walk = coalesce(inputs);
    const std::size_t innerAxis = walk.shape.size() - 1;
    const std::ptrdiff_t rowLength = walk.shape[innerAxis];
    std::array<std::array<float, blockSize>, 3> buffers;

    std::vector<std::ptrdiff_t> index(walk.shape.size(), 0);
    std::array<const std::byte*, 3> row = walk.data;
    std::size_t offset = 0;
    for (;;) {
        for (std::ptrdiff_t start = 0; start < rowLength; start += blockSize) {
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::ptrdiff_t>(blockSize, rowLength - start));
            std::array<const float*, 3> block;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::ptrdiff_t stride = walk.strides[k][innerAxis];
                const std::byte* element = row[k] + start * stride;
                if (stride == sizeof(float)) {
                    block[k] = reinterpret_cast<const float*>(element); // numpy's aligned floats
                    continue;
                }
                for (std::size_t i = 0; i < count; ++i, element += stride) {
                    buffers[k][i] = floatAt(element);
                }
                block[k] = buffers[k].data();
            }
            consume(block[0], block[1], block[2], count, offset);
            offset += count;
        }
        // The next row: advance the outer index like an odometer.
        std::size_t axis = innerAxis;
        for (;;) {
            if (axis == 0) {
                return;
            }
            --axis;
            for (std::size_t k = 0; k < 3; ++k) {
                row[k] += walk.strides[k][axis];
            }
            if (++index[axis] < walk.shape[axis]) {
                break;
            }
            for (std::size_t k = 0; k < 3; ++k) {
                row[k] -= walk.strides[k][axis] * walk.shape[axis];
            }
            index[axis] = 0;
        }
    }
}

} // namespace

PropertyLimits::PropertyLimits(PropertyId property)
    : referenceLower(inputEntry(input::referencePressure).lower),
      referenceUpper(inputEntry(input::referencePressure).upper) {
    const PropertyInputs uses = propertyInputs(property);
    for (const InputField& field : inputFields) {
        const std::size_t k = field.value == &SeaState::S ? 0 : field.value == &SeaState::T ? 1 : 2;
        used[k] = uses.*field.use;
        lower[k] = field.lower;
        upper[k] = field.upper;
    }
}

void evaluateFieldLimits(PropertyId property, const BroadcastInputs& inputs, bool* out) {
    const PropertyLimits limits(property);
    forEachBlock(inputs,
                 [&](const float* S, const float* T, const float* P, std::size_t count, std::size_t offset) {
                     for (std::size_t i = 0; i < count; ++i) {
                         out[offset + i] = limits.admits(S[i], T[i], P[i]);
                     }
                 });
}

} // namespace nerlo::python

#include "ufunc_machinery.hpp"

#define PY_ARRAY_UNIQUE_SYMBOL nerlo_python_ARRAY_API
#define PY_UFUNC_UNIQUE_SYMBOL nerlo_python_UFUNC_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <stdexcept>

namespace py = pybind11;

namespace nerlo::python {

namespace {

// Ctrl-C during a long call. numpy runs the inner loops without the interpreter lock and has no way for
// a loop to report an error, so the main thread's loop takes the lock briefly every checkInterval to
// run the signal handlers. If one raises (KeyboardInterrupt), its exception is kept, the rest of the
// call is skipped, and the exception is raised again by a pending call, which the interpreter runs as
// soon as the ufunc has returned. Signal handlers run in the main thread only, so the other threads
// never check.
constexpr auto checkInterval = std::chrono::milliseconds(50);

unsigned long mainThreadIdent = 0;
bool interrupted = false; // main thread only, like the exception below
PyObject* interruptionType = nullptr;
PyObject* interruptionValue = nullptr;
PyObject* interruptionTraceback = nullptr;

int raiseInterruption(void*) {
    interrupted = false;
    PyErr_Restore(interruptionType, interruptionValue, interruptionTraceback);
    interruptionType = interruptionValue = interruptionTraceback = nullptr;
    return -1;
}

// Whether the call is to stop: a signal handler raised during it.
bool stopForSignal() {
    if (PyThread_get_thread_ident() != mainThreadIdent) {
        return false;
    }
    if (interrupted) {
        return true;
    }
    thread_local std::chrono::steady_clock::time_point nextCheck{};
    const auto now = std::chrono::steady_clock::now();
    if (now < nextCheck) {
        return false;
    }
    nextCheck = now + checkInterval;
    const PyGILState_STATE lock = PyGILState_Ensure();
    if (PyErr_CheckSignals() < 0) {
        PyErr_Fetch(&interruptionType, &interruptionValue, &interruptionTraceback);
        if (Py_AddPendingCall(raiseInterruption, nullptr) == 0) {
            interrupted = true;
        } else { // the queue is full: let the interpreter see a Ctrl-C of its own instead
            Py_XDECREF(interruptionType);
            Py_XDECREF(interruptionValue);
            Py_XDECREF(interruptionTraceback);
            interruptionType = interruptionValue = interruptionTraceback = nullptr;
            PyErr_SetInterrupt();
        }
    }
    PyGILState_Release(lock);
    return interrupted;
}

// What numpy keeps of a ufunc: its loops, their data and type lists, for as long as the module lives.
struct UfuncStorage {
    UfuncDefinition definition;
    std::array<PyUFuncGenericFunction, 2> loops{};
    std::array<void*, 2> loopData{};
    std::vector<char> types;
};

std::deque<UfuncStorage>& ufuncStorage() {
    static std::deque<UfuncStorage> storage; // never freed: numpy's ufuncs point into it
    return storage;
}

template <typename Input> float asFloat(const char* address) {
    Input value;
    std::memcpy(&value, address, sizeof value);
    return static_cast<float>(value); // round to nearest, as the calculator reads a number
}

long optionAt(const char* address) {
    long value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

// numpy's inner loop: dimensions[0] elements; args and steps hold the float operands, the options,
// the mask if Masked (true where an element is masked: not computed, NaN) and the output, in that order.
template <typename Input, bool Masked>
void innerLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data) {
    const UfuncDefinition& definition = *static_cast<const UfuncDefinition*>(data);
    const std::size_t inputCount = definition.inputs.size();
    const std::size_t optionCount = definition.options.size();
    const npy_intp length = dimensions[0];
    const std::size_t maskOperand = inputCount + optionCount;
    char* const out = args[maskOperand + (Masked ? 1 : 0)];
    const npy_intp outStep = steps[maskOperand + (Masked ? 1 : 0)];

    std::array<std::array<float, ufuncBlockSize>, maxUfuncInputs> buffers;
    std::array<float, ufuncBlockSize> results;
    std::array<const float*, maxUfuncInputs> inputs{};
    std::array<long, maxUfuncOptions> options{};

    npy_intp start = 0;
    while (start < length && !stopForSignal()) {
        npy_intp count = std::min<npy_intp>(ufuncBlockSize, length - start);
        // A run of elements with the same options: all of them, unless an option is an array.
        for (std::size_t j = 0; j < optionCount; ++j) {
            const char* option = args[inputCount + j] + start * steps[inputCount + j];
            options[j] = optionAt(option);
            if (steps[inputCount + j] != 0) {
                for (npy_intp i = 1; i < count; ++i) {
                    if (optionAt(option + i * steps[inputCount + j]) != options[j]) {
                        count = i;
                        break;
                    }
                }
            }
        }
        // Masked elements are computed from zeros in their place, not from what they hold, and are NaN.
        std::array<npy_bool, ufuncBlockSize> isMasked; // read only if Masked
        bool anyMasked = false;
        if constexpr (Masked) {
            const char* mask = args[maskOperand] + start * steps[maskOperand];
            if (steps[maskOperand] == sizeof(npy_bool)) {
                std::memcpy(isMasked.data(), mask, static_cast<std::size_t>(count));
            } else {
                for (npy_intp i = 0; i < count; ++i) {
                    isMasked[i] = *reinterpret_cast<const npy_bool*>(mask + i * steps[maskOperand]);
                }
            }
            npy_bool masks = 0; // a reduction the compiler vectorises
            for (npy_intp i = 0; i < count; ++i) {
                masks |= isMasked[i];
            }
            anyMasked = masks != 0;
        }
        for (std::size_t k = 0; k < inputCount; ++k) {
            const char* element = args[k] + start * steps[k];
            if (std::is_same_v<Input, float> && steps[k] == sizeof(float)) {
                inputs[k] = reinterpret_cast<const float*>(element); // numpy's aligned floats
                continue;
            }
            if (steps[k] == sizeof(Input)) { // a run the compiler converts a vector at a time
                const Input* values = reinterpret_cast<const Input*>(element);
                for (npy_intp i = 0; i < count; ++i) {
                    buffers[k][i] = static_cast<float>(values[i]);
                }
            } else {
                for (npy_intp i = 0; i < count; ++i, element += steps[k]) {
                    buffers[k][i] = asFloat<Input>(element);
                }
            }
            inputs[k] = buffers[k].data();
        }
        if (anyMasked) {
            for (std::size_t k = 0; k < inputCount; ++k) {
                if (inputs[k] != buffers[k].data()) {
                    std::copy_n(inputs[k], count, buffers[k].data());
                    inputs[k] = buffers[k].data();
                }
                for (npy_intp i = 0; i < count; ++i) {
                    buffers[k][i] = isMasked[i] ? 0.0f : buffers[k][i];
                }
            }
        }
        char* const outBlock = out + start * outStep;
        float* const target = outStep == sizeof(float) ? reinterpret_cast<float*>(outBlock) : results.data();
        definition.kernel(definition.context, inputs.data(), options.data(), static_cast<std::size_t>(count),
                          target);
        if (anyMasked) {
            for (npy_intp i = 0; i < count; ++i) {
                target[i] = isMasked[i] ? std::numeric_limits<float>::quiet_NaN() : target[i];
            }
        }
        if (target == results.data()) {
            for (npy_intp i = 0; i < count; ++i) {
                std::memcpy(outBlock + i * outStep, &results[i], sizeof(float));
            }
        }
        start += count;
    }
    // NaN is the answer outside the limits, not an error: no "invalid value" warnings from the
    // comparisons and conversions that led to it.
    std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace

void importNumpy() {
    if (_import_array() < 0 || _import_umath() < 0) {
        throw py::error_already_set();
    }
    mainThreadIdent =
        py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
}

py::object makeUfunc(const UfuncDefinition& definition, bool masked) {
    if (definition.inputs.size() > maxUfuncInputs || definition.options.size() > maxUfuncOptions ||
        definition.kernel == nullptr) {
        throw std::logic_error("ufunc " + definition.name + " has too many operands or no kernel");
    }
    UfuncStorage& storage = ufuncStorage().emplace_back();
    storage.definition = definition;
    if (masked) {
        storage.definition.name += "_masked";
        storage.loops = {&innerLoop<float, true>, &innerLoop<double, true>};
    } else {
        storage.loops = {&innerLoop<float, false>, &innerLoop<double, false>};
    }
    storage.loopData = {&storage.definition, &storage.definition};
    for (const char input : {NPY_FLOAT, NPY_DOUBLE}) {
        storage.types.insert(storage.types.end(), definition.inputs.size(), input);
        storage.types.insert(storage.types.end(), definition.options.size(), static_cast<char>(NPY_LONG));
        if (masked) {
            storage.types.push_back(NPY_BOOL);
        }
        storage.types.push_back(NPY_FLOAT);
    }
    const int operandCount =
        static_cast<int>(definition.inputs.size() + definition.options.size() + (masked ? 1 : 0));
    PyObject* ufunc = PyUFunc_FromFuncAndData(
        storage.loops.data(), storage.loopData.data(), storage.types.data(), 2, operandCount, 1, PyUFunc_None,
        storage.definition.name.c_str(), storage.definition.doc.c_str(), 0);
    if (ufunc == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(ufunc);
}

} // namespace nerlo::python
